/*
 * Draws boxes, text, marks, buttons and lines as cells of an in-memory text screen, which
 * presentScreen() hands to the backend. Opening a box or saving a rectangle copies the covered
 * cells into the current save area and pushes a window; closing copies them back and pops it. The
 * innermost window supplies the fill for later clearing and bounds the blanking of pixel areas.
 * The save area must be chosen before a window opens and be current again when it closes. The end
 * keys and the window stack also shape the report of what the host is waiting for.
 */
#include "host/VirtualHost.h"

#include <algorithm>

#include "host/VirtualHostImpl.h"

namespace host {

namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kTick = 0xFB;         // √
constexpr uint8_t kShadowRight = 0xDC;  // ▄
constexpr uint8_t kShadowBelow = 0xDF;  // ▀
constexpr uint8_t kLine = 0xC4;         // ─
// The first index is the style, 0 single and 1 double, as in the two tables below; the second runs
// top left, top right, bottom left, bottom right, the order border() relies on.
constexpr uint8_t kBoxedCorner[2][4] = {
    {0xDA, 0xBF, 0xC0, 0xD9},  // ┌ ┐ └ ┘
    {0xC9, 0xBB, 0xC8, 0xBC},  // ╔ ╗ ╚ ╝
};
constexpr uint8_t kHorizontal[2] = {0xC4, 0xCD};  // ─ ═
constexpr uint8_t kVertical[2] = {0xB3, 0xBA};    // │ ║

// Each saved cell takes its character and its attribute.
constexpr size_t kSavedCellSize = 2;

// Keeps the high nibble and zeroes the foreground: 0x1F gives 0x10, and 0x07 gives 0x08. Applying
// it again changes nothing, so a button can be redrawn over its own shadow.
uint8_t shadowOn(uint8_t attr) {
    // Black on the background it falls on; dark grey where that background is black.
    return (attr & 0xF0) == 0 ? 0x08 : static_cast<uint8_t>(attr & 0xF0);
}

CellRect fromCorners(int top, int left, int bottom, int right) {
    return {top, left, bottom, right};
}

// Corners are inclusive, hence the -1: left 5 and width 10 end at column 14. A width or height of
// 0 gives a rectangle that isEmpty() recognises.
CellRect fromSize(int top, int left, int width, int height) {
    return {top, left, top + height - 1, left + width - 1};
}

// A rectangle wholly off the screen comes back with its corners crossed, so loops over it run zero
// times.
CellRect onScreen(CellRect rect) {
    rect.top = std::max(rect.top, 0);
    rect.left = std::max(rect.left, 0);
    rect.bottom = std::min(rect.bottom, kRows - 1);
    rect.right = std::min(rect.right, kColumns - 1);
    return rect;
}

bool isEmpty(const CellRect& rect) {
    return rect.bottom < rect.top || rect.right < rect.left;
}

// The text of a span: up to its first NUL.
std::span<const uint8_t> untilNul(Text text) {
    // Without a NUL the search stops at the end of the span, and the whole span is the text.
    auto end = std::find(text.begin(), text.end(), uint8_t{0});
    return text.first(static_cast<size_t>(end - text.begin()));
}

}  // namespace

// ---- the state's drawing helpers ----

uint8_t VirtualHost::Impl::background() const {
    return windows.empty() ? palette.desktop : windows.back().background;
}

// Copies the cells of `rect` that are on the screen, row by row, into the current save area or
// back from it; cells that do not fit in the area are left out both ways. With no save area
// nothing is saved and nothing is restored.
void VirtualHost::Impl::saveOrRestore(const CellRect& rect, bool restoring) {
    // Segment 0 stands for no save area.
    if (saveArea == 0) return;
    std::span<uint8_t> area = memory(saveArea);
    // Clipping is the same in both directions, so a restore with the same rectangle meets the
    // cells in the order they were saved. A different rectangle would put them in the wrong
    // places.
    CellRect cells = onScreen(rect);
    size_t at = 0;
    for (int row = cells.top; row <= cells.bottom; ++row) {
        for (int column = cells.left; column <= cells.right; ++column) {
            // `at` never passes the size of the area, so the unsigned subtraction cannot wrap. A
            // 10 x 3 rectangle needs 60 bytes; with 50, the first 25 cells are saved and restored
            // and the other five are left alone.
            if (area.size() - at < kSavedCellSize) return;
            Cell& cell = screen.at(row, column);
            if (restoring) {
                cell = Cell{area[at], area[at + 1]};
            } else {
                area[at] = cell.ch;
                area[at + 1] = cell.attr;
            }
            at += kSavedCellSize;
        }
    }
}

