// The whole program from start-up to shut-down, on temporary drives and the headless host.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "dialogs/ProgramHarness.h"
#include "library/LibraryBuilder.h"

namespace {

using support::ProgramHarness;
using support::RunEnd;

constexpr std::array<const char*, 6> kLabels = {
    "     View File    ", "     Add A Font   ", "   Remove A Font  ",
    " Remove All Fonts ", "     Options      ", "       Quit       ",
};

TEST(Program, ShowsTheMainMenuInItsWindow) {
    ProgramHarness run;
    ASSERT_EQ(run.run(""), RunEnd::ScriptRanOut);
    const host::Screen& screen = run.screen();
    EXPECT_NE(run.rowText(3).find(" Glyphary "), std::string::npos);
    // The frame's corners: rows 3 to 23, columns 16 to 60.
    EXPECT_EQ(screen.regionText(3, 16, 3, 16), "╔");
    EXPECT_EQ(screen.regionText(3, 60, 3, 60), "╗");
    EXPECT_EQ(screen.regionText(23, 16, 23, 16), "╚");
    EXPECT_EQ(screen.regionText(23, 60, 23, 60), "╝");
    EXPECT_EQ(screen.regionText(2, 0, 2, 79), std::string(80, ' '));
    EXPECT_EQ(screen.regionText(24, 0, 24, 79), std::string(80, ' '));
    for (size_t i = 0; i < kLabels.size(); ++i) {
        int row = 6 + 3 * static_cast<int>(i);
        EXPECT_EQ(screen.regionText(row, 30, row, 47), kLabels[i]) << "row " << row;
    }
}

TEST(Program, HelpAndItsContinueLeaveTheSameMenu) {
    ProgramHarness run;
    ASSERT_EQ(run.run(""), RunEnd::ScriptRanOut);
    std::string menu = run.screenText();
    ASSERT_EQ(run.run("F1\n"), RunEnd::ScriptRanOut);
    EXPECT_NE(run.rowText(11).find("Please consult the Help Index of the program you"),
              std::string::npos);
    EXPECT_NE(run.rowText(13).find("out more information about Glyphary."), std::string::npos);
    ASSERT_EQ(run.run("F1\nEnter\n"), RunEnd::ScriptRanOut);
    EXPECT_EQ(run.screenText(), menu);
}

TEST(Program, EscAndQuitShutDownCleanly) {
    for (const char* keys : {"Esc\n", "click 21 35\n"}) {
        SCOPED_TRACE(keys);
        ProgramHarness run;
        run.folder('C').makeFolder("QUENDAL");
        run.folder('C').write("TMP.ZUV", "left by an earlier run");
        ASSERT_EQ(run.run(keys), RunEnd::ProgramEnded);
        EXPECT_FALSE(run.folder('C').exists("TMP.ZUV"));
        // The missing library was made, empty, at start-up.
        ASSERT_TRUE(run.folder('C').exists("QUENDAL/FONTS.FNT"));
        EXPECT_TRUE(run.folder('C').read("QUENDAL/FONTS.FNT").empty());
        EXPECT_EQ(run.dos().openHandleCount(), 0u);
        EXPECT_EQ(run.dos().largestFreeParagraphs(), dos::MemoryConfig{}.freeParagraphs);
        std::string blank;
        for (int row = 0; row < host::kRows; ++row)
            blank += std::string(host::kColumns, ' ') + "\n";
        EXPECT_EQ(run.screenText(), blank) << "the menu's window is gone";
    }
}

TEST(Program, CreatesNothingWithoutTheQuendalFolder) {
    ProgramHarness run({.drives = "CD", .hostDrive = 'D'});
    ASSERT_EQ(run.run("Esc\n"), RunEnd::ProgramEnded);
    EXPECT_TRUE(run.folder('C').list().empty());
    EXPECT_TRUE(run.folder('D').list().empty());
}

TEST(Program, AClickOnAMenuItemChoosesIt) {
    // Whatever the command then does, the menu's choice ends on the clicked item and the menu
    // closes before the command runs.
    ProgramHarness run;
    run.run("click 12 40\n");
    const std::vector<host::HostCall>& calls = run.calls().calls();
    size_t i = 0;
    while (i < calls.size() && calls[i].fn != 0x22)
        ++i;
    ASSERT_LT(i + 1, calls.size());
    EXPECT_EQ(calls[i].result("AL"), 3u);
    EXPECT_EQ(calls[i].result("DH"), host::kScanEnter);
    EXPECT_EQ(calls[i + 1].toString(), "2Bh BH=3 BL=16 CH=23 CL=60");
}

// A header that counts no fonts with bytes after it: every command judges it damaged.
TEST(Program, NoFontsWithBytesAfterThemIsDamagedForEveryCommand) {
    struct Case {
        const char* command;
        std::string keys;
    };
    const std::vector<Case> cases = {
        {"View File", "Enter\n"},
        {"Remove A Font", "Down\nDown\nEnter\n"},
        {"Add A Font", "Down\nEnter\nEnter\n"},  // C:\A.FNT, the chooser's first entry
        {"Options, with the library itself as the alternate",
         "Down\nDown\nDown\nDown\nEnter\n"   // Options
         "Down\nDown\nEnter\nDown\nEnter\n"  // the alternate, Continue
         "Right\nEnter\nRight\nEnter\n"},    // QUENDAL, FONTS.FNT
    };
    std::vector<uint8_t> file = support::LibraryBuilder().bytes();
    file.push_back(0x5A);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ProgramHarness run;
        run.folder('C').write("QUENDAL/FONTS.FNT", file);
        run.folder('C').write("A.FNT", support::patternData(40, 1));
        ASSERT_EQ(run.run(c.keys + "Enter\nEsc\n"), RunEnd::ProgramEnded);
        EXPECT_EQ(run.unreadEvents(), 0u);
        EXPECT_EQ(run.calls().messageBoxTexts(),
                  std::vector<std::string>{"*** Error: Font File Damaged ***"});
        for (const host::HostCall& call : run.calls().callsTo(0x0A))
            EXPECT_NE(call.text, "Your Font File has NO fonts in it!");
        EXPECT_EQ(run.folder('C').read("QUENDAL/FONTS.FNT"), file);
    }
}

