#include "common/CopyRange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace {

// Bytes 0, 1, 2, ... of a block of `n`.
std::vector<uint8_t> counting(size_t n) {
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes;
}

TEST(CopyRange, MovesLaterDirectoryEntriesOneNearer) {
    // Three 470-byte entries and the byte after them; entry 1 goes, the rest (471 bytes: one
    // byte, then 235 words) moves down over it.
    std::vector<uint8_t> block = counting(1 + 3 * 470 + 1);
    std::vector<uint8_t> expected = block;
    for (size_t i = 0; i < 471; ++i)
        expected[471 + i] = block[941 + i];
    bytes::copyRange(block, 941, 1411, 471);
    EXPECT_EQ(block, expected);
}

TEST(CopyRange, OddByteFirstThenWordsAscending) {
    struct Case {
        size_t first, last, destination;
        std::vector<uint8_t> expected;
    };
    const std::vector<Case> cases = {
        // The lone byte goes first, then each word is read whole before it is written.
        {0, 2, 1, {0, 0, 0, 2, 4, 5}},
        {0, 3, 1, {0, 0, 1, 1, 3, 5}},
        {2, 1, 0, {0, 1, 2, 3, 4, 5}},  // last below first: nothing
        {3, 3, 0, {3, 1, 2, 3, 4, 5}},
        {0, 5, 1, {0, 1, 2, 3, 4, 5}},  // would run past the block: nothing
        {4, 6, 0, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block = counting(6);
        bytes::copyRange(block, c.first, c.last, c.destination);
        EXPECT_EQ(block, c.expected) << c.first << ".." << c.last << " to " << c.destination;
    }
}

}  // namespace