void VirtualHost::Impl::border(const CellRect& rect, uint8_t attr, bool doubleLine) {
    if (isEmpty(rect)) return;
    const int style = doubleLine ? 1 : 0;
    for (int column = rect.left + 1; column < rect.right; ++column) {
        screen.put(rect.top, column, kHorizontal[style], attr);
        screen.put(rect.bottom, column, kHorizontal[style], attr);
    }
    // A frame joins the lines that meet its sides, drawn before it or after.
    const uint8_t leftJoint = doubleLine ? 0xC7 : 0xC3, rightJoint = doubleLine ? 0xB6 : 0xB4;
    // A cell already holding a joint keeps it when the frame is redrawn, and a single horizontal
    // line found there becomes one: under a double frame 0xC4 on the left side turns into 0xC7,
    // while a blank turns into 0xBA. The bounds are tested here because Screen::at() does not
    // check them.
    auto side = [&](int row, int column, uint8_t joint) {
        if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return;
        Cell& cell = screen.at(row, column);
        cell = Cell{cell.ch == joint || cell.ch == kLine ? joint : kVertical[style], attr};
    };
    for (int row = rect.top + 1; row < rect.bottom; ++row) {
        side(row, rect.left, leftJoint);
        side(row, rect.right, rightJoint);
    }
    // The corners come last and do not look at what is in the cell.
    screen.put(rect.top, rect.left, kBoxedCorner[style][0], attr);
    screen.put(rect.top, rect.right, kBoxedCorner[style][1], attr);
    screen.put(rect.bottom, rect.left, kBoxedCorner[style][2], attr);
    screen.put(rect.bottom, rect.right, kBoxedCorner[style][3], attr);
}

void VirtualHost::Impl::openWindow(const CellRect& rect, uint8_t fill, uint8_t frameAttr,
                                   bool doubleLine) {
    // Saving has to come before the fill, which destroys the covered cells. The border follows the
    // fill, so it finds blanks on its sides and joins no leftover lines from beneath.
    saveOrRestore(rect, false);
    windows.push_back({rect, fill, eventsRead});
    screen.fill(rect.top, rect.left, rect.bottom, rect.right, Cell{kBlank, fill});
    border(rect, frameAttr, doubleLine);
}

void VirtualHost::Impl::closeWindow(const CellRect& rect) {
    // The cells come from the caller's rectangle and not from the window stack, so the caller must
    // pass the rectangle used for opening. The innermost window is popped whatever its rectangle
    // was; the check covers a close without a matching open.
    saveOrRestore(rect, true);
    list.shown = false;
    if (!windows.empty()) windows.pop_back();
}

// Changes characters only, so the text takes on the colours of the cells it lands on. Characters
// left of the screen are skipped but still counted, which keeps the rest in its proper columns.
void VirtualHost::Impl::text(int row, int column, Text line) {
    for (uint8_t ch : untilNul(line)) {
        if (column >= kColumns) break;
        if (row >= 0 && row < kRows && column >= 0) screen.at(row, column).ch = ch;
        ++column;
    }
}

// Attributes are kept. Only the two end cells can become joints; a vertical line crossed in
// between is overwritten. Ends beyond the screen are pulled in to its edge first, and a range with
// its ends reversed draws nothing.
void VirtualHost::Impl::horizontalLine(int row, int fromColumn, int toColumn) {
    if (row < 0 || row >= kRows) return;
    fromColumn = std::max(fromColumn, 0);
    toColumn = std::min(toColumn, kColumns - 1);
    for (int column = fromColumn; column <= toColumn; ++column) {
        Cell& cell = screen.at(row, column);
        // A line that ends on a window's side joins it.
        uint8_t ch = kLine;
        if (column == fromColumn && cell.ch == kVertical[0])
            ch = 0xC3;  // ├
        else if (column == fromColumn && cell.ch == kVertical[1])
            ch = 0xC7;  // ╟
        else if (column == toColumn && cell.ch == kVertical[0])
            ch = 0xB4;  // ┤
        else if (column == toColumn && cell.ch == kVertical[1])
            ch = 0xB6;  // ╢
        cell.ch = ch;
    }
}

// ---- the services ----

