// The window toolkit and the ready-made boxes on the real dos layer and host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "host/ZoneTable.h"
#include "shell/ShellRig.h"

namespace {

using host::HostCall;
using support::ShellRig;

std::vector<uint8_t> fns(const ShellRig& rig) {
    return rig.host.functions();
}

// A missing register is reported here, and the value returned instead fits in no 16-bit register,
// so a comparison with a real segment fails as well. EXPECT is used because ASSERT works only in
// functions that return void.
uint32_t arg(const HostCall& call, std::string_view reg) {
    auto value = call.arg(reg);
    EXPECT_TRUE(value.has_value()) << call.toString() << " has no " << reg;
    return value.value_or(0xFFFFFFFF);
}

TEST(Placement, MenuWindowAboutTheMiddleRow) {
    ShellRig rig;
    rig.startUp();
    EXPECT_EQ(rig.shell.state.screenRows, 25);
    EXPECT_EQ(rig.shell.state.middleRow, 13);

    // The rows are offsets from the middle row, the columns are absolute: 13 - 10 = 3 and 13 + 10
    // = 23. Both edges belong to the window, so the width is 60 - 16 + 1 = 45.
    const shell::WindowRect p = shell::placeWindow(rig.shell.state.middleRow, -10, 10, 16, 60);
    EXPECT_EQ(p.top, 3);
    EXPECT_EQ(p.bottom, 23);
    EXPECT_EQ(p.left, 16);
    EXPECT_EQ(p.right, 60);
    EXPECT_EQ(p.width, 45);
    EXPECT_EQ(p.height, 21);
}

TEST(Placement, InWindowAndPixels) {
    // A bottom-right offset of (0, 0) only yields a position.
    shell::WindowRect p = shell::placeInWindow({5, 20}, 3, 14, 0, 0);
    EXPECT_EQ(p.top, 8);
    EXPECT_EQ(p.left, 34);

    // Both corners are measured from the origin (5, 20), not from each other: the bottom is 5 + 6
    // = 11 and the right edge 20 + 13 = 33.
    p = shell::placeInWindow({5, 20}, 2, 4, 6, 13);
    EXPECT_EQ(p.top, 7);
    EXPECT_EQ(p.left, 24);
    EXPECT_EQ(p.bottom, 11);
    EXPECT_EQ(p.right, 33);
    EXPECT_EQ(p.width, 10);
    EXPECT_EQ(p.height, 5);

    // The same rule in pixels, with x before y: 128 + 2 = 130 and 40 + 79 = 119 for one corner,
    // 128 + 180 = 308 and 40 + 80 = 120 for the other. The edges are inclusive here too, so the
    // width is 179.
    const shell::PixelRect pixels = shell::placePixels(128, 40, 2, 79, 180, 80);
    EXPECT_EQ(pixels.left, 130);
    EXPECT_EQ(pixels.top, 119);
    EXPECT_EQ(pixels.right, 308);
    EXPECT_EQ(pixels.bottom, 120);
    EXPECT_EQ(pixels.width, 179);
    EXPECT_EQ(pixels.height, 2);
}

TEST(MoveFocus, UpAndDownWrapWithinTheRangeAndEscIsReported) {
    struct Case {
        uint8_t key, from, first, last, to;
        bool esc;
    };
    // Only Up and Down move the focus. Enter, F1 and a pointer event leave it alone and return
    // false, just as a move does, so a caller has to look at the key itself to tell them apart. In
    // a range of two items Up and Down lead to the same place.
    const std::vector<Case> cases = {
        {host::kScanUp, 1, 0, 3, 0, false},       {host::kScanUp, 0, 0, 3, 3, false},
        {host::kScanDown, 3, 0, 3, 0, false},     {host::kScanDown, 0, 0, 1, 1, false},
        {host::kScanDown, 1, 0, 1, 0, false},     {host::kScanUp, 0, 0, 1, 1, false},
        {host::kScanEsc, 2, 0, 3, 2, true},       {host::kScanEnter, 2, 0, 3, 2, false},
        {host::kPointerEvent, 2, 0, 3, 2, false}, {host::kScanF1, 1, 0, 3, 1, false},
    };
    for (const Case& c : cases) {
        // moveFocus changes the focus in place, so each case works on a copy.
        uint8_t focus = c.from;
        EXPECT_EQ(shell::moveFocus(c.key, focus, c.first, c.last), c.esc) << int(c.key);
        EXPECT_EQ(focus, c.to) << int(c.key) << " from " << int(c.from);
    }
}

TEST(OriginStack, HoldsTwentyPairsAboveTheScreen) {
    ShellRig rig;
    shell::OriginStack& origins = rig.shell.state.origins;
    // The pairs are (1, 41) to (21, 61). With 20 as the limit, the top pair stays (20, 60).
    for (uint8_t i = 1; i <= 21; ++i)
        shell::pushOrigin(rig.shell, i, static_cast<uint8_t>(i + 40));
    EXPECT_EQ(origins.pushed, 20u);
    EXPECT_EQ(origins.current().row, 20);  // the 21st push was ignored
    EXPECT_EQ(origins.current().column, 60);

    // Five pops more than there are pairs: the count must stop at 0, and with nothing pushed the
    // current origin is the corner of the screen, (0, 0).
    for (int i = 0; i < 25; ++i)
        shell::popOrigin(rig.shell);
    EXPECT_EQ(origins.pushed, 0u);
    EXPECT_EQ(origins.current().row, 0);
    EXPECT_EQ(origins.current().column, 0);
}

TEST(SaveBuffers, SizedFromCellsAndSaveFactor) {
    ShellRig rig;
    // startUp leaves the reserved buffer in slot 0 and no calls on record, so the first push in a
    // test lands in slot 1 and its call is the first one seen.
    rig.startUp();
    // The factor multiplies the cells: 20 x 5 x 4 = 400, half of that is 200, and one more makes
    // 201 paragraphs of 16 bytes.
    rig.shell.state.saveFactor = 4;
    ASSERT_EQ(shell::pushSaveBuffer(rig.shell, 20, 5), dos::kOk);
    uint16_t segment = rig.shell.state.saveBuffers.slots[1].segment();
    EXPECT_EQ(rig.dos.memory(segment).size(), 201u * 16);  // (100 x 4) / 2 + 1 paragraphs
    ASSERT_EQ(rig.host.calls().size(), 1u);
    EXPECT_EQ(rig.host.calls()[0].toString(), "2Eh ES=" + std::to_string(segment) + " SI=0");

    // The product keeps only its low 16 bits: 250 x 250 x 2 = 125000 -> 59464.
    rig.shell.state.saveFactor = 2;
    // 125000 - 65536 = 59464, which gives a block of 29733 paragraphs.
    ASSERT_EQ(shell::pushSaveBuffer(rig.shell, 250, 250), dos::kOk);
    EXPECT_EQ(rig.dos.memory(rig.shell.state.saveBuffers.slots[2].segment()).size(),
              (59464u / 2 + 1) * 16);
}

TEST(SaveBuffers, FailedPushStaysBalanced) {
    // Room for the reserved buffer (301 paragraphs) and a 20 x 5 window (51), no more.
    ShellRig rig("", {.freeParagraphs = 360, .programParagraphs = 64});
    rig.startUp();
    shell::SaveBufferStack& stack = rig.shell.state.saveBuffers;
    ASSERT_NE(stack.slots[0].segment(), 0);
    ASSERT_EQ(shell::pushSaveBuffer(rig.shell, 20, 5), dos::kOk);
    uint16_t dialog = stack.slots[1].segment();

    rig.host.clear();
    // 45 x 21 cells need 945 / 2 + 1 = 473 paragraphs, more than the whole 360.
    EXPECT_EQ(shell::pushSaveBuffer(rig.shell, 45, 21), dos::kInsufficientMemory);
    // A failed push still takes a level, with segment 0 in its slot. A caller can therefore pop
    // once for each such push, whatever the push returned.
    EXPECT_EQ(stack.depth, 3);
    EXPECT_EQ(stack.slots[2].segment(), 0);
    ASSERT_EQ(rig.host.callsTo(0x2E).size(), 1u);
    // The host is told of segment 0, so it does not go on saving into the dialog's buffer, which
    // is still held one level down.
    EXPECT_EQ(arg(rig.host.callsTo(0x2E)[0], "ES"), 0u);

    uint64_t freesBefore = rig.faults.callCount(dos::Call::Free);
    rig.host.clear();
    shell::popSaveBuffer(rig.shell);
    // A slot with segment 0 has no memory behind it, so popping it must not call Free.
    EXPECT_EQ(rig.faults.callCount(dos::Call::Free), freesBefore);  // nothing was held
    EXPECT_EQ(stack.depth, 2);
    ASSERT_EQ(rig.host.callsTo(0x2E).size(), 1u);
    // After a pop the host needs the segment of the level below, or it would keep the one just
    // given up.
    EXPECT_EQ(arg(rig.host.callsTo(0x2E)[0], "ES"), dialog);

    // These two pops take the dialog's buffer and then the reserved one in slot 0, after which all
    // 360 paragraphs are free in one piece.
    shell::popSaveBuffer(rig.shell);
    shell::popSaveBuffer(rig.shell);
    EXPECT_EQ(stack.depth, 0);
    EXPECT_EQ(rig.dos.largestFreeParagraphs(), 360u);
    rig.host.clear();
    shell::popSaveBuffer(rig.shell);  // on an empty stack: no save area, no change
    EXPECT_EQ(stack.depth, 0);
    EXPECT_EQ(rig.host.transcript(), "2Eh ES=0 SI=0\n");
}

TEST(SaveBuffers, TwentyDeepPushChangesNothing) {
    ShellRig rig;
    rig.startUp();
    shell::SaveBufferStack& stack = rig.shell.state.saveBuffers;
    // Slot 0 is taken by startUp, so 19 pushes fill the stack.
    for (int i = 1; i < 20; ++i)
        ASSERT_EQ(shell::pushSaveBuffer(rig.shell, 10, 2), dos::kOk);
    ASSERT_EQ(stack.depth, 20);
    rig.host.clear();
    uint64_t allocations = rig.faults.callCount(dos::Call::Allocate);
    // A push on a full stack reports kOk although it allocates nothing and makes no host call, so
    // the result does not tell a caller that no level was added.
    EXPECT_EQ(shell::pushSaveBuffer(rig.shell, 10, 2), dos::kOk);
    EXPECT_EQ(stack.depth, 20);
    EXPECT_EQ(rig.faults.callCount(dos::Call::Allocate), allocations);
    EXPECT_TRUE(rig.host.calls().empty());

    // The pop takes the twentieth level, slot 19, and names slot 18 to the host.
    uint16_t enclosing = stack.slots[18].segment();
    shell::popSaveBuffer(rig.shell);
    EXPECT_EQ(stack.depth, 19);
    EXPECT_EQ(rig.host.transcript(), "2Eh ES=" + std::to_string(enclosing) + " SI=0\n");
}

TEST(PointerRoutines, SilentUnlessPointerPresentIsOne) {
    // The flag has to be exactly 1; other values that are not zero count as no pointer.
    for (uint8_t present : {uint8_t{0}, uint8_t{2}, uint8_t{0xFF}}) {
        ShellRig rig;
        rig.shell.state.pointerPresent = present;
        shell::showPointer(rig.shell);
        shell::hidePointer(rig.shell);
        shell::clearPointerZones(rig.shell);
        shell::registerPointerZones(rig.shell, host::encodeZoneTable({}));
        EXPECT_TRUE(rig.host.calls().empty()) << "pointerPresent " << int{present};
    }
    ShellRig rig;
    rig.shell.state.pointerPresent = 1;
    shell::showPointer(rig.shell);
    shell::hidePointer(rig.shell);
    shell::clearPointerZones(rig.shell);
    // A table without zones still encodes to six bytes, and they are sent like those of any other
    // table.
    shell::registerPointerZones(rig.shell, host::encodeZoneTable({}));
    EXPECT_EQ(rig.host.transcript(),
              "77h\n"
              "78h\n"
              "CBh AL=0\n"
              "CBh AL=1 [00 00 02 00 FF FF]\n");
}

// A dialog's window on the screen, opened after the window protocol.
void openDialog(ShellRig& rig) {
    // The push comes first, because saveRect needs a save area set in the host. The rectangle
    // covers rows 5 to 16 and columns 10 to 39, both ends included, which is the 30 x 12 cells
    // asked for.
    shell::pushSaveBuffer(rig.shell, 30, 12);
    rig.host.saveRect(5, 10, 16, 39);
    rig.host.drawFrame(5, 10, 16, 39, host::text(" Dialog "));
}

void closeDialog(ShellRig& rig) {
    // The cells go back before the pop, since the pop frees the buffer that holds them.
    rig.host.restoreRect(5, 10, 16, 39);
    shell::popSaveBuffer(rig.shell);
}

TEST(MessageBox, BorrowsSlotZeroAndGivesTheDialogItsBufferBack) {
    ShellRig rig("Enter\n");
    rig.startUp();
    std::string desktop = rig.virtualHost.screen().toText();
    openDialog(rig);
    std::string withDialog = rig.virtualHost.screen().toText();
    const shell::SaveBufferStack& stack = rig.shell.state.saveBuffers;
    uint16_t reserved = stack.slots[0].segment(), dialog = stack.slots[1].segment();

    rig.host.clear();
    shell::showMessage(rig.shell, "*** Error: Font Name Not Specified ***");
    std::string s = std::to_string(reserved), d = std::to_string(dialog);
    // The message pushes nothing: it points the host at slot 0, draws, waits, restores the same
    // rectangle and then names the dialog's segment again. Without that last call the dialog's own
    // restore would read from the wrong buffer. DH=28 is 0x1C, the scan code of Enter.
    EXPECT_EQ(rig.host.transcript(),
              "2Eh ES=" + s + " SI=0\n" +
                  "1Fh BH=10 BL=15 CX=56 DX=8\n"
                  "0Ah BH=13 BL=25 DH=0 \"*** Error: Font Name Not Specified ***\"\n"
                  "C2h BH=15 BL=35 AL=10 DL=0 \" Continue\"\n"
                  "77h\n"
                  "22h AL=1 BL=0 BH=1 SI=2 DI=12 DH=15 DL=35 CH=1 CL=0 BP=0 -> AL=1 DH=28 "
                  "BH=15 BL=35\n"
                  "78h\n"
                  "1Dh BH=10 BL=15 CX=56 DX=8\n"
                  "2Eh ES=" +
                  d + " SI=0\n");
    EXPECT_EQ(rig.shell.state.lastItem, 1);
    EXPECT_EQ(rig.shell.state.lastKey, host::kScanEnter);
    // Still the reserved level and the dialog's, as the box borrowed a buffer and took no level.
    EXPECT_EQ(stack.depth, 2);
    EXPECT_EQ(rig.shell.state.origins.pushed, 0u);

    // The message left the dialog as it was, and the dialog closes onto the desktop.
    EXPECT_EQ(rig.virtualHost.screen().toText(), withDialog);
    closeDialog(rig);
    EXPECT_EQ(rig.virtualHost.screen().toText(), desktop);
}

TEST(MessageBox, WithNoBufferHeldTheHostIsLeftWithNoSaveArea) {
    ShellRig rig("Esc\n");
    // Esc has to be among the end keys here, as it is the only key in the script and lastKey is
    // expected to hold it.
    rig.virtualHost.setEndKeys({host::kScanF1, host::kScanEsc, host::kScanEsc, host::kScanEsc,
                                host::kScanEsc, host::kScanEsc});
    shell::showMessage(rig.shell, host::text("*** x ***"));
    std::vector<HostCall> areas = rig.host.callsTo(0x2E);
    // One call before the box and one after. startUp was not run, so no slot is held and the
    // second call has no segment to give back.
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(arg(areas[1], "ES"), 0u);
    EXPECT_EQ(rig.shell.state.lastKey, host::kScanEsc);
}

TEST(HelpBox, ThreeLinesInItsOwnBufferAndEndsWithThePointerShown) {
    ShellRig rig("Enter\n");
    rig.startUp();
    std::string before = rig.virtualHost.screen().toText();
    shell::showHelpBox(rig.shell);

    const auto& calls = rig.host.calls();
    // The pointer is hidden first (78h) and shown again at the very end (77h). The two 2Eh calls
    // enclose the drawing and the restoring: the first names the box's own buffer, the last the
    // one below it.
    EXPECT_EQ(fns(rig), (std::vector<uint8_t>{0x78, 0x69, 0x2E, 0x1F, 0x47, 0xC2, 0x77, 0x22, 0x78,
                                              0x1D, 0x2E, 0x77}));
    ASSERT_EQ(calls.size(), 12u);
    EXPECT_EQ(calls[3].toString(), "1Fh BH=8 BL=15 CX=61 DX=10");
    EXPECT_EQ(calls[4].toString(),
              "47h BH=11 BL=25 DH=0 \"Please consult the Help Index of the program you\r\n"
              "are using the Glyphary with in order to find\r\n"
              "out more information about Glyphary.\"");
    EXPECT_EQ(calls[5].toString(), "C2h BH=15 BL=35 AL=10 DL=0 \" Continue\"");
    EXPECT_EQ(calls[9].toString(), "1Dh BH=8 BL=15 CX=61 DX=10");
    // 61 x 10 cells at factor 1 take 306 paragraphs, freed again at once.
    uint16_t own = static_cast<uint16_t>(arg(calls[2], "ES"));
    // Unlike the message box, which borrows slot 0, this box pushes a level of its own.
    EXPECT_NE(own, 0);
    EXPECT_NE(own, rig.shell.state.saveBuffers.slots[0].segment());
    EXPECT_EQ(arg(calls[10], "ES"), rig.shell.state.saveBuffers.slots[0].segment());
    EXPECT_EQ(rig.shell.state.saveBuffers.depth, 1);
    EXPECT_EQ(rig.shell.state.lastItem, 1);
    EXPECT_EQ(rig.shell.state.lastKey, host::kScanEnter);
    EXPECT_EQ(rig.virtualHost.screen().toText(), before);
}

TEST(NoFontsBox, DrawsIntoTheCurrentAreaAndKeepsOnlyTheKey) {
    ShellRig rig("Esc\n");
    rig.startUp();
    rig.virtualHost.setEndKeys({host::kScanF1, host::kScanEsc, host::kScanEsc, host::kScanEsc,
                                host::kScanEsc, host::kScanEsc});
    // The choice in this box reports item 1, so a 4 that is still there afterwards shows that the
    // item was not stored.
    rig.shell.state.lastItem = 4;
    shell::showNoFontsBox(rig.shell, "Your Font File has NO fonts in it!");
    // There is no 2Eh in the list: the box saves into whatever area is current, so its caller must
    // have set one that is large enough. Here that is slot 0, whose 60 x 10 cells hold the 50 x 8
    // of the box.
    EXPECT_EQ(rig.host.transcript(),
              "1Fh BH=10 BL=15 CX=50 DX=8\n"
              "0Ah BH=13 BL=23 DH=0 \"Your Font File has NO fonts in it!\"\n"
              "C2h BH=15 BL=35 AL=9 DL=0 \" Continue\"\n"
              "77h\n"
              "22h AL=1 BL=0 BH=1 SI=2 DI=11 DH=15 DL=35 CH=1 CL=0 BP=0 -> AL=1 DH=1 BH=15 "
              "BL=35\n"
              "78h\n"
              "1Dh BH=10 BL=15 CX=50 DX=8\n");
    EXPECT_EQ(rig.shell.state.lastKey, host::kScanEsc);
    EXPECT_EQ(rig.shell.state.lastItem, 4);
}

TEST(BusyNotice, HoldsOneLevelOfEachStackWhileItStands) {
    ShellRig rig;
    rig.startUp();
    std::string before = rig.virtualHost.screen().toText();
    shell::BusyNotice notice(rig.shell);
    notice.show();
    const auto& calls = rig.host.calls();
    ASSERT_EQ(fns(rig), (std::vector<uint8_t>{0x2E, 0x2F, 0x20, 0x0A}));
    uint16_t area = static_cast<uint16_t>(arg(calls[0], "ES"));
    // 62 x 7 = 434 cells make 218 paragraphs. The buffer is sized for 62 columns, while the box
    // drawn below is 58 wide.
    EXPECT_EQ(rig.dos.memory(area).size(), (62u * 7 / 2 + 1) * 16);
    EXPECT_EQ(calls[2].toString(), "20h BH=8 BL=7 CX=58 DX=7");
    EXPECT_EQ(calls[3].toString(), "0Ah BH=11 BL=17 DH=0 \"One moment please...\"");
    EXPECT_EQ(rig.shell.state.saveBuffers.depth, 2);
    EXPECT_EQ(rig.shell.state.origins.pushed, 1u);
    // The notice pushes its own top left corner as the origin; the text at (11, 17) lies 3 rows
    // and 10 columns from it.
    EXPECT_EQ(rig.shell.state.origins.current().row, 8);
    EXPECT_EQ(rig.shell.state.origins.current().column, 7);
    EXPECT_NE(rig.virtualHost.screen().rowText(11).find("One moment please..."), std::string::npos);

    rig.host.clear();
    notice.hide();
    // The cells are put back with 1Dh while the notice's buffer is still the save area; only then
    // does the pop name slot 0 again.
    EXPECT_EQ(rig.host.transcript(),
              "2Fh\n"
              "1Dh BH=8 BL=7 CX=58 DX=7\n"
              "2Eh ES=" +
                  std::to_string(rig.shell.state.saveBuffers.slots[0].segment()) + " SI=0\n");
    EXPECT_EQ(rig.shell.state.saveBuffers.depth, 1);
    EXPECT_EQ(rig.shell.state.origins.pushed, 0u);
    EXPECT_EQ(rig.virtualHost.screen().toText(), before);
}

// A notice that goes while it is up (the work under it ended by an exception) gives back its
// levels of both stacks, telling the host of the buffer, and draws nothing.
TEST(BusyNotice, LetGoWhileUpGivesBackItsLevelsAndDrawsNothing) {
    ShellRig rig;
    rig.startUp();
    {
        shell::BusyNotice notice(rig.shell);
        notice.show();
        // A second push here would make the depth 3, and the single release at the end of the
        // block would leave one level behind.
        notice.show();  // once up, nothing more
        EXPECT_EQ(rig.shell.state.saveBuffers.depth, 2);
        rig.host.clear();
    }
    // The destructor has run by now. It made the 2Eh call of the pop but no 1Dh, so the cells
    // under the notice were not put back as hide would have done.
    EXPECT_EQ(
        rig.host.transcript(),
        "2Eh ES=" + std::to_string(rig.shell.state.saveBuffers.slots[0].segment()) + " SI=0\n");
    EXPECT_EQ(rig.shell.state.saveBuffers.depth, 1);
    EXPECT_EQ(rig.shell.state.origins.pushed, 0u);
}

}  // namespace
