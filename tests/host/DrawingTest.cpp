// What the drawing services put on the screen, compared as text.
#include <gtest/gtest.h>

#include "host/HostRig.h"

namespace host {
namespace {

using support::HostRig;

// Names a buffer that the rig's memory hands out; kArea + 1 names a second one.
constexpr uint16_t kArea = 0x1000;

TEST(Drawing, FramedWindowWithTitleTextAndButton) {
    HostRig rig;
    rig.host.saveRect(2, 2, 7, 20);
    // The title ends at the NUL. Its 7 characters sit centred in the frame's 17 inner cells, with
    // 5 border cells on each side.
    rig.host.drawFrame(2, 2, 7, 20, text(" Title \0junk"));
    rig.host.writeText(3, 4, text("Hello"));
    rig.host.writeLines(4, 4, text("one\r\ntwo"));
    // Label width 3 gives a face in columns 10 to 13. The shadow is set one column to the right:
    // column 14 beside the face, columns 11 to 14 in the row below.
    rig.host.drawButton(5, 10, text(" OK"), 3);
    EXPECT_EQ(rig.region(2, 2, 7, 20),
              "╔═════ Title ═════╗\n"
              "║ Hello           ║\n"
              "║ one             ║\n"
              "║ two    OK ▄     ║\n"
              "║        ▀▀▀▀     ║\n"
              "╚═════════════════╝");
}

TEST(Drawing, MarksTakeThreeCells) {
    HostRig rig;
    rig.host.drawMark(1, 1, kGlyphTicked);
    rig.host.drawMark(1, 5, kGlyphEmpty);
    EXPECT_EQ(rig.region(1, 1, 1, 7), "[√] [ ]");
}

TEST(Drawing, ButtonFaceIsLabelWidthPlusOneAndShadowFitsInTwoRows) {
    HostRig rig;
    rig.host.drawButton(0, 0, text(" Continue and more"), 9);
    EXPECT_EQ(rig.region(0, 0, 1, 11), " Continue ▄ \n ▀▀▀▀▀▀▀▀▀▀ ");
}

TEST(Drawing, LinesJoinTheWindowFrameAndBlankingKeepsIt) {
    HostRig rig;
    rig.host.saveRect(0, 0, 4, 9);
    rig.host.drawFrame(0, 0, 4, 9, text(""));
    rig.host.writeLines(1, 1, text("abcdefgh\r\nabcdefgh"));
    // The separator at pixel row 20 falls in text row 3, across the whole window.
    rig.host.drawSeparator(0, 20, 80, 1);
    // A pixel line from x 8 to 23 at y 8: row 1, columns 1 to 2.
    rig.host.drawLine(8, 8, 23);
    // Pixels 0..79 x 16..23 cover row 2 from frame to frame; the frame stays.
    rig.host.blankPixels(0, 16, 80, 8);
    rig.host.redrawFrame(0, 0, 4, 9);  // a new title keeps the joints
    rig.host.saveRect(6, 0, 8, 9);     // a line drawn before the frame joins it too
    // y 56 is row 7, the middle row of the next frame, and x 0 to 79 spans columns 0 to 9, so both
    // ends lie where the side borders will go.
    rig.host.drawLine(0, 56, 79);
    rig.host.drawFrame(6, 0, 8, 9, text(""));
    EXPECT_EQ(rig.region(6, 0, 8, 9), "╔════════╗\n╟────────╢\n╚════════╝");
    // The line replaced just a and b in row 1, and the blanking took the second line of text in
    // row 2 but not the borders beside it.
    EXPECT_EQ(rig.region(0, 0, 4, 9),
              "╔════════╗\n"
              "║──cdefgh║\n"
              "║        ║\n"
              "╟────────╢\n"
              "╚════════╝");
}

TEST(Drawing, PixelFrameMarksTheCellsItEnclosesAsTheField) {
    HostRig rig;
    // The last two numbers are width and height, 30 columns by 5 rows, whereas drawFrame takes the
    // last row and column.
    rig.host.openBox(0, 0, 30, 5);
    rig.host.writeText(2, 2, text("ROMAN"));
    // Like the form's name field: the corners lie inside cells (1, 1) and (3, 7).
    rig.host.drawPixelFrame(8, 12, 56, 25);
    EXPECT_EQ(rig.region(0, 0, 3, 7),
              "┌───────\n"
              "│┌─────┐\n"
              "││ROMAN│\n"
              "│└─────┘");
    // The field is row 2, columns 2 to 6. Columns 1 and 7 hold the frame's own sides and must keep
    // another colour.
    const uint8_t field = rig.attr(2, 2);
    EXPECT_EQ(rig.attr(2, 6), field);
    EXPECT_NE(rig.attr(2, 1), field);
    EXPECT_NE(rig.attr(2, 7), field);
}

TEST(Drawing, ClearingCellsUsesTheWindowBackground) {
    HostRig rig;
    rig.host.openBox(0, 0, 20, 6);
    rig.host.writeLines(1, 1, text("xxxxx\r\nxxxxx\r\nxxxxx"));
    const uint8_t window = rig.attr(1, 1);
    // Row, column, width, height: this clears rows 2 and 3 in columns 2 to 4, so the x on either
    // side stays.
    rig.host.clearCells(2, 2, 3, 2);
    EXPECT_EQ(rig.region(1, 1, 3, 5), "xxxxx\nx   x\nx   x");
    EXPECT_EQ(rig.attr(2, 3), window);
}

TEST(SaveArea, BoxesNestAndPutBackWhatTheyCovered) {
    HostRig rig;
    // The rectangle saved below has 21 rows of 45 columns. At two bytes a cell it fills a quarter
    // of this buffer.
    rig.memory.add(kArea, 45 * 21 * 8);
    rig.memory.add(kArea + 1, 60 * 10 * 8);
    rig.host.writeLines(3, 16, text("under the window\r\nsecond line"));
    const Screen before = rig.host.screen();

    rig.host.setSaveArea(kArea);
    rig.host.saveRect(3, 16, 23, 60);
    rig.host.drawFrame(3, 16, 23, 60, text(" Glyphary "));
    const Screen menu = rig.host.screen();
    // The inner box needs an area of its own, or its save would overwrite what the outer window
    // covered. The outer area must be selected again before restoreRect.
    rig.host.setSaveArea(kArea + 1);
    rig.host.openMessageBox(10, 15, 56, 8);
    rig.host.writeText(13, 25, text("*** Error ***"));
    rig.host.closeBox(10, 15, 56, 8);
    EXPECT_EQ(rig.host.screen().toText(), menu.toText());

    rig.host.setSaveArea(kArea);
    rig.host.restoreRect(3, 16, 23, 60);
    EXPECT_EQ(rig.host.screen().toText(), before.toText());
    EXPECT_EQ(rig.host.screen().at(3, 16), before.at(3, 16));
}

TEST(SaveArea, NoAreaSavesAndRestoresNothing) {
    HostRig rig;
    // The box's 30 cells would fit here, so a stray save would show up as changed Z bytes.
    rig.memory.add(kArea, 100, 'Z');
    rig.host.setSaveArea(0);
    rig.host.openBox(0, 0, 10, 3);
    const std::string box = rig.host.screen().toText();
    rig.host.closeBox(0, 0, 10, 3);
    EXPECT_EQ(rig.host.screen().toText(), box);
    EXPECT_EQ(rig.memory.at(kArea), std::vector<uint8_t>(100, 'Z'));
}

TEST(SaveArea, TooSmallAreaKeepsWhatFitsAndNothingMore) {
    HostRig rig;
    rig.memory.add(kArea, 7);  // three cells and a byte; ASan guards the rest
    rig.host.writeText(0, 0, text("abcdef"));
    rig.host.setSaveArea(kArea);
    rig.host.openBox(0, 0, 6, 3);
    rig.host.closeBox(0, 0, 6, 3);
    // The three saved cells come back as abc; the other three were not saved, so the box's top
    // border stays there.
    EXPECT_EQ(rig.region(0, 0, 0, 5), "abc──┐");
}

}  // namespace
}  // namespace host