constexpr std::string_view kHelpText = "Please consult the Help Index of the program you";

size_t helpBoxes(const ProgramHarness& run) {
    size_t count = 0;
    for (const host::HostCall& call : run.calls().callsTo(0x47))
        if (call.text.starts_with(kHelpText)) ++count;
    return count;
}

// "?" does what F1 does wherever F1 ends a choice or the file list, since many terminal
// emulators keep F1 for themselves; where a name is edited, it is typed.
TEST(Program, AQuestionMarkIsF1WhereNoTextIsEdited) {
    struct Case {
        const char* where;
        std::string keys;  // up to and with the "?", then the help box's Continue, back to Quit
    };
    const std::string form = "Down\nEnter\nEnter\nRight\nEnter\n";  // A.FNT as a new font
    const std::vector<Case> cases = {
        {"the main menu", "type ?\nEnter\n"},
        {"the file chooser's list", "Down\nEnter\ntype ?\nEnter\nEsc\n"},
        {"Choose a Font", "Enter\ntype ?\nEnter\nEsc\n"},
        {"Remove A Font's question", "Down\nDown\nEnter\nEnter\ntype ?\nEnter\nEnter\n"},
        {"the form's point sizes", form + "Down\ntype ?\nEnter\nEsc\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ProgramHarness run;
        run.folder('C').write("QUENDAL/FONTS.FNT",
                              support::LibraryBuilder().font("ROMAN").block(1, 0, 0, 9).bytes());
        run.folder('C').write("A.FNT", support::patternData(40, 1));
        ASSERT_EQ(run.run(c.keys + "Esc\n"), RunEnd::ProgramEnded);
        EXPECT_EQ(run.unreadEvents(), 0u);
        EXPECT_EQ(helpBoxes(run), 1u);
    }

    ProgramHarness run;
    run.folder('C').write("QUENDAL/FONTS.FNT",
                          support::LibraryBuilder().font("ROMAN").block(1, 0, 0, 9).bytes());
    run.folder('C').write("A.FNT", support::patternData(40, 1));
    ASSERT_EQ(run.run(form + "type ?\n"), RunEnd::ScriptRanOut);
    EXPECT_EQ(helpBoxes(run), 0u);
    EXPECT_EQ(run.screen().regionText(5, 22, 5, 23), "A?") << "typed into the name";
}

// The wheel scrolls the file chooser's list, whose last column marks what lies out of sight.
TEST(Program, TheWheelScrollsTheFileChoosersList) {
    ProgramHarness run;
    run.folder('C').makeFolder("QUENDAL");  // the library is made there, empty
    for (int i = 1; i <= 50; ++i) {
        const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
        run.folder('C').write("F" + number + ".FNT", support::patternData(20, 1));
    }
    ASSERT_EQ(run.run("Down\nEnter\n"), RunEnd::ScriptRanOut);
    EXPECT_EQ(run.screen().regionText(8, 12, 8, 18), "F01.FNT");
    EXPECT_EQ(run.screen().regionText(8, 67, 17, 67), " \n \n \n \n \n \n \n \n \n▼");

    // 51 entries in 13 rows (QUENDAL last), 10 in sight: two steps down show the third row on,
    // with the highlight moved into sight; Enter takes the entry highlighted.
    ASSERT_EQ(run.run("Down\nEnter\nwheel down 12 30\nwheel down 12 30\n"), RunEnd::ScriptRanOut);
    EXPECT_EQ(run.screen().regionText(8, 12, 8, 18), "F09.FNT");
    EXPECT_EQ(run.screen().regionText(8, 67, 17, 67), "▲\n \n \n \n \n \n \n \n \n▼");
    ASSERT_EQ(run.run("Down\nEnter\nwheel down 12 30\nwheel down 12 30\nEnter\n"),
              RunEnd::ScriptRanOut);
    EXPECT_EQ(run.screen().regionText(5, 22, 5, 24), "F09") << "the form for F09.FNT";
}

}  // namespace