VirtualHost::VirtualHost(Backend& backend, MemoryResolver memory, char hostDrive)
    : impl_(std::make_unique<Impl>(backend, std::move(memory), hostDrive)) {
    impl_->screen.fill(0, 0, kRows - 1, kColumns - 1, Cell{kBlank, impl_->palette.desktop});
}

// Defined here, where Impl is a complete type, as unique_ptr needs in order to delete it.
VirtualHost::~VirtualHost() = default;

const Screen& VirtualHost::screen() const {
    return impl_->screen;
}

void VirtualHost::attach() {}
ScreenLayoutReport VirtualHost::screenLayout() {
    return {static_cast<uint8_t>(kRows), 1};
}

// Queries other than the one for presence get their own number back.
uint8_t VirtualHost::pointerQuery(uint8_t al) {
    if (al == kPointerQueryPresence)
        return impl_->backend.pointerAvailable() ? kPointerIsPresent : 0;
    return al;
}

void VirtualHost::setInputMode(uint8_t) {}
void VirtualHost::resetInput() {}
void VirtualHost::syncNotice() {}
void VirtualHost::presentScreen() {
    impl_->backend.present(impl_->screen);
}
void VirtualHost::prepareList() {}
void VirtualHost::refreshPointer() {}
char VirtualHost::hostDriveLetter() {
    return impl_->hostDrive;
}
// The directory bit of a DOS attribute: the high byte of the chooser's folder attribute.
uint8_t VirtualHost::folderAttributeByte() {
    return 0x10;
}
WordPair VirtualHost::listWordPair() {
    return {0, 0};
}

void VirtualHost::writeText(uint8_t row, uint8_t column, Text text) {
    impl_->text(row, column, text);
}

// Splits at CR LF pairs and starts each line at the same column. "AB\r\nCD" at row 5 puts AB on
// row 5 and CD on row 6. A CR or LF on its own does not split and is drawn as a character.
void VirtualHost::writeLines(uint8_t row, uint8_t column, Text text) {
    std::span<const uint8_t> rest = untilNul(text);
    int line = row;
    while (true) {
        size_t end = 0;
        while (end < rest.size() &&
               !(rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n')) {
            ++end;
        }
        impl_->text(line, column, rest.first(end));
        if (end >= rest.size()) break;
        // Both bytes of the pair were seen inside the span, so skipping two stays within it; a
        // final pair leaves an empty last line that draws nothing.
        rest = rest.subspan(end + 2);
        ++line;
    }
}

void VirtualHost::drawMark(uint8_t row, uint8_t column, uint8_t glyph) {
    Screen& screen = impl_->screen;
    uint8_t middle = glyph == kGlyphTicked ? kTick : glyph == kGlyphEmpty ? kBlank : glyph;
    const uint8_t glyphs[3] = {'[', middle, ']'};
    for (int i = 0; i < 3; ++i) {
        // Computed as an int so that a column near 255 does not wrap round to the left edge.
        const int at = column + i;
        if (row >= kRows || at >= kColumns) continue;
        Cell& cell = screen.at(row, at);
        cell.ch = glyphs[i];
        // Only the middle cell is recoloured, and only its foreground; the brackets keep the
        // colours already there.
        if (i == 1) {
            cell.attr = static_cast<uint8_t>((cell.attr & 0xF0) | impl_->palette.markForeground);
        }
    }
}

void VirtualHost::clearCells(uint8_t row, uint8_t column, uint16_t width, uint16_t height) {
    CellRect rect = fromSize(row, column, width, height);
    impl_->screen.fill(rect.top, rect.left, rect.bottom, rect.right,
                       Cell{kBlank, impl_->background()});
}

// The face is the label and one blank; the shadow falls one cell right and one row down.
void VirtualHost::drawButton(uint8_t row, uint8_t column, Text label, uint8_t width) {
    Screen& screen = impl_->screen;
    std::span<const uint8_t> chars = untilNul(label);
    // The loop runs to `width` inclusive, so the face is width + 1 cells. "OK" with width 4 at
    // column 10 fills columns 10 to 14; the shadow is at column 15 beside it and columns 11 to 15
    // below. A label longer than `width` is cut.
    for (int i = 0; i <= width; ++i) {
        uint8_t ch = static_cast<size_t>(i) < chars.size() && i < width
                         ? chars[static_cast<size_t>(i)]
                         : kBlank;
        screen.put(row, column + i, ch, impl_->palette.button);
    }
    auto shadow = [&screen](int r, int c, uint8_t ch) {
        // The bounds test must precede at(), which reads the attribute the shadow falls on.
        if (r < kRows && c < kColumns) screen.put(r, c, ch, shadowOn(screen.at(r, c).attr));
    };
    shadow(row, column + width + 1, kShadowRight);
    for (int i = 1; i <= width + 1; ++i)
        shadow(row + 1, column + i, kShadowBelow);
}

void VirtualHost::openBox(uint8_t top, uint8_t left, uint16_t width, uint16_t height) {
    const Palette& p = impl_->palette;
    impl_->openWindow(fromSize(top, left, width, height), p.window, p.frame, false);
}

void VirtualHost::openMessageBox(uint8_t top, uint8_t left, uint16_t width, uint16_t height) {
    const Palette& p = impl_->palette;
    // Fill and frame share one attribute, and WaitingScope recognises a message box by this fill.
    impl_->openWindow(fromSize(top, left, width, height), p.message, p.message, true);
}

void VirtualHost::openNoticeBox(uint8_t top, uint8_t left, uint16_t width, uint16_t height) {
    const Palette& p = impl_->palette;
    impl_->openWindow(fromSize(top, left, width, height), p.notice, p.noticeFrame, false);
}

void VirtualHost::closeBox(uint8_t top, uint8_t left, uint16_t width, uint16_t height) {
    impl_->closeWindow(fromSize(top, left, width, height));
}

// Saving a rectangle opens a window: its cells are cleared for the frame that 2Ch draws.
void VirtualHost::saveRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    CellRect rect = fromCorners(top, left, bottom, right);
    // The same steps as openWindow() but without a border. restoreRect() undoes them and needs the
    // same corners.
    impl_->saveOrRestore(rect, false);
    impl_->windows.push_back({rect, impl_->palette.window, impl_->eventsRead});
    impl_->screen.fill(top, left, bottom, right, Cell{kBlank, impl_->palette.window});
}

