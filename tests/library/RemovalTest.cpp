// Taking one block out of a library loaded for a rewrite.
#include <gtest/gtest.h>

#include <algorithm>

#include "library/Directory.h"
#include "library/LibraryBuilder.h"
#include "library/LibraryRig.h"
#include "library/Removal.h"
#include "library/Rewrite.h"

namespace {

using support::LibraryBuilder;
using support::LibraryRig;

// What View File would leave for block `index` (file order) of `b`.
library::ChosenBlock chosen(const LibraryBuilder& b, size_t index) {
    // A chosen block is named by where its data starts, so the 11 bytes of the block header are
    // added to the block's position.
    return {b.blockPosition(index) + 11, static_cast<uint32_t>(b.blocks()[index].data.size()),
            b.blocks()[index].font};
}

TEST(RemoveBlock, KeepingTheEntryForABlockAboutToBeReplaced) {
    LibraryBuilder b;
    b.font("A").font("B").block(1, 0, 0, 8).block(2, 2, 0, 9).block(1, 1, 0, 4);
    LibraryRig r;
    r.write(b.bytes());
    ASSERT_EQ(library::loadForRewrite(r.library), library::Status::Done);
    EXPECT_EQ(library::removeBlock(r.library, 1, chosen(b, 1).dataOffset, 9),
              library::Status::Failed)
        << "font 1 does not hold B's block";
    EXPECT_EQ(library::removeBlock(r.library, 2, chosen(b, 1).dataOffset, 8),
              library::Status::Failed)
        << "the length must be the block's own";
    // The last argument keeps B's directory entry although its only block goes, which is why the
    // font count below stays 2.
    ASSERT_EQ(library::removeBlock(r.library, 2, chosen(b, 1).dataOffset, 9, true),
              library::Status::Done);
    EXPECT_EQ(r.library.state.header.fontCount(), 2);
    EXPECT_EQ(r.library.state.blockCount, 2);
    const uint32_t third = b.blockPosition(2) - 20;  // nearer by 11 + 9
    EXPECT_EQ(r.library.state.directory.entry(1).blockOffset(1, 0), third);
    // Rows do not close up: the third block stays in row 3 with its new offset, and the removed
    // row 2 is marked by a data offset of 0, while the block count falls to 2.
    EXPECT_EQ(r.library.state.recordTable.row(3).dataOffset, third + 11);
    EXPECT_EQ(r.library.state.recordTable.row(2).dataOffset, 0u);
    EXPECT_FALSE(r.library.state.directory.entry(2).sizePresent(2));
    // No write follows the load here, so the test itself has to delete the scratch file that the
    // load made.
    library::releaseRewriteState(r.library);
    r.dos().remove(library::scratchFileName(r.library.state));
}

TEST(RemoveBlock, AnEntryThatGoesLeavesAZeroSpare) {
    LibraryBuilder b;
    b.font("A").font("B").font("C").block(1, 0, 0, 8).block(2, 2, 0, 9).block(3, 1, 0, 4);
    LibraryRig r;
    r.write(b.bytes());
    ASSERT_EQ(library::loadForRewrite(r.library), library::Status::Done);
    ASSERT_EQ(library::removeBlock(r.library, 2, chosen(b, 1).dataOffset, 9),
              library::Status::Done);
    EXPECT_EQ(r.library.state.header.fontCount(), 2);
    // C moves down into slot 2, and its former slot 3, now past the font count, must be zero again
    // to serve as the spare entry.
    library::FontEntry spare = r.library.state.directory.entry(3);
    EXPECT_TRUE(
        std::all_of(spare.bytes.begin(), spare.bytes.end(), [](uint8_t v) { return v == 0; }));
    library::FontEntry moved = r.library.state.directory.entry(2);
    EXPECT_EQ(moved.name()[0], 'C');
    // The third block stood at 10 + 3 * 470 + 19 + 20 = 1459. It loses 470 for B's entry and 20
    // for B's block, which gives 969.
    EXPECT_EQ(moved.blockOffset(1, 0), b.blockPosition(2) - 470 - 20);
    library::releaseRewriteState(r.library);
    r.dos().remove(library::scratchFileName(r.library.state));
}

}  // namespace
