// View File, Remove A Font and Remove All Fonts in a real terminal: the Choose a Font list on a
// library of three fonts, moved about with the keyboard and the mouse, closed by Continue and
// Esc, and the libraries the removals leave.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Tmux.h"
#include "dos/TempFolder.h"
#include "library/LibraryBuilder.h"

namespace {

using support::LibraryBuilder;
using support::threeFontSample;
using terminal::Tmux;

constexpr std::string_view kLibrary = "QUENDAL/FONTS.FNT";
constexpr std::string_view kListTitle = "═ Choose a Font ═";
constexpr std::string_view kMenuTitle = "═ Glyphary ═";

// Writes the library on the drive; the program's arguments that map the drive as C:.
std::vector<std::string> withLibrary(const support::TempFolder& drive,
                                     const LibraryBuilder& library) {
    drive.write(kLibrary, library.bytes());
    return {"--drive", "C=" + drive.path().string()};
}

// Drive C: is the host's drive and holds the library.
struct Session {
    explicit Session(const LibraryBuilder& library) : tmux(withLibrary(drive, library)) {}

    // Columns 9 to 64 of rows `top` to `bottom`: the list's window.
    std::vector<std::string> window(int top, int bottom) const {
        std::vector<std::string> rows;
        for (int row = top; row <= bottom; ++row)
            rows.push_back(tmux.region(row, 9, 64));
        return rows;
    }
    // The mark glyph (three cells) at a row and column.
    std::string mark(int row, int column) const { return tmux.region(row, column, column + 2); }