void VirtualHost::restoreRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    impl_->closeWindow(fromCorners(top, left, bottom, right));
}

void VirtualHost::drawFrame(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, Text title) {
    // The border goes first because it writes the whole top line, which the title then partly
    // covers.
    redrawFrame(top, left, bottom, right);
    std::span<const uint8_t> chars = untilNul(title);
    const int room = right - left - 1;
    if (room <= 0) return;
    const int length = std::min<int>(static_cast<int>(chars.size()), room);
    // Centres the title between the corners, with an odd spare cell on the right: for left 10,
    // right 30 and five characters, room is 19 and the title starts at column 18.
    const int start = left + 1 + (room - length) / 2;
    for (int i = 0; i < length; ++i) {
        impl_->screen.put(top, start + i, chars[static_cast<size_t>(i)], impl_->palette.title);
    }
}

void VirtualHost::redrawFrame(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    impl_->border(fromCorners(top, left, bottom, right), impl_->palette.frame, true);
}

// Windows open at the same time need separate areas, since each save writes from the start of the
// current one.
void VirtualHost::setSaveArea(uint16_t segment) {
    impl_->saveArea = segment;
}

// The field is the cells strictly inside the frame's cells.
void VirtualHost::drawPixelFrame(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
    // Pixels 16 to 200 across and 40 to 56 down give columns 2 to 25 and rows 5 to 7, so the field
    // is row 6, columns 3 to 24. Its characters stay; only the attribute changes.
    CellRect frame = fromCorners(top / 8, left / 8, bottom / 8, right / 8);
    if (isEmpty(frame)) return;
    Screen& screen = impl_->screen;
    for (int row = frame.top + 1; row < frame.bottom; ++row) {
        for (int column = frame.left + 1; column < frame.right; ++column) {
            if (row < kRows && column < kColumns)
                screen.at(row, column).attr = impl_->palette.field;
        }
    }
    impl_->border(frame, impl_->background(), false);
}

