/*
 * Pins down the byte layout and order of a file chooser's list, how it is filled from a folder on
 * drive C, and the title and result path made from a folder and a file name. The layout tests
 * insert straight into a list laid over a 4096-byte buffer and read those bytes back. The filling
 * tests put the same kind of list behind a DOS layer whose drive C is a temporary folder, and a
 * later fill must replace what an earlier one left.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "chooser/FileChooser.h"
#include "dos/Dos.h"
#include "dos/TempFolder.h"

namespace {

using chooser::ChooserList;

constexpr uint16_t kFolder = 0x05D0;  // D0h with a host byte of 5
constexpr uint16_t kFile = 0x0744;

std::vector<std::string> names(const ChooserList& list) {
    std::vector<std::string> result;
    for (uint16_t i = 0; i < list.count; ++i)
        result.emplace_back(list.name(i));
    return result;
}

// The list works inside bytes, so bytes has to be declared first to exist when list is
// initialised. The EEh filling makes a blank or NUL that an insertion failed to write show up.
struct WorkBuffer {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(4096, 0xEE);
    ChooserList list = chooser::makeChooserList(bytes, 256);
};

TEST(ChooserList, CapacityFromTheWorkBuffer) {
    WorkBuffer work;
    // An entry takes 13 bytes of name and 2 of attribute: 4096 / 15 gives 273, and 150 / 15 below
    // gives 10.
    EXPECT_EQ(work.list.capacity, 273);
    EXPECT_EQ(work.list.attributeArea(), 13 * 273);
    // Never past the buffer it was given.
    std::vector<uint8_t> small(150);
    EXPECT_EQ(chooser::makeChooserList(small, 256).capacity, 10);
}

TEST(InsertSorted, ByteOrderWithBlankFillingFoldersAndFilesMixed) {
    WorkBuffer work;
    // A blank (20h) sorts below '.' (2Eh), '.' below the letters, and '_' (5Fh) above the
    // capitals. So AB precedes AB.FNT, AB.FNT precedes ABC.FNT, AB_ follows ABCDEFGH.FNT, and the
    // up entry leads because it starts with a blank.
    const std::vector<std::pair<std::string, uint16_t>> inserted = {
        {"ZAPF.FNT", kFile},
        {"ABC.FNT", kFile},
        {"NEW", kFolder},
        {"AB.FNT", kFile},
        {"AB", kFolder},
        {"AB_", kFile},
        {std::string(chooser::kUpEntry), kFolder},
        {"ABCDEFGH.FNT", kFile},
    };
    for (const auto& [name, attribute] : inserted)
        ASSERT_TRUE(chooser::insertSorted(work.list, name, attribute));
    EXPECT_EQ(names(work.list),
              (std::vector<std::string>{" \x18\x18\x18", "AB", "AB.FNT", "ABC.FNT", "ABCDEFGH.FNT",
                                        "AB_", "NEW", "ZAPF.FNT"}));
    // Each attribute word moved with its name.
    const std::vector<uint16_t> attributes = {kFolder, kFolder, kFile,   kFile,
                                              kFile,   kFile,   kFolder, kFile};
    for (uint16_t i = 0; i < work.list.count; ++i)
        EXPECT_EQ(work.list.attribute(i), attributes[i]) << i;
    // Records are the name, blanks up to 12 characters and a NUL, with no gaps.
    const std::string first(reinterpret_cast<const char*>(work.bytes.data() + 13), 13);
    // The NUL is appended on its own because a string built from a literal ends at the first NUL.
    EXPECT_EQ(first, std::string("AB          ") + '\0');
    // The attribute words start right after the name area, low byte first: 05D0h of entry 0 is
    // stored as D0h, 05h.
    EXPECT_EQ(work.bytes[13 * 273], 0xD0);
    EXPECT_EQ(work.bytes[13 * 273 + 1], 0x05);
}

TEST(InsertSorted, HoldsOneEntryLessThanItsCapacity) {
    WorkBuffer work;
    char name[16];
    for (int i = 0; i < 272; ++i) {
        // The names run down from F400 to F129, so each insertion lands at the front and has to
        // move the entries already there.
        std::snprintf(name, sizeof name, "F%03d.FNT", 400 - i);
        ASSERT_TRUE(chooser::insertSorted(work.list, name, kFile)) << i;
    }
    // The whole buffer is compared, so a refused insertion must not have shifted a name or an
    // attribute before finding the list full.
    const std::vector<uint8_t> before = work.bytes;
    EXPECT_FALSE(chooser::insertSorted(work.list, "A.FNT", kFile));
    EXPECT_EQ(work.list.count, 272);
    EXPECT_EQ(work.bytes, before);
    EXPECT_EQ(work.list.name(0), "F129.FNT");
    EXPECT_EQ(work.list.name(271), "F400.FNT");
    // The last attribute word ends inside the buffer, past the name area.
    EXPECT_EQ(work.list.attribute(271), kFile);
}

// The folder c comes before dos, which needs its path when it is constructed.
struct FillList : ::testing::Test {
    support::TempFolder c;
    dos::Dos dos{{{'C', c.path()}}, 'C'};
    WorkBuffer work;
    std::array<uint8_t, dos::kDtaSize> dta{};

    std::vector<std::string> fill(std::string_view filter = "*.FNT") {
        chooser::fillList(dos, work.list, dta, filter, kFolder, kFile);
        return names(work.list);
    }
};

TEST_F(FillList, SubfolderListsUpEntryFirstAndOnlyMatchingVisibleFiles) {
    c.write("FONTS/ARIAL.FNT", "a");
    c.write("FONTS/ZAPF.FNT", "z");
    c.makeFolder("FONTS/NEW");
    c.makeFolder("FONTS/OLD.FNT");  // a folder with an extension
    c.write("FONTS/.HIDDEN.FNT", "h");
    c.write("FONTS/README.TXT", "r");
    ASSERT_EQ(dos.changeFolder("FONTS"), dos::kOk);
    // OLD.FNT is left out although it matches the filter, while NEW is listed without matching it:
    // the filter is for files. NEW stands between the two files because folders are not grouped
    // apart.
    EXPECT_EQ(fill(), (std::vector<std::string>{" \x18\x18\x18", "ARIAL.FNT", "NEW", "ZAPF.FNT"}));
    EXPECT_EQ(work.list.attribute(0), kFolder);
    EXPECT_EQ(work.list.attribute(1), kFile);
    EXPECT_EQ(work.list.attribute(2), kFolder);
}

TEST_F(FillList, RootHasNoUpEntryAndAnEmptyFolderNoEntries) {
    c.write("MONO.FNT", "m");
    c.makeFolder("EMPTY");
    EXPECT_EQ(fill(), (std::vector<std::string>{"EMPTY", "MONO.FNT"}));
    dos.changeFolder("EMPTY");
    EXPECT_EQ(fill(), (std::vector<std::string>{" \x18\x18\x18"}));
    // The current folder is still EMPTY, and the up entry does not depend on the filter.
    EXPECT_EQ(fill("*.XYZ").size(), 1u);
}

TEST_F(FillList, ManyFilesFillTheListInTheOrderFound) {
    char name[16];
    for (int i = 0; i < 300; ++i) {
        std::snprintf(name, sizeof name, "F%03d.FNT", i);
        c.write(name, "x");
    }
    const auto listed = fill();
    ASSERT_EQ(listed.size(), 272u);
    // With 272 sorted, distinct names, these two ends prove that F272 to F299 are the ones
    // dropped.
    EXPECT_EQ(listed.front(), "F000.FNT");
    EXPECT_EQ(listed.back(), "F271.FNT");
}

TEST_F(FillList, FoldersFillTheListFirstAndNoFileIsListed) {
    char name[16];
    for (int i = 0; i < 280; ++i) {
        std::snprintf(name, sizeof name, "D%03d", i);
        c.makeFolder(name);
    }
    c.write("A.FNT", "x");  // sorts before every folder, but comes after them
    const auto listed = fill();
    ASSERT_EQ(listed.size(), 272u);
    EXPECT_EQ(listed.front(), "D000");
    EXPECT_EQ(listed.back(), "D271");

    // Refilling starts afresh.
    dos.changeFolder("D005");
    EXPECT_EQ(fill().size(), 1u);
}

TEST(PathTitle, DriveFolderAndLongFoldersShortened) {
    struct Case {
        std::string folder, title;
    };
    const std::string fifty = "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFF";
    ASSERT_EQ(fifty.size(), 50u);
    // 60 characters: the last 47 begin inside "BBBBBBBB", so the title starts at CCCCCCCC.
    const std::string sixty = "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGG";
    ASSERT_EQ(sixty.size(), 60u);
    const std::vector<Case> cases = {
        {"", " D:\\ "},
        {"FONTS\\NEW", " D:\\FONTS\\NEW "},
        {fifty, " D:\\" + fifty + " "},
        {sixty, " D:\\...\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGG "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooser::pathTitle('D', c.folder), c.title) << c.folder;
}

TEST(BuildResultPath, CompletePathUpToSeventyNineCharacters) {
    std::array<char, 80> result{};
    ASSERT_TRUE(chooser::buildResultPath(result, 'D', "FONTS", "ARIAL.FNT"));
    EXPECT_EQ(std::string(result.data()), "D:\\FONTS\\ARIAL.FNT");
    ASSERT_TRUE(chooser::buildResultPath(result, 'C', "", "MONO.FNT"));
    EXPECT_EQ(std::string(result.data()), "C:\\MONO.FNT");

    const std::string folder =
        "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGGG";
    ASSERT_EQ(folder.size(), 63u);
    ASSERT_TRUE(chooser::buildResultPath(result, 'D', folder, "ABCDEFGH.FNT"));
    // 3 for the drive, 63 for the folder, 1 for the backslash and 12 for the name make 79, which
    // leaves one byte of the 80 for the NUL.
    EXPECT_EQ(std::string(result.data()).size(), 79u);

    // A buffer too small is left as it was.
    std::array<char, 12> small{'x'};
    // The path needs 18 characters and a NUL, against 12 bytes.
    EXPECT_FALSE(chooser::buildResultPath(small, 'D', "FONTS", "ARIAL.FNT"));
    EXPECT_EQ(small[0], 'x');
}

}  // namespace
