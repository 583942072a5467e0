/*
 * Checks that a MemoryBlock owns one block of DOS memory and gives it back exactly once, whether
 * it goes out of scope, is reset, is moved or is released. The tests compare the paragraphs left
 * free in a small arena and count the Allocate and Free calls through FaultPlan, which can also
 * make such a call fail. Both measures belong to one Dos per test, so blocks still alive affect
 * the later figures.
 */
#include <gtest/gtest.h>

#include "dos/Dos.h"
#include "dos/FaultPlan.h"
#include "dos/MemoryBlock.h"
#include "dos/TempFolder.h"

namespace {

using dos::Fill;
using dos::MemoryBlock;

struct MemoryBlockTest : ::testing::Test {
    support::TempFolder c;
    dos::Dos dos{{{'C', c.path()}}, 'C', dos::MemoryConfig{100, 16}};
    support::FaultPlan faults{dos};
    // Leaves exactly 100 paragraphs free, the figure the tests count down from.
    void SetUp() override { ASSERT_EQ(dos.resize(dos.programSegment(), 16), 0); }
    uint32_t freeNow() const { return dos.largestFreeParagraphs(); }
};

TEST_F(MemoryBlockTest, BytesAskForOneParagraphMoreThanTheyFill) {
    // The size is bytes / 16 + 1 paragraphs, so even 0 bytes get a block: 1000 / 16 is 62, which
    // makes 63 paragraphs or 1008 bytes.
    for (auto [bytes, paragraphs] : {std::pair{0u, 1u}, {15u, 1u}, {16u, 2u}, {1000u, 63u}}) {
        dos::Result<MemoryBlock> block = MemoryBlock::forBytes(dos, bytes);
        ASSERT_TRUE(block.ok()) << bytes;
        EXPECT_EQ(block.value.bytes().size(), paragraphs * 16) << bytes;
        EXPECT_EQ(freeNow(), 100u - paragraphs);
    }
    EXPECT_EQ(freeNow(), 100u) << "each block went with its variable";
}

TEST_F(MemoryBlockTest, ARequestBeyondOneBlockIsRefusedWithoutAsking) {
    const uint64_t before = faults.callCount(dos::Call::Allocate);
    // This would need 65,536 paragraphs, one more than a 16-bit count holds. One byte less needs
    // 65,535 and is passed on to Dos.
    dos::Result<MemoryBlock> tooBig = MemoryBlock::forBytes(dos, 65535u * 16);
    EXPECT_EQ(tooBig.error, dos::kInsufficientMemory);
    EXPECT_FALSE(tooBig.value);
    EXPECT_EQ(faults.callCount(dos::Call::Allocate), before);
    // The largest request that fits asks for 65,535 paragraphs, which this arena cannot give.
    uint16_t largest = 0;
    // On failure the third argument receives the size of the largest free block.
    dos::Result<MemoryBlock> most = MemoryBlock::allocate(dos, 0xFFFF, &largest);
    EXPECT_EQ(MemoryBlock::forBytes(dos, 65535u * 16 - 1).error, dos::kInsufficientMemory);
    EXPECT_EQ(faults.callCount(dos::Call::Allocate), before + 2);
    EXPECT_FALSE(most.value);
    EXPECT_EQ(most.value.segment(), 0);
    EXPECT_EQ(largest, 100);
}

TEST_F(MemoryBlockTest, ZeroFillOnlyWhenAsked) {
    uint16_t segment = 0;
    {
        // 40 bytes take 3 paragraphs, or 48 bytes, so index 47 below is the last byte.
        MemoryBlock dirty = MemoryBlock::forBytes(dos, 40).value;
        std::span<uint8_t> bytes = dirty.bytes();
        std::fill(bytes.begin(), bytes.end(), uint8_t{0xAA});
        segment = dirty.segment();
    }
    MemoryBlock kept = MemoryBlock::forBytes(dos, 40, Fill::Keep).value;
    ASSERT_EQ(kept.segment(), segment) << "first fit gives the same block back";
    EXPECT_EQ(kept.bytes()[47], 0xAA);
    // Frees the block so that the next request gets the same dirty memory; elsewhere, zeros would
    // not prove that the fill took place.
    kept.reset();
    MemoryBlock zeroed = MemoryBlock::forBytes(dos, 40, Fill::Zero).value;
    ASSERT_EQ(zeroed.segment(), segment);
    EXPECT_TRUE(std::all_of(zeroed.bytes().begin(), zeroed.bytes().end(),
                            [](uint8_t b) { return b == 0; }));
}

TEST_F(MemoryBlockTest, OwnershipMovesAndIsFreedOnce) {
    MemoryBlock a = MemoryBlock::allocate(dos, 10).value;
    MemoryBlock b = MemoryBlock::allocate(dos, 20).value;
    const uint16_t aSegment = a.segment();
    const uint64_t frees = faults.callCount(dos::Call::Free);

    MemoryBlock moved(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(moved.segment(), aSegment);
    // The 20 paragraphs of `b` are freed and the 10 it takes over stay held, which leaves 90 free.
    b = std::move(moved);  // b's own block goes
    EXPECT_EQ(faults.callCount(dos::Call::Free), frees + 1);
    EXPECT_EQ(b.segment(), aSegment);
    EXPECT_EQ(freeNow(), 90u);
    b = std::move(b);
    EXPECT_EQ(b.segment(), aSegment) << "a move into itself keeps the block";

    // Given up: the block stays held, and the new owner frees it.
    const uint16_t released = b.release();
    EXPECT_FALSE(b);
    // Resetting an empty block succeeds without a Free call: the count of two below is the move
    // assignment and the direct free.
    EXPECT_EQ(b.reset(), dos::kOk);
    EXPECT_EQ(freeNow(), 90u);
    EXPECT_EQ(dos.free(released), dos::kOk);
    EXPECT_EQ(faults.callCount(dos::Call::Free), frees + 2);
    EXPECT_EQ(freeNow(), 100u);
}

TEST_F(MemoryBlockTest, AFailedReleaseIsReportedAndLeavesTheVariableEmpty) {
    MemoryBlock block = MemoryBlock::allocate(dos, 10).value;
    faults.failCall(dos::Call::Free, 1, dos::kArenaDamaged);
    // The error is returned, yet the block is forgotten, so the destructor does not try to free it
    // a second time.
    EXPECT_EQ(block.reset(), dos::kArenaDamaged);
    EXPECT_FALSE(block);
    EXPECT_TRUE(block.bytes().empty());
}

TEST_F(MemoryBlockTest, AFailedAllocationHoldsNothing) {
    faults.failCall(dos::Call::Allocate, 1, dos::kArenaDamaged);
    // Zero fill is asked for on purpose: with no block allocated, there must be nothing to fill.
    dos::Result<MemoryBlock> failed = MemoryBlock::forBytes(dos, 10, Fill::Zero);
    EXPECT_EQ(failed.error, dos::kArenaDamaged);
    EXPECT_FALSE(failed.value);
    EXPECT_TRUE(failed.value.bytes().empty());
    const uint64_t frees = faults.callCount(dos::Call::Free);
    failed.value.reset();
    EXPECT_EQ(faults.callCount(dos::Call::Free), frees) << "nothing to give back";
}

}  // namespace
