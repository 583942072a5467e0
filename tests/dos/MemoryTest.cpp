/*
 * Exercises the paragraph allocator of Dos on an arena where the program's block first covers
 * everything. Nothing can be allocated until the fixture's shrink has run, so the tests on
 * allocated blocks begin with it. Segments are compared by plain addition because a segment number
 * counts paragraphs, and block sizes in bytes are checked at 16 bytes a paragraph.
 */
#include <gtest/gtest.h>

#include "dos/Dos.h"
#include "dos/TempFolder.h"

namespace {

using dos::Dos;

struct MemoryTest : ::testing::Test {
    support::TempFolder c;
    // A small arena: the program's own 16 paragraphs and 100 free ones.
    Dos dos{{{'C', c.path()}}, 'C', dos::MemoryConfig{100, 16}};
    // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes
    // on.
    void shrink() { ASSERT_EQ(dos.resize(dos.programSegment(), dos.programParagraphs()), 0); }
};

TEST_F(MemoryTest, ProgramBlockHoldsEverythingUntilShrunk) {
    // Starts away from 0, so the check below proves that the refused call wrote the value.
    uint16_t largest = 1;
    EXPECT_EQ(dos.allocate(1, &largest).error, dos::kInsufficientMemory);
    EXPECT_EQ(largest, 0);
    EXPECT_EQ(dos.memory(dos.programSegment()).size(), 116u * 16);
    shrink();
    EXPECT_EQ(dos.memory(dos.programSegment()).size(), 16u * 16);
    EXPECT_EQ(dos.largestFreeParagraphs(), 100u);
}

TEST_F(MemoryTest, AllocateIsFirstFitAndReportsTheLargestBlock) {
    shrink();
    auto a = dos.allocate(10);
    auto b = dos.allocate(20);
    auto c2 = dos.allocate(30);
    ASSERT_TRUE(a.ok() && b.ok() && c2.ok());
    EXPECT_EQ(a.value, dos.programSegment() + 16);
    EXPECT_EQ(b.value, a.value + 10);
    EXPECT_EQ(c2.value, b.value + 20);
    EXPECT_EQ(dos.memory(b.value).size(), 20u * 16);

    // Free space: 20 paragraphs where b was, 40 at the end.
    ASSERT_EQ(dos.free(b.value), 0);
    uint16_t largest = 0;
    // No block can be this large, so the call serves as a question: the 40 at the end (100 - 10 -
    // 20 - 30) beat b's 20.
    EXPECT_EQ(dos.allocate(0xFFFF, &largest).error, dos::kInsufficientMemory);
    EXPECT_EQ(largest, 40);
    EXPECT_EQ(dos.allocate(15).value, b.value);  // the first hole that fits
    // Only 5 paragraphs are left of b's hole, so 6 must come from behind c2, which leaves 34
    // there.
    EXPECT_EQ(dos.allocate(6).value, c2.value + 30);
    // Freeing joins neighbours: the 5 left of b's hole and c2's 30 make 35, more than the 34
    // at the end.
    ASSERT_EQ(dos.free(c2.value), 0);
    EXPECT_EQ(dos.largestFreeParagraphs(), 35u);
    EXPECT_EQ(dos.allocate(35).value, b.value + 15);
}

TEST_F(MemoryTest, FreeAndResizeRefuseWhatIsNoBlock) {
    shrink();
    auto a = dos.allocate(10);
    // In turn: no segment of the arena, the inside of a block, the start of the free space behind
    // it, and the highest number.
    for (uint16_t bad :
         {uint16_t{0}, uint16_t(a.value + 1), uint16_t(a.value + 10), uint16_t{0xFFFF}}) {
        EXPECT_EQ(dos.free(bad), dos::kInvalidBlock) << bad;
        EXPECT_EQ(dos.resize(bad, 1), dos::kInvalidBlock) << bad;
        EXPECT_TRUE(dos.memory(bad).empty()) << bad;
    }
    ASSERT_EQ(dos.free(a.value), 0);
    EXPECT_EQ(dos.free(a.value), dos::kInvalidBlock);
    EXPECT_TRUE(dos.memory(a.value).empty());
}

TEST_F(MemoryTest, ResizeGrowsOnlyInPlace) {
    shrink();
    auto a = dos.allocate(10);
    auto b = dos.allocate(10);
    uint16_t largest = 0;
    // b starts right behind a. The size reported is what a itself could have, its present 10, not
    // the 80 free behind b.
    EXPECT_EQ(dos.resize(a.value, 11, &largest), dos::kInsufficientMemory);
    EXPECT_EQ(largest, 10);
    // b's own 10 and the 80 behind it make 90, the limit that the next call passes by one.
    EXPECT_EQ(dos.resize(b.value, 90), 0);
    EXPECT_EQ(dos.resize(b.value, 91, &largest), dos::kInsufficientMemory);
    EXPECT_EQ(largest, 90);
    EXPECT_EQ(dos.memory(b.value).size(), 90u * 16);
    EXPECT_EQ(dos.resize(b.value, 5), 0);
    EXPECT_EQ(dos.largestFreeParagraphs(), 85u);
    EXPECT_EQ(dos.memory(b.value).size(), 5u * 16);
}

TEST_F(MemoryTest, BlockBytesStayPut) {
    shrink();
    auto a = dos.allocate(2);
    auto bytes = dos.memory(a.value);
    bytes[0] = 0xAB;
    bytes[31] = 0xCD;
    dos.allocate(3);
    EXPECT_EQ(dos.memory(a.value)[0], 0xAB);
    EXPECT_EQ(dos.memory(a.value)[31], 0xCD);
}

TEST(MemoryDefaults, DefaultArenaIs640KiB) {
    support::TempFolder c;
    Dos dos{{{'C', c.path()}}, 'C'};
    // 4096 paragraphs for the program and 36864 free make 40960, and 40960 * 16 is 655360 bytes.
    EXPECT_EQ(dos.programParagraphs(), 4096);
    EXPECT_EQ(dos.resize(dos.programSegment(), dos.programParagraphs()), 0);
    EXPECT_EQ(dos.largestFreeParagraphs(), 36864u);
}

}  // namespace
