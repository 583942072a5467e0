// Remove A Font from the menu: the block marked in the Choose a Font list leaves the library.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "dialogs/ProgramHarness.h"
#include "library/LibraryBuilder.h"

namespace {

using support::LibraryBuilder;
using support::threeFontSample;

constexpr std::string_view kLibrary = "QUENDAL/FONTS.FNT";

TEST(RemoveAFont, TakesTheBlockMarkedInTheListOutOfTheLibrary) {
    const LibraryBuilder library = threeFontSample();
    struct Case {
        const char* what;
        std::string list;  // what is done in the list before Continue
        size_t removed;
    } cases[] = {
        {"font 1's first block, as the list opens", "", 0},
        {"a size chosen by a click", "click 7 44\n", 4},
        {"Bold of a font with more blocks", "click 9 20\n", 8},
        {"Italic Underline, Bold unmarked", "click 9 20\nclick 9 53\nclick 11 53\nclick 7 53\n", 9},
        {"the last block of the last font", "click 11 20\n", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::ProgramHarness run;
        run.folder('C').write(kLibrary, library.bytes());
        // Menu item 3; Continue; " Yes"; then Esc ends the program at the menu.
        const std::string keys = "Down\nDown\nEnter\n" + c.list + "click 17 53\nRight\nEnter\nEsc";
        ASSERT_EQ(run.run(keys), support::RunEnd::ProgramEnded);
        EXPECT_EQ(run.folder('C').read(kLibrary), library.withoutBlock(c.removed).bytes());
        EXPECT_EQ(run.folder('C').list("QUENDAL"), std::vector<std::string>{"FONTS.FNT"});
    }
}

TEST(RemoveAFont, NothingChosenInTheListLeavesTheLibraryAsItWas) {
    const LibraryBuilder library = threeFontSample();
    for (const char* list : {"Esc", "click 20 53", "click 17 53\nEnter"}) {
        SCOPED_TRACE(list);
        support::ProgramHarness run;
        run.folder('C').write(kLibrary, library.bytes());
        // The last case chooses a block and answers " No".
        ASSERT_EQ(run.run(std::string("Down\nDown\nEnter\n") + list + "\nEsc"),
                  support::RunEnd::ProgramEnded);
        EXPECT_EQ(run.folder('C').read(kLibrary), library.bytes());
    }
}

TEST(RemoveAFont, BlockOfLengthZeroIsChosenAndRemovedLikeAnyOther) {
    LibraryBuilder library;
    library.font("Roman").block(1, 0, 0, 0).block(1, 0, 1, 12);
    support::ProgramHarness run;
    run.folder('C').write(kLibrary, library.bytes());
    ASSERT_EQ(run.run("Down\nDown\nEnter\nclick 17 53\nRight\nEnter\nEsc"),
              support::RunEnd::ProgramEnded);
    EXPECT_EQ(run.folder('C').read(kLibrary), library.withoutBlock(0).bytes());
}

}  // namespace