    support::TempFolder drive;
    Tmux tmux;
};

TEST(ViewFileInTerminal, ShowsNamesSizesTwoToARowAndStyles) {
    GLYPHARY_REQUIRE_TMUX();
    Session s(threeFontSample());
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    s.tmux.keys({"Enter"});
    ASSERT_TRUE(s.tmux.waitForText(kListTitle)) << s.tmux.dump();
    const std::vector<std::string> expected = {
        "║   Font Name              Point Size        Style     ║",
        "║   ──────────             ───────────       ──────    ║",
        "║ [√]Roman                [√]8    [ ]9     [√]Normal   ║",
        "║                                                      ║",
        "║ [ ]Swiss                [ ]10   [ ]12    [ ]Bold     ║",
        "║                                                      ║",
        "║ [ ]Script               [ ]96            [ ]Italic   ║",
        "║                                                      ║",
        "║                                          [ ]Underline║",
    };
    EXPECT_EQ(s.window(5, 13), expected) << s.tmux.dump();
    EXPECT_NE(s.tmux.region(17, 52, 62).find("Continue"), std::string::npos) << s.tmux.dump();
    EXPECT_NE(s.tmux.region(20, 52, 62).find("Cancel"), std::string::npos) << s.tmux.dump();
    EXPECT_EQ(s.tmux.region(23, 9, 9), "╚");
    EXPECT_EQ(s.tmux.region(23, 64, 64), "╝");
}

TEST(ViewFileInTerminal, KeyboardMovesBetweenTheColumnsAndTheButtons) {
    GLYPHARY_REQUIRE_TMUX();
    Session s(threeFontSample());
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    s.tmux.keys({"Enter"});
    ASSERT_TRUE(s.tmux.waitForText(kListTitle)) << s.tmux.dump();
    const std::string marked = s.mark(7, 11), empty = s.mark(9, 11);
    ASSERT_NE(marked, empty);

    // Left from the buttons: the font names. Down and Enter mark Swiss and show its sizes.
    s.tmux.keys({"Left", "Down", "Enter"});
    ASSERT_TRUE(s.tmux.waitFor([&](const std::vector<std::string>&) {
        return s.mark(9, 11) == marked;
    })) << s.tmux.dump();
    EXPECT_EQ(s.mark(7, 11), empty);
    EXPECT_EQ(s.tmux.region(7, 35, 49), "[√]10          ") << s.tmux.dump();
    EXPECT_EQ(s.tmux.region(7, 52, 63), "[√]Bold     ");
    EXPECT_EQ(s.tmux.region(9, 52, 63), "[ ]Italic   ");
    EXPECT_EQ(s.tmux.region(11, 52, 63), "[ ]Underline");

    // Right twice: past the one size into the styles; Down, Enter adds Italic to Bold.
    s.tmux.keys({"Right", "Right", "Down", "Enter"});
    ASSERT_TRUE(s.tmux.waitFor([&](const std::vector<std::string>&) {
        return s.mark(9, 52) == marked;
    })) << s.tmux.dump();
    EXPECT_EQ(s.mark(7, 52), marked);

    // Right from the styles: the buttons; Up from the buttons: the styles again, where Enter on
    // Underline (the highlight comes back on the style last chosen) marks it too.
    s.tmux.keys({"Right", "Up", "Down", "Enter"});
    ASSERT_TRUE(s.tmux.waitFor([&](const std::vector<std::string>&) {
        return s.mark(11, 52) == marked;
    })) << s.tmux.dump();

    // Left from the styles: the sizes; Left again: the fonts; Left again: the buttons, where
    // Esc closes the list and the menu returns.
    s.tmux.keys({"Left", "Left", "Left", "Escape"});
    ASSERT_TRUE(s.tmux.waitForTextGone(kListTitle)) << s.tmux.dump();
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    s.tmux.keys({"Escape"});
    EXPECT_EQ(s.tmux.waitForExit(), 0) << s.tmux.dump();
}

TEST(ViewFileInTerminal, MouseMarksFontsSizesAndStylesAndPressesTheButtons) {
    GLYPHARY_REQUIRE_TMUX();
    Session s(threeFontSample());
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    s.tmux.click(6, 38);  // View File
    ASSERT_TRUE(s.tmux.waitForText(kListTitle)) << s.tmux.dump();
    const std::string marked = s.mark(7, 11), empty = s.mark(9, 11);

    s.tmux.click(9, 44);  // 12 points, the second size of the second row
    ASSERT_TRUE(s.tmux.waitFor([&](const std::vector<std::string>&) {
        return s.mark(9, 43) == marked;
    })) << s.tmux.dump();
    EXPECT_EQ(s.mark(7, 35), empty);
    EXPECT_EQ(s.tmux.region(7, 52, 63), "[√]Normal   ");
    EXPECT_EQ(s.tmux.region(9, 52, 63), "            ");

    s.tmux.click(7, 44);  // 9 points
    s.tmux.click(7, 36);  // 8 points: four styles again
    ASSERT_TRUE(s.tmux.waitForText("Underline")) << s.tmux.dump();
    s.tmux.click(9, 56);   // Bold: Normal goes
    s.tmux.click(13, 56);  // Underline joins
    ASSERT_TRUE(s.tmux.waitFor([&](const std::vector<std::string>&) {
        return s.mark(13, 52) == marked;
    })) << s.tmux.dump();
    EXPECT_EQ(s.mark(7, 52), empty);
    EXPECT_EQ(s.mark(9, 52), marked);
    EXPECT_EQ(s.mark(11, 52), empty);

    s.tmux.click(11, 20);  // Script: its one size and its styles
    ASSERT_TRUE(s.tmux.waitFor([&](const std::vector<std::string>&) {
        return s.mark(11, 11) == marked;
    })) << s.tmux.dump();
    EXPECT_EQ(s.tmux.region(7, 35, 49), "[√]14          ");
    EXPECT_EQ(s.tmux.region(7, 52, 63), "[√]Bold     ");
    EXPECT_EQ(s.tmux.region(9, 52, 63), "[ ]Italic   ");
    EXPECT_EQ(s.tmux.region(11, 52, 63), "            ");

    s.tmux.click(17, 55);  // Continue
    ASSERT_TRUE(s.tmux.waitForTextGone(kListTitle)) << s.tmux.dump();
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();

    s.tmux.click(6, 38);  // View File again: it opens as it first did
    ASSERT_TRUE(s.tmux.waitForText(kListTitle)) << s.tmux.dump();
    EXPECT_EQ(s.mark(7, 11), marked);
    EXPECT_EQ(s.mark(11, 11), empty);
    s.tmux.click(20, 55);  // Cancel
    ASSERT_TRUE(s.tmux.waitForTextGone(kListTitle)) << s.tmux.dump();
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    s.tmux.click(21, 40);  // Quit
    EXPECT_EQ(s.tmux.waitForExit(), 0) << s.tmux.dump();
    EXPECT_EQ(s.drive.read(kLibrary), threeFontSample().bytes());
}

TEST(RemoveAFontInTerminal, RemovesTheBlockChosenInTheList) {
    GLYPHARY_REQUIRE_TMUX();
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> clicks;  // in the list, before Continue
        size_t removed;
    } cases[] = {
        {"Swiss 10 Italic Underline", {{9, 20}, {9, 56}, {11, 56}, {7, 56}}, 9},
        {"Script, its font's last block", {{11, 20}}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s(threeFontSample());
        ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
        s.tmux.keys({"Down", "Down", "Enter"});
        ASSERT_TRUE(s.tmux.waitForText(kListTitle)) << s.tmux.dump();
        for (auto [row, column] : c.clicks)
            s.tmux.click(row, column);
        s.tmux.click(17, 55);  // Continue
        ASSERT_TRUE(s.tmux.waitForText("Are you sure")) << s.tmux.dump();
        s.tmux.keys({"Right", "Enter"});  // " Yes"
        ASSERT_TRUE(s.tmux.waitForTextGone("Are you sure")) << s.tmux.dump();
        ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
        s.tmux.keys({"Escape"});
        EXPECT_EQ(s.tmux.waitForExit(), 0) << s.tmux.dump();
        EXPECT_EQ(s.drive.read(kLibrary), threeFontSample().withoutBlock(c.removed).bytes());
        EXPECT_EQ(s.drive.list("QUENDAL"), std::vector<std::string>{"FONTS.FNT"});
    }
}

TEST(RemoveAllFontsInTerminal, YesLeavesTheHeaderAloneAndNoKeepsTheLibrary) {
    GLYPHARY_REQUIRE_TMUX();
    LibraryBuilder library("A&C");
    library.headerReserved({1, 2, 3, 4, 5, 6}).font("Roman").font("Swiss");
    library.block(1, 0, 0, 30).block(2, 3, 5, 40).block(1, 13, 7, 50);
    const std::vector<uint8_t> header = {'A', '&', 'C', 0, 1, 2, 3, 4, 5, 6};
    struct Case {
        const char* what;
        std::function<void(const Tmux&)> answer;
        bool emptied;
    };
    const std::vector<Case> cases = {
        {"Yes by the keyboard",
         [](const Tmux& t) {
             t.keys({"Right", "Enter"});
         },
         true},
        // The host reports a click on a button of the running choice as Enter on it.
        {"Yes by the mouse", [](const Tmux& t) { t.click(14, 46); }, true},
        {"No", [](const Tmux& t) { t.keys({"Enter"}); }, false},
        {"Esc", [](const Tmux& t) { t.keys({"Escape"}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s(library);
        ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
        s.tmux.keys({"Down", "Down", "Down", "Enter"});
        ASSERT_TRUE(s.tmux.waitForText("delete all")) << s.tmux.dump();
        c.answer(s.tmux);
        ASSERT_TRUE(s.tmux.waitForTextGone("delete all")) << s.tmux.dump();
        ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
        s.tmux.keys({"Escape"});
        EXPECT_EQ(s.tmux.waitForExit(), 0) << s.tmux.dump();
        EXPECT_EQ(s.drive.read(kLibrary), c.emptied ? header : library.bytes());
        EXPECT_EQ(s.drive.list("QUENDAL"), std::vector<std::string>{"FONTS.FNT"});
    }
}

}  // namespace
