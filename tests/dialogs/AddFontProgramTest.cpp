// Add A Font through the whole program, from the main menu, with the source on another drive.
#include <gtest/gtest.h>

#include "dialogs/ProgramHarness.h"
#include "library/LibraryBuilder.h"

namespace {

using support::BuiltBlock;
using support::LibraryBuilder;

TEST(AddFontProgram, NewFontFromAnotherDriveThenANewSizeOfIt) {
    support::ProgramHarness run({.drives = "CD", .hostDrive = 'C'});
    run.folder('C').write("QUENDAL/FONTS.FNT", LibraryBuilder().bytes());
    const std::vector<uint8_t> roman = support::patternData(1200, 21);
    const std::vector<uint8_t> italic = support::patternData(900, 22);
    run.folder('D').write("FONTS/ROMAN.FNT", roman);
    run.folder('D').write("FONTS/ROMANI.FNT", italic);

    EXPECT_EQ(run.run("Down\nEnter\n"                       // Add A Font
                      "Tab\nEnter\nEnter\nRight\nEnter\n"   // D:, FONTS, ROMAN.FNT
                      "Down\nRight\nRight\nRight\nEnter\n"  // 12 points
                      "Down\nDown\nEnter\n"                 // Proportional Yes
                      "Down\nRight\nEnter\n"                // Bold
                      "Down\nDown\nDown\nEnter\n"           // Continue
                      "Esc\n"),
              support::RunEnd::ProgramEnded);
    LibraryBuilder first;
    first.font("ROMAN").block(BuiltBlock{1, 3, 1, 0, 0, roman});
    EXPECT_EQ(run.folder('C').read("QUENDAL/FONTS.FNT"), first.bytes());

    // D: is still in FONTS: its list starts with the way up, then ROMAN.FNT and ROMANI.FNT.
    EXPECT_EQ(run.run("Down\nEnter\n"
                      "Tab\nEnter\nRight\nRight\nEnter\n"   // D:, ROMANI.FNT
                      "Enter\nEnter\n"                      // New Size/Style of ROMAN
                      "Down\nRight\nRight\nRight\nEnter\n"  // 12 points
                      "Down\nDown\nEnter\n"                 // Proportional Yes
                      "Down\nDown\nEnter\n"                 // Italic
                      "Down\nDown\nEnter\n"                 // Continue
                      "Esc\n"),
              support::RunEnd::ProgramEnded);
    LibraryBuilder second = first;
    second.block(BuiltBlock{1, 3, 2, 0, 0, italic});
    EXPECT_EQ(run.folder('C').read("QUENDAL/FONTS.FNT"), second.bytes());
    EXPECT_EQ(run.unreadEvents(), 0u);
    // Shut-down deleted the scratch file; nothing else was left on either drive.
    EXPECT_EQ(run.folder('C').list(), (std::vector<std::string>{"QUENDAL"}));
    EXPECT_EQ(run.folder('C').list("QUENDAL"), (std::vector<std::string>{"FONTS.FNT"}));
}

}  // namespace
