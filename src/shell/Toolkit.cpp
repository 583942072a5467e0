// The window toolkit: screen layout, placement, a dialog's focus, the origin and save-buffer
// stacks and the pointer routines.
#include "shell/Shell.h"

namespace shell {

namespace {

// Adds in int and keeps the low byte, so a negative offset works on an unsigned row: 13 and -10
// give 3, while 5 and -10 wrap to 251.
uint8_t byteSum(int a, int b) {
    return static_cast<uint8_t>((a + b) & 0xFF);
}

// right - left + 1 in byte arithmetic, zero-extended to a word.
uint16_t byteExtent(uint8_t first, uint8_t last) {
    // Both ends count, so columns 16 to 60 give 45. A last cell before the first wraps instead of
    // going negative.
    return static_cast<uint8_t>((last - first + 1) & 0xFF);
}

}  // namespace

// Gives memory beyond the program's own block back to DOS, for later allocations such as the save
// buffers; runProgram calls it before pushing the first one.
void shrinkProgramMemory(Shell& shell) {
    // The result is not checked: the block can only shrink.
    shell.dos.resize(shell.dos.programSegment(), shell.dos.programParagraphs());
}

void readScreenLayout(Shell& shell) {
    host::ScreenLayoutReport report = shell.host.screenLayout();
    ShellState& s = shell.state;
    s.screenRows = report.rows;
    s.saveFactor = report.saveFactor;
    // The arithmetic is 8-bit, as the placement of every window assumes.
    uint8_t inner = static_cast<uint8_t>((s.screenRows - 3) & 0xFF);
    // 25 rows leave 22, halved to 11, plus 2 makes 13, the default middleRow; 50 rows give 25.
    s.middleRow = byteSum(inner >> 1, 2);
}

WindowRect placeWindow(uint8_t anchor, int8_t topOffset, int8_t bottomOffset, uint8_t left,
                       uint8_t right) {
    WindowRect p;
    p.top = byteSum(anchor, topOffset);
    p.bottom = byteSum(anchor, bottomOffset);
    p.left = left;
    p.right = right;
    p.width = byteExtent(left, right);
    // Taken from the wrapped rows: anchor 13 with offsets -10 and 10 covers rows 3 to 23, a height
    // of 21.
    p.height = byteExtent(p.top, p.bottom);
    return p;
}

WindowRect placeInWindow(OriginStack::Origin origin, uint8_t topOffset, uint8_t leftOffset,
                         uint8_t bottomOffset, uint8_t rightOffset) {
    WindowRect p;
    p.top = byteSum(origin.row, topOffset);
    p.left = byteSum(origin.column, leftOffset);
    p.bottom = byteSum(origin.row, bottomOffset);
    p.right = byteSum(origin.column, rightOffset);
    // Sizes come from the offsets alone. When the bottom-right offset is (0, 0) they carry no
    // meaning: a left offset of 14 yields a width of 243, so such callers read just top and left.
    p.width = byteExtent(leftOffset, rightOffset);
    p.height = byteExtent(topOffset, bottomOffset);
    return p;
}

PixelRect placePixels(uint16_t x, uint16_t y, uint16_t leftOffset, uint16_t topOffset,
                      uint16_t rightOffset, uint16_t bottomOffset) {
    PixelRect p;
    p.left = static_cast<uint16_t>(x + leftOffset);
    p.top = static_cast<uint16_t>(y + topOffset);
    // The right and bottom offsets count from x and y, not from the left and top edges: x 96 with
    // offsets 0 and 127 spans 96 to 223, 128 pixels wide.
    p.right = static_cast<uint16_t>(x + rightOffset);
    p.bottom = static_cast<uint16_t>(y + bottomOffset);
    p.width = static_cast<uint16_t>(p.right - p.left + 1);
    p.height = static_cast<uint16_t>(p.bottom - p.top + 1);
    return p;
}

bool moveFocus(uint8_t lastKey, uint8_t& focus, uint8_t first, uint8_t last) {
    switch (lastKey) {
        case host::kScanEsc:
            return true;
        case host::kScanUp:
            // A focus outside the range is pulled back in as well: Up lands on last, Down on
            // first. Within 1..3, Up from 1 gives 3.
            focus = (focus <= first || focus > last) ? last : static_cast<uint8_t>(focus - 1);
            break;
        case host::kScanDown:
            focus = (focus >= last || focus < first) ? first : static_cast<uint8_t>(focus + 1);
            break;
        default:
            break;
    }
    return false;
}

void pushOrigin(Shell& shell, uint8_t row, uint8_t column) {
    OriginStack& stack = shell.state.origins;
    if (stack.pushed == OriginStack::kMaxPushed) return;
    ++stack.pushed;
    // Entry 0 stays the screen's origin, so the count is raised before the write and the first
    // push fills entry 1.
    stack.entries[stack.pushed] = {row, column};
}

void popOrigin(Shell& shell) {
    OriginStack& stack = shell.state.origins;
    if (stack.pushed > 0) --stack.pushed;
}

dos::Error pushSaveBuffer(Shell& shell, uint8_t columns, uint8_t rows) {
    ShellState& s = shell.state;
    // A saved cell takes 8 x saveFactor bytes, half a paragraph per unit of the factor.
    uint16_t cells = static_cast<uint16_t>(rows * columns);
    uint16_t scaled = static_cast<uint16_t>((static_cast<uint32_t>(cells) * s.saveFactor) & 0xFFFF);
    // Halving turns 8-byte units into 16-byte paragraphs, and the extra one covers an odd unit: 60
    // by 10 cells at factor 1 need 300 paragraphs, and 301 are requested.
    uint16_t paragraphs = static_cast<uint16_t>((scaled >> 1) + 1);

    SaveBufferStack& stack = s.saveBuffers;
    // Twenty deep, a push changes nothing.
    if (stack.depth == SaveBufferStack::kMaxDepth) return dos::kOk;
    dos::Result<dos::MemoryBlock> block = dos::MemoryBlock::allocate(shell.dos, paragraphs);
    dos::MemoryBlock& slot = stack.slots[stack.depth];
    slot = std::move(block.value);
    // The host is told even when the allocation failed; segment 0 then means no save area, so it
    // doesn't keep using the older window's buffer.
    shell.host.setSaveArea(slot.segment());
    // The depth grows even without a block, so that the matching pop stays balanced.
    ++stack.depth;
    return block.error;
}

void popSaveBuffer(Shell& shell) {
    SaveBufferStack& stack = shell.state.saveBuffers;
    if (stack.depth == 0) {
        shell.host.setSaveArea(0);
        return;
    }
    // Lowered first, so that depth indexes the slot to free and newest() then names the buffer
    // beneath it, or 0 when none is left.
    --stack.depth;
    stack.slots[stack.depth].reset();  // not checked
    shell.host.setSaveArea(stack.newest());
}

void detectPointer(Shell& shell) {
    shell.host.pointerQuery(host::kPointerQueryBegin);
    // The answer of the middle query is the one kept; the pointer routines below compare it with
    // kPointerIsPresent, so this must run before them.
    shell.state.pointerPresent = shell.host.pointerQuery(host::kPointerQueryPresence);
    shell.host.pointerQuery(host::kPointerQueryEnd);
}

void showPointer(Shell& shell) {
    if (shell.state.pointerPresent == host::kPointerIsPresent) shell.host.showPointer();
}

void hidePointer(Shell& shell) {
    if (shell.state.pointerPresent == host::kPointerIsPresent) shell.host.hidePointer();
}

void clearPointerZones(Shell& shell) {
    if (shell.state.pointerPresent == host::kPointerIsPresent) shell.host.clearZones();
}

// Without a pointer the table is ignored, so callers can register zones unconditionally.
void registerPointerZones(Shell& shell, std::span<const uint8_t> table) {
    if (shell.state.pointerPresent == host::kPointerIsPresent) shell.host.registerZones(table);
}

}  // namespace shell
