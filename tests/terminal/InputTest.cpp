// Keys and clicks as a person gives them in a real terminal: a double-click that never answers
// the question its first click put up, Space for Enter, and typing to find a file in the list.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Tmux.h"
#include "dos/TempFolder.h"
#include "library/LibraryBuilder.h"

namespace {

using support::LibraryBuilder;
using terminal::Tmux;

constexpr std::string_view kLibrary = "QUENDAL/FONTS.FNT";
constexpr std::string_view kMenuTitle = "═ Glyphary ═";

struct Session {
    explicit Session(int files = 0) : tmux(arguments(files)) {}
    std::vector<std::string> arguments(int files) {
        drive.write(kLibrary, library);
        for (int i = 10; i < 10 + files; ++i)
            drive.write("F" + std::to_string(i) + ".FNT", support::patternData(40, 1));
        return {"--drive", "C=" + drive.path().string()};
    }
    void quit() const {
        ASSERT_TRUE(tmux.waitForText(kMenuTitle)) << tmux.dump();
        tmux.keys({"Escape"});
        EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
    }

    const std::vector<uint8_t> library =
        LibraryBuilder().font("Roman").block(1, 0, 0, 300).block(1, 1, 0, 200).bytes();
    support::TempFolder drive;
    Tmux tmux;
};

// Two clicks 0.1 s apart as SGR reports: the first puts up a question, the second, which lands
// on one of its buttons, is passed over. Esc then leaves the question unanswered.
TEST(DoubleClickInTerminal, LeavesTheQuestionItPutsUpUnanswered) {
    GLYPHARY_REQUIRE_TMUX();
    struct Case {
        const char* what;
        std::vector<std::string> keys;  // to the window clicked in
        int row, column;                // the first click's cell, which the second also hits
        bool clickedBefore;             // the list's entry is highlighted by a click first
        std::string_view question;
        std::string_view answered;  // what the second click would show
    };
    const Case cases[] = {
        {"Remove All Fonts in the main menu, over its Yes",
         {},
         15,
         45,
         false,
         "delete all",
         kMenuTitle},
        {"a file in the chooser's list, over the question's New Font",
         {"Down", "Enter"},
         12,
         30,
         true,
         "Is the font that you are adding",
         " Add a Font "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s(23);
        ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
        for (const std::string& key : c.keys)
            s.tmux.keys({key});
        if (!c.keys.empty()) {
            ASSERT_TRUE(s.tmux.waitForText("Change Drive")) << s.tmux.dump();
        }
        if (c.clickedBefore) s.tmux.click(c.row, c.column);
        s.tmux.recordOutput();
        const std::chrono::milliseconds gap = s.tmux.doubleClick(c.row, c.column);
        if (gap >= std::chrono::milliseconds(400))
            GTEST_SKIP() << "the machine took " << gap.count() << " ms between the clicks";
        EXPECT_TRUE(s.tmux.waitForText(c.question)) << s.tmux.dump();
        s.tmux.keys({"Escape"});  // read after the second click
        EXPECT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
        const std::string shown = s.tmux.output();
        EXPECT_EQ(s.drive.read(kLibrary), s.library);
        if (c.answered != kMenuTitle) {
            EXPECT_EQ(shown.find(c.answered), std::string::npos);
        }
        s.quit();
        EXPECT_EQ(s.drive.read(kLibrary), s.library);
    }
}

// Space presses the highlighted button and ticks the highlighted box, as Enter does, and types
// a blank in the form's name field.
TEST(SpaceInTerminal, PressesTicksAndTypesABlankInTheName) {
    GLYPHARY_REQUIRE_TMUX();
    Session s(1);
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    s.tmux.keys({"Down", "Space"});  // Add A Font
    ASSERT_TRUE(s.tmux.waitForText("Change Drive")) << s.tmux.dump();
    s.tmux.keys({"Space"});  // F10.FNT, the first entry
    ASSERT_TRUE(s.tmux.waitForText("Is the font that you are adding")) << s.tmux.dump();
    s.tmux.keys({"Space"});  // New Size/Style
    ASSERT_TRUE(s.tmux.waitForText("Select Font Name")) << s.tmux.dump();
    s.tmux.keys({"Space"});  // Roman
    ASSERT_TRUE(s.tmux.waitForText(" Add a Font ")) << s.tmux.dump();
    s.tmux.keys({"Space", "X"});
    ASSERT_TRUE(s.tmux.waitForText("│Roman X ")) << s.tmux.dump();
    s.tmux.keys({"Down", "Space"});  // the first point size
    ASSERT_TRUE(s.tmux.waitForText("[√]8 ")) << s.tmux.dump();
    s.tmux.keys({"Escape"});

    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    s.tmux.keys({"Down", "Down", "Down", "Down", "Space"});  // Options
    ASSERT_TRUE(s.tmux.waitForText("[√]Use standard font file")) << s.tmux.dump();
    s.tmux.keys({"Down", "Space"});
    ASSERT_TRUE(s.tmux.waitForText("[√]Use standard Monospaced font file")) << s.tmux.dump();
    EXPECT_TRUE(s.tmux.waitForText("[ ]Use standard font file")) << s.tmux.dump();
    s.tmux.keys({"Escape"});
    s.quit();
}

// Typing in the file chooser's list moves the highlight to the first entry that begins with what
// was typed, scrolling it into sight; after a pause the typed text starts afresh. Only Enter
// opens the entry.
TEST(TypeAheadInTerminal, FindsTheEntryAndStartsAfreshAfterAPause) {
    GLYPHARY_REQUIRE_TMUX();
    Session s(40);  // F10.FNT to F49.FNT and QUENDAL: eleven rows, ten in sight
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    s.tmux.keys({"Down", "Enter"});
    ASSERT_TRUE(s.tmux.waitForText("Change Drive")) << s.tmux.dump();
    auto firstShown = [](std::string_view name) {
        return [name](const std::vector<std::string>& rows) {
            return terminal::columns(rows[8], 12, 18) == name;
        };
    };
    ASSERT_TRUE(s.tmux.waitFor(firstShown("F10.FNT"))) << s.tmux.dump();
    s.tmux.type("qu");
    ASSERT_TRUE(s.tmux.waitFor(firstShown("F14.FNT"))) << s.tmux.dump();  // QUENDAL in sight
    // A pause, then F1 afresh: F10.FNT is found, at the top again.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    s.tmux.type("f1");
    ASSERT_TRUE(s.tmux.waitFor(firstShown("F10.FNT"))) << s.tmux.dump();
    EXPECT_TRUE(s.tmux.waitForText(" C:\\ ")) << "nothing is opened by typing";
    s.tmux.keys({"Enter"});
    ASSERT_TRUE(s.tmux.waitForText("Is the font that you are adding")) << s.tmux.dump();
    s.tmux.keys({"Escape"});
    s.quit();
}

}  // namespace
