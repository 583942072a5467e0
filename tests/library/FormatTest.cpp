// The library's layout: where entries, offsets and blocks lie, as the builder lays them out.
#include <gtest/gtest.h>

#include "library/Format.h"
#include "library/LibraryBuilder.h"

namespace {

using support::blockHeaderAt;
using support::entryOffsetOf;
using support::LibraryBuilder;

TEST(Format, EmptyLibraryIsTheHeaderAlone) {
    auto file = LibraryBuilder("A&C").headerReserved({1, 2, 3, 4, 5, 6}).bytes();
    // The six reserved bytes follow the three-letter signature and the font count, which makes 10
    // bytes in all.
    EXPECT_EQ(file, (std::vector<uint8_t>{'A', '&', 'C', 0, 1, 2, 3, 4, 5, 6}));
}

TEST(Format, OneBoldItalicTenPointBlock) {
    LibraryBuilder b;
    // The arguments after the style index are the data length, the print flag and the reserved
    // word.
    b.font("Roman").block(1, 2, 3, 7, 7, 0x1234);
    auto file = b.bytes();
    ASSERT_EQ(file.size(), 10u + 470 + 11 + 7);
    // The offset lies at byte 98 of the entry: 22 + 32 * 2 + 4 * 3.
    EXPECT_EQ(library::offsetField(2, 3), 98u);
    EXPECT_EQ(le::getDword(file, 10 + 98), 480u);
    library::BlockHeader h = blockHeaderAt(file, 480);
    EXPECT_EQ(h.dataOffset, 491u);
    EXPECT_EQ(h.printFlag, 7);
    EXPECT_EQ(h.reserved, 0x1234);
    EXPECT_EQ(h.length, 7u);
    // Every other offset of the directory is 0.
    int nonZero = 0;
    for (uint8_t p = 0; p < library::kSizeCount; ++p)
        for (uint8_t s = 0; s < library::kStyleCount; ++s)
            nonZero += entryOffsetOf(file, 1, p, s) != 0;
    EXPECT_EQ(nonZero, 1);
}

TEST(Format, BlocksFollowInTheOrderAdded) {
    // The worked example of a removal: A's 100-byte block at 950, B's 200-byte block at 1,061.
    LibraryBuilder b;
    b.font("A").font("B").block(1, 0, 0, 100).block(2, 3, 1, 200);
    auto file = b.bytes();
    // 950 is 10 + 2 * 470, 1,061 is 950 + 11 + 100, and the file ends at 1,061 + 11 + 200 = 1,272.
    ASSERT_EQ(file.size(), 1272u);
    EXPECT_EQ(entryOffsetOf(file, 1, 0, 0), 950u);
    EXPECT_EQ(blockHeaderAt(file, 950).dataOffset, 961u);
    EXPECT_EQ(entryOffsetOf(file, 2, 3, 1), 1061u);
    EXPECT_EQ(blockHeaderAt(file, 1061).dataOffset, 1072u);
    EXPECT_EQ(blockHeaderAt(file, 1061).length, 200u);
    EXPECT_EQ(b.blockPosition(1), 1061u);
    EXPECT_EQ(support::fontNameOf(file, 2), "B");
}

TEST(Format, NameTailAndReservedBytesAreKept) {
    // The second argument goes into the byte before the name; the third follows the name's NUL, as
    // bytes that a reader of the name must not take in.
    auto file = LibraryBuilder().font("Ab", 9, {'x', 'y'}).block(1, 0, 0, 0).bytes();
    EXPECT_EQ(file[10], 9);
    EXPECT_EQ(file[11], 'A');
    EXPECT_EQ(file[13], 0);
    EXPECT_EQ(file[14], 'x');
    EXPECT_EQ(file[15], 'y');
    EXPECT_EQ(support::fontNameOf(file, 1), "Ab");
}

TEST(Format, HighHalfAloneMakesASizePresent) {
    std::array<uint8_t, library::kEntrySize> bytes{};
    library::FontEntry entry{bytes};
    // The low 16 bits are 0 and style 7 is the last of its size, so sizePresent has to look at
    // whole 32-bit offsets and at the last style too.
    entry.setBlockOffset(5, 7, 0x00010000);
    EXPECT_TRUE(entry.sizePresent(5));
    EXPECT_FALSE(entry.sizePresent(4));
}

}  // namespace
