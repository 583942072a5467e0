/*
 * Checks how the text screen's contents become UTF-8: single bytes through the display glyph
 * table, then cells written by put and fill, read back as whole-screen, row and region text. Each
 * test builds the screen it reads, so none depends on another.
 */
#include "host/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace host {
namespace {

TEST(Cp437, ShowsEveryByteAsItsDisplayGlyph) {
    struct Case {
        uint8_t ch;
        std::string shown;
    };
    const Case cases[] = {
        {0x00, " "}, {0x20, " "}, {0x01, "☺"},      {0x0D, "♪"}, {0x18, "↑"}, {0x19, "↓"},
        {0x1F, "▼"}, {0x41, "A"}, {0x7E, "~"},      {0x7F, "⌂"}, {0x80, "Ç"}, {0x9E, "₧"},
        {0xB3, "│"}, {0xC9, "╔"}, {0xE1, "ß"},      {0xE6, "µ"}, {0xF9, "∙"}, {0xFA, "·"},
        {0xFB, "√"}, {0xFE, "■"}, {0xFF, "\u00A0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8(cp437ToUnicode(c.ch)), c.shown) << "byte " << int{c.ch};
    }
}

TEST(Screen, TextKeepsEveryCellOfEveryRow) {
    Screen screen;
    screen.put(0, 0, 'A', 0x07);
    screen.put(24, 79, 0xDB, 0x07);
    screen.put(25, 0, 'X', 0x07);  // off the screen: ignored
    screen.put(0, -1, 'X', 0x07);

    const std::string text = screen.toText();
    // Row 0 is 80 one-byte cells and its newline, 81 bytes; blank cells are kept, not trimmed.
    EXPECT_EQ(text.substr(0, 81), "A" + std::string(79, ' ') + "\n");
    EXPECT_EQ(text.substr(text.size() - 5), " █\n");  // █ is three bytes of UTF-8
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
    EXPECT_EQ(screen.rowText(1), std::string(80, ' '));
}

TEST(Screen, RegionIsClippedToTheScreen) {
    Screen screen;
    screen.fill(23, 77, 30, 90, Cell{'#', 0x07});
    // Clipping leaves rows 22 to 24 and columns 76 to 79; the last row gets no newline, unlike in
    // toText.
    EXPECT_EQ(screen.regionText(22, 76, 40, 100), "    \n ###\n ###");
}

}  // namespace
}  // namespace host
