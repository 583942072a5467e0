// Remove A Font from the menu: the block marked in the Choose a Font list leaves the library.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "dialogs/ProgramHarness.h"
#include "library/LibraryBuilder.h"

namespace {

using support::LibraryBuilder;

constexpr std::string_view kLibrary = "QUENDAL/FONTS.FNT";

LibraryBuilder threeFonts() {
    LibraryBuilder b;
    b.font("Roman").font("Swiss").font("Script");
    b.block(1, 0, 0, 30).block(1, 0, 1, 31).block(1, 3, 0, 36);
    b.block(2, 2, 1, 40).block(2, 2, 6, 41);
    b.block(3, 4, 3, 50);
    return b;
}

// `from` without block `index` (file order), and without its font when it was the font's last.
LibraryBuilder without(const LibraryBuilder& from, size_t index) {
    const uint16_t font = from.blocks()[index].font;
    size_t left = 0;
    for (const support::BuiltBlock& block : from.blocks())
        if (block.font == font) ++left;
    const bool fontGoes = left == 1;
    LibraryBuilder b;
    for (size_t f = 0; f < from.fonts().size(); ++f)
        if (!fontGoes || f + 1 != font)
            b.font(from.fonts()[f].name, from.fonts()[f].reserved, from.fonts()[f].nameTail);
    for (size_t k = 0; k < from.blocks().size(); ++k) {
        if (k == index) continue;
        support::BuiltBlock block = from.blocks()[k];
        if (fontGoes && block.font > font) --block.font;
        b.block(block);
    }
    return b;
}

TEST(RemoveAFont, TakesTheBlockMarkedInTheListOutOfTheLibrary) {
    const LibraryBuilder library = threeFonts();
    struct Case {
        const char* what;
        std::string list;  // what is done in the list before Continue
        size_t removed;
    } cases[] = {
        {"font 1's first block, as the list opens", "", 0},
        {"a size chosen by a click", "click 7 44\n", 2},
        {"Bold of a font with more blocks", "click 9 20\n", 3},
        {"Italic Underline, Bold unmarked", "click 9 20\nclick 11 53\nclick 13 53\nclick 9 53\n",
         4},
        {"the last block of the last font", "click 11 20\n", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::ProgramHarness run;
        run.folder('C').write(kLibrary, library.bytes());
        // Menu item 3; Continue; " Yes"; then Esc ends the program at the menu.
        const std::string keys = "Down\nDown\nEnter\n" + c.list + "click 17 53\nRight\nEnter\nEsc";
        ASSERT_EQ(run.run(keys), support::RunEnd::ProgramEnded);
        EXPECT_EQ(run.folder('C').read(kLibrary), without(library, c.removed).bytes());
        EXPECT_EQ(run.folder('C').list("QUENDAL"), std::vector<std::string>{"FONTS.FNT"});
    }
}

TEST(RemoveAFont, NothingChosenInTheListLeavesTheLibraryAsItWas) {
    const LibraryBuilder library = threeFonts();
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
    EXPECT_EQ(run.folder('C').read(kLibrary), without(library, 0).bytes());
}

}  // namespace
