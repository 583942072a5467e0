// The main menu in a real terminal: its window and buttons, F1, the ways out, what start-up and
// shut-down leave on the drive, the mouse, and the terminal put back afterwards.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "Tmux.h"
#include "dos/TempFolder.h"

namespace {

using terminal::Tmux;
using terminal::TmuxOptions;

// Rows and columns count from 0 on a screen of 80 x 25. The window takes 45 columns (16 to 60) and
// 21 rows (3 to 23), borders included.
constexpr int kTitleRow = 3;
constexpr int kBottomRow = 23;
constexpr int kLeftColumn = 16;
constexpr int kRightColumn = 60;
constexpr int kLabelColumn = 30;

// `label` is the button's full text with its padding, 18 cells, because the tests compare it with
// columns 30 to 47 exactly.
struct MenuButton {
    int row;
    const char* label;
};
const std::vector<MenuButton> kButtons = {
    {6, "     View File    "},  {9, "     Add A Font   "},  {12, "   Remove A Font  "},
    {15, " Remove All Fonts "}, {18, "     Options      "}, {21, "       Quit       "},
};

// The glyph is a string, not a char, because a frame character takes several bytes in UTF-8.
// `count` is therefore the number of cells, not of bytes.
std::string repeated(std::string_view glyph, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += glyph;
    return out;
}

// With only C: mapped, the test's own folder is also the host's drive, so what start-up and
// shut-down write or delete stays inside it.
std::vector<std::string> driveArgument(const support::TempFolder& drive) {
    return {"--drive", "C=" + drive.path().string()};
}

// A wait's check: the pane shows exactly `rows`.
std::function<bool(const std::vector<std::string>&)> sameAs(std::vector<std::string> rows) {
    // The rows are moved into the returned function, which can then be called again and again
    // after sameAs has returned.
    return [rows = std::move(rows)](const std::vector<std::string>& now) { return now == rows; };
}

// The frame on both sides of the name is part of what is waited for, since the help box and the
// notice about the terminal's size contain "Glyphary" as well. Outside UTF-8 the frame is drawn
// differently, so the test for that waits for the name alone.
bool menuShown(const Tmux& tmux) {
    return tmux.waitForText("═ Glyphary ═");
}

TEST(MainMenu, WindowAndButtonsSitWhereTheMenuPutsThem) {
    GLYPHARY_REQUIRE_TMUX();
    support::TempFolder drive;
    Tmux tmux(driveArgument(drive));
    ASSERT_TRUE(menuShown(tmux)) << tmux.dump();
    std::vector<std::string> rows = tmux.screen();
    // Cuts columns `left` to `right`, both included, out of the one snapshot taken above, so all
    // the checks look at the same moment.
    auto at = [&rows](int row, int left, int right) {
        return terminal::columns(rows[static_cast<size_t>(row)], left, right);
    };

    std::string top = at(kTitleRow, kLeftColumn, kRightColumn);
    EXPECT_EQ(terminal::columns(top, 0, 0), "╔");
    // `top` already starts at screen column 16, so its column 44 is screen column 60.
    EXPECT_EQ(terminal::columns(top, 44, 44), "╗");
    EXPECT_NE(top.find(" Glyphary "), std::string::npos) << top;
    // Between the corners at columns 16 and 60 lie 60 - 16 - 1 = 43 cells.
    EXPECT_EQ(at(kBottomRow, kLeftColumn, kRightColumn), "╚" + repeated("═", 43) + "╝");
    for (int row = kTitleRow + 1; row < kBottomRow; ++row) {
        EXPECT_EQ(at(row, kLeftColumn, kLeftColumn), "║") << "row " << row;
        EXPECT_EQ(at(row, kRightColumn, kRightColumn), "║") << "row " << row;
    }
    // Nothing of the window outside rows 3-23 and columns 16-60.
    for (int row : {kTitleRow - 1, kBottomRow + 1}) {
        EXPECT_EQ(at(row, 0, 79), std::string(80, ' ')) << "row " << row;
    }
    // On the window's own rows, 16 cells to its left and 79 - 60 = 19 to its right must be blank.
    for (int row = kTitleRow; row <= kBottomRow; ++row) {
        EXPECT_EQ(at(row, 0, kLeftColumn - 1), std::string(kLeftColumn, ' ')) << "row " << row;
        EXPECT_EQ(at(row, kRightColumn + 1, 79), std::string(79 - kRightColumn, ' '))
            << "row " << row;
    }

    for (const MenuButton& button : kButtons) {
        SCOPED_TRACE(button.label);
        EXPECT_EQ(at(button.row, kLabelColumn, kLabelColumn + 17), button.label);
        // A button's face is one cell wider than its label, with a shadow beside and below.
        EXPECT_EQ(at(button.row, kLabelColumn + 19, kLabelColumn + 19), "▄");
        // The label ends at column 47 and the face at 48, so the shadow beside it is column 49.
        // The shadow below starts one cell further right than the face: columns 31 to 49, 19
        // cells.
        EXPECT_EQ(at(button.row + 1, kLabelColumn + 1, kLabelColumn + 19), repeated("▀", 19));
    }
}

TEST(MainMenu, F1ShowsTheHelpBoxAndItsContinueLeavesTheSameMenu) {
    GLYPHARY_REQUIRE_TMUX();
    support::TempFolder drive;
    Tmux tmux(driveArgument(drive));
    ASSERT_TRUE(menuShown(tmux)) << tmux.dump();
    // Kept to compare with later: after Continue the whole screen must match it, so any remnant of
    // the box fails the test.
    std::vector<std::string> menu = tmux.screen();

    tmux.keys({"F1"});
    ASSERT_TRUE(tmux.waitForText("Please consult")) << tmux.dump();
    EXPECT_EQ(tmux.region(11, 25, 72), "Please consult the Help Index of the program you");
    EXPECT_EQ(tmux.region(12, 25, 68), "are using the Glyphary with in order to find");
    EXPECT_EQ(tmux.region(13, 25, 60), "out more information about Glyphary.");
    EXPECT_NE(tmux.region(15, 35, 45).find("Continue"), std::string::npos) << tmux.dump();

    tmux.keys({"Enter"});
    EXPECT_TRUE(tmux.waitFor(sameAs(menu))) << tmux.dump();
    // The menu still answers.
    tmux.keys({"Escape"});
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
}

// Each way out ends with status 0, deletes the scratch file and puts the terminal back; start-up
// makes an empty library only where the host's folder is.
struct WayOut {
    // Also the last part of the test's name, so it is kept to letters and digits.
    const char* name;
    std::vector<const char*> keys;
    bool quendalFolder;
};

class MainMenuEnds : public testing::TestWithParam<WayOut> {};

TEST_P(MainMenuEnds, WithStatusZeroTheScratchFileGoneAndTheTerminalBack) {
    GLYPHARY_REQUIRE_TMUX();
    const WayOut& way = GetParam();
    support::TempFolder drive;
    // A scratch file left by an earlier run, which must be gone at the end whichever way out is
    // taken.
    drive.write("TMP.ZUV", "left over");
    if (way.quendalFolder) drive.makeFolder("QUENDAL");
    Tmux tmux(driveArgument(drive));
    ASSERT_TRUE(menuShown(tmux)) << tmux.dump();

    // Start-up has finished once the menu shows, so the new library can be looked at while the
    // program still runs. It is a file of no bytes.
    if (way.quendalFolder) {
        ASSERT_TRUE(drive.exists("QUENDAL/FONTS.FNT"));
        EXPECT_TRUE(drive.read("QUENDAL/FONTS.FNT").empty());
    }
    // One key is sent at a time, in the order listed.
    for (const char* key : way.keys)
        tmux.keys({key});
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();

    terminal::expectTerminalRestored(tmux);
    EXPECT_EQ(tmux.region(kTitleRow, 0, 79), std::string(80, ' ')) << tmux.dump();
    if (way.quendalFolder) {
        // With the folder, the empty library is all that stays. Without it the drive must end up
        // with nothing, so no QUENDAL folder is made either.
        EXPECT_EQ(drive.list(), std::vector<std::string>{"QUENDAL"});
        EXPECT_EQ(drive.list("QUENDAL"), std::vector<std::string>{"FONTS.FNT"});
    } else {
        EXPECT_TRUE(drive.list().empty());
    }
}

// The menu starts on the first of its six buttons. Up goes round to Quit at once, while the other
// way takes five Downs, from button 1 to button 6.
INSTANTIATE_TEST_SUITE_P(Ways, MainMenuEnds,
                         testing::Values(WayOut{"EscWithQuendal", {"Escape"}, true},
                                         WayOut{"EscWithoutQuendal", {"Escape"}, false},
                                         WayOut{"QuitWithQuendal", {"Up", "Enter"}, true},
                                         WayOut{"QuitWithoutQuendal",
                                                {"Down", "Down", "Down", "Down", "Down", "Enter"},
                                                false}),
                         [](const testing::TestParamInfo<WayOut>& param) {
                             return std::string(param.param.name);
                         });

// Clicks arrive as the mouse reports that the terminal type names.
class MainMenuMouse : public testing::TestWithParam<const char*> {};

TEST_P(MainMenuMouse, ClicksChooseContinueAndQuit) {
    GLYPHARY_REQUIRE_TMUX();
    support::TempFolder drive;
    TmuxOptions options;
    // The terminal type the program is told it runs in; the clicks below have to work for each
    // one.
    options.term = GetParam();
    Tmux tmux(driveArgument(drive), options);
    ASSERT_TRUE(menuShown(tmux)) << tmux.dump();
    std::vector<std::string> menu = tmux.screen();

    tmux.keys({"F1"});
    // This wait must come before the click. The menu's Remove All Fonts button covers the same
    // cell, row 15 and column 38, so a click sent before the box is up would land on that button.
    ASSERT_TRUE(tmux.waitForText("Please consult")) << tmux.dump();
    tmux.click(15, 38);  // Continue
    // The menu must be back before the next click, which is meant for its Quit button at row 21,
    // columns 30 to 47.
    EXPECT_TRUE(tmux.waitFor(sameAs(menu))) << tmux.dump();

    tmux.click(21, 40);  // Quit
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
    terminal::expectTerminalRestored(tmux);
}

INSTANTIATE_TEST_SUITE_P(Terminals, MainMenuMouse,
                         testing::Values("tmux-256color", "screen", "xterm-256color"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             // Test names take no hyphens, so everything but letters and digits is
                             // dropped: "tmux-256color" becomes "tmux256color". The results must
                             // stay different from each other.
                             std::string name;
                             for (const char* c = param.param; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

TEST(Terminal, CentresTheScreenAndAsksForRoomWhenTooSmall) {
    GLYPHARY_REQUIRE_TMUX();
    support::TempFolder drive;
    TmuxOptions options;
    options.columns = 100;
    options.rows = 31;
    Tmux tmux(driveArgument(drive), options);
    ASSERT_TRUE(menuShown(tmux)) << tmux.dump();
    // 10 columns and 3 rows to spare on each side.
    EXPECT_EQ(tmux.region(kTitleRow + 3, kLeftColumn + 10, kLeftColumn + 10), "╔") << tmux.dump();
    EXPECT_EQ(tmux.region(kBottomRow + 3, kRightColumn + 10, kRightColumn + 10), "╝");

    // One column short is enough for the notice, though there are rows to spare.
    tmux.resize(79, 30);
    EXPECT_TRUE(tmux.waitForText("This one is 79 x 30.")) << tmux.dump();
    // The menu has to be gone before the keys are sent, or they could still reach it.
    EXPECT_TRUE(tmux.waitForTextGone("Glyphary ═")) << tmux.dump();
    // Keys other than the notice's own are not acted on while nothing can be seen.
    tmux.keys({"Enter", "Down", "F1"});
    tmux.type("x");

    // Exactly the smallest size that will do. Nothing is left over to centre in, so the window is
    // back at its plain rows and columns.
    tmux.resize(80, 25);
    ASSERT_TRUE(menuShown(tmux)) << tmux.dump();
    EXPECT_EQ(tmux.region(kTitleRow, kLeftColumn, kLeftColumn), "╔") << tmux.dump();
    EXPECT_EQ(tmux.region(kBottomRow, kRightColumn, kRightColumn), "╝");
    EXPECT_EQ(tmux.region(6, kLabelColumn, kLabelColumn + 17), kButtons[0].label);

    // Esc at the notice ends the program as Quit does.
    tmux.resize(80, 24);
    EXPECT_TRUE(tmux.waitForText("This one is 80 x 24.")) << tmux.dump();
    tmux.keys({"Escape"});
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
    terminal::expectTerminalRestored(tmux);
}

// xterm opens at 80 x 24: the notice tells both sizes and the way out, and q takes it.
TEST(Terminal, TooSmallFromTheStartTellsTheSizesAndQEndsIt) {
    GLYPHARY_REQUIRE_TMUX();
    support::TempFolder drive;
    drive.makeFolder("QUENDAL");
    TmuxOptions options;
    // Only the height is changed; the width stays at the default of 80, as the notice confirms.
    options.rows = 24;
    Tmux tmux(driveArgument(drive), options);
    ASSERT_TRUE(tmux.waitForText("Glyphary needs a terminal of 80 x 25.")) << tmux.dump();
    EXPECT_TRUE(tmux.waitForText("This one is 80 x 24.")) << tmux.dump();
    EXPECT_TRUE(tmux.waitForText("Enlarge it, or press q or Esc to quit.")) << tmux.dump();
    tmux.type("q");
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
    terminal::expectTerminalRestored(tmux);
    // Start-up and shut-down ran as at any run: the library is made, nothing else is left.
    EXPECT_EQ(drive.list(), std::vector<std::string>{"QUENDAL"});
    EXPECT_EQ(drive.list("QUENDAL"), std::vector<std::string>{"FONTS.FNT"});
}

// Outside a UTF-8 locale the frame is line drawing and everything keeps its column.
TEST(Terminal, DrawsWithLineDrawingOutsideUtf8) {
    GLYPHARY_REQUIRE_TMUX();
    support::TempFolder drive;
    TmuxOptions options;
    options.locale = "C";
    Tmux tmux(driveArgument(drive), options);
    ASSERT_TRUE(tmux.waitForText(" Glyphary ")) << tmux.dump();
    // Which character stands for the corner is left open here; it only has to be something other
    // than a blank. The title and the labels are plain text and are compared as usual.
    EXPECT_NE(tmux.region(kTitleRow, kLeftColumn, kLeftColumn), " ") << tmux.dump();
    EXPECT_NE(tmux.region(kTitleRow, kLeftColumn, kRightColumn).find(" Glyphary "),
              std::string::npos);
    for (const MenuButton& button : kButtons) {
        EXPECT_EQ(tmux.region(button.row, kLabelColumn, kLabelColumn + 17), button.label);
    }
    tmux.keys({"Escape"});
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
}

// A fatal signal still puts the terminal back, and the signal ends the program.
class TerminalOnSignal : public testing::TestWithParam<int> {};

TEST_P(TerminalOnSignal, IsPutBack) {
    GLYPHARY_REQUIRE_TMUX();
    support::TempFolder drive;
    Tmux tmux(driveArgument(drive));
    ASSERT_TRUE(menuShown(tmux)) << tmux.dump();
    // Makes sure that there is something to put back: the program must be on the alternate screen
    // before the signal arrives.
    EXPECT_TRUE(tmux.modes().alternateScreen);
    ASSERT_TRUE(tmux.signal(GetParam()));
    // An empty result means that no exit was seen, so the test stops here before reading the
    // status.
    std::optional<int> status = tmux.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
    terminal::expectTerminalRestored(tmux);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalOnSignal,
                         testing::Values(SIGHUP, SIGTERM, SIGINT, SIGSEGV, SIGABRT),
                         [](const testing::TestParamInfo<int>& param) {
                             // sigabbrev_np, a GNU extension, gives the name without its prefix,
                             // SIGHUP as "HUP", which fits in a test's name.
                             return std::string(sigabbrev_np(param.param));
                         });

}  // namespace