// Blanks the covered cells, kept inside the innermost window so that its frame stays.
void VirtualHost::blankPixels(uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
    // A zero size must leave early, because the last pixel is found by subtracting 1.
    if (width == 0 || height == 0) return;
    // A cell that is only partly covered is blanked whole: left 4 with width 8 reaches pixel 11
    // and so takes columns 0 and 1.
    CellRect rect = fromCorners(top / 8, left / 8, (top + height - 1) / 8, (left + width - 1) / 8);
    if (!impl_->windows.empty()) {
        const CellRect& window = impl_->windows.back().rect;
        rect.top = std::max(rect.top, window.top + 1);
        rect.left = std::max(rect.left, window.left + 1);
        rect.bottom = std::min(rect.bottom, window.bottom - 1);
        rect.right = std::min(rect.right, window.right - 1);
    }
    impl_->screen.fill(rect.top, rect.left, rect.bottom, rect.right,
                       Cell{kBlank, impl_->background()});
    // Blanking that touches the file list's rectangle marks the list as no longer shown.
    const FileList& list = impl_->list;
    if (rect.top <= list.bottom && list.top <= rect.bottom && rect.left <= list.right &&
        list.left <= rect.right) {
        impl_->list.shown = false;
    }
}

void VirtualHost::drawSeparator(uint16_t x, uint16_t y, uint16_t length, uint8_t) {
    if (length == 0) return;
    // The row is rounded to the nearest, so y 11 falls on row 1 and y 12 on row 2, while the
    // columns are rounded down. The last pixel is x + length - 1.
    impl_->horizontalLine((y + 4) / 8, x / 8, (x + length - 1) / 8);
}

void VirtualHost::drawLine(uint16_t xFrom, uint16_t y, uint16_t xTo) {
    // The ends may come in either order, and horizontalLine() needs the smaller one first.
    impl_->horizontalLine((y + 4) / 8, std::min(xFrom, xTo) / 8, std::max(xFrom, xTo) / 8);
}

VirtualHost::Impl::WaitingScope::WaitingScope(Impl& impl, Waiting::Run run, int items)
    : impl_(impl), saved_(impl.waitingIn) {
    // Built up from defaults and published only at the end, so flags that a case below does not
    // set keep their default values.
    Waiting w;
    w.run = run;
    // Clamped before narrowing: 300 items are reported as 255, where a bare cast would give 44.
    w.items = static_cast<uint8_t>(std::clamp(items, 0, 255));
    auto endKey = [&impl](uint8_t scan) {
        return std::find(impl.endKeys.begin(), impl.endKeys.end(), scan) != impl.endKeys.end();
    };
    auto exitKey = [&impl](uint8_t scan) {
        // The second byte of each exit key entry is compared as its scan code.
        return std::any_of(impl.list.exitKeys.begin(), impl.list.exitKeys.end(),
                           [scan](const std::array<uint8_t, 2>& key) { return key[1] == scan; });
    };
    switch (run) {
        case Waiting::Run::Choice:
        case Waiting::Run::Editor:
            w.escEnds = endKey(kScanEsc);
            w.f1Ends = endKey(kScanF1);
            w.tabEnds = endKey(kScanTab);
            break;
        case Waiting::Run::ButtonBar:
            w.escEnds = w.tabEnds = true;
            break;
        case Waiting::Run::FileList:
            w.escEnds = exitKey(kScanEsc);
            w.f1Ends = exitKey(kScanF1);
            w.tabEnds = exitKey(kScanTab);
            break;
        case Waiting::Run::None:
            break;
    }
    // Judged by the innermost window's fill, so a window of another kind with an equal attribute
    // would count too.
    w.inMessageBox =
        !impl.windows.empty() && impl.windows.back().background == impl.palette.message;
    impl.waitingIn = w;
}

Waiting VirtualHost::waiting() const {
    return impl_->waitingIn;
}

void VirtualHost::setEndKeys(const std::array<uint8_t, 6>& scanCodes) {
    impl_->endKeys = scanCodes;
}

void VirtualHost::setArrowEndKeys(uint8_t up, uint8_t down, uint8_t left, uint8_t right) {
    impl_->upEnds = up != 0;
    impl_->downEnds = down != 0;
    impl_->leftEnds = left != 0;
    impl_->rightEnds = right != 0;
}

PointerReport VirtualHost::pointerReport() {
    return impl_->report;
}

void VirtualHost::showPointer() {
    // A plain flag and not a count: one show undoes several hides.
    impl_->pointerShown = true;
}
void VirtualHost::hidePointer() {
    impl_->pointerShown = false;
}
void VirtualHost::clearZones() {
    impl_->zones.clear();
}
void VirtualHost::registerZones(std::span<const uint8_t> table) {
    // The decoded table replaces the earlier zones instead of adding to them.
    impl_->zones = decodeZoneTable(table);
}

}  // namespace host
