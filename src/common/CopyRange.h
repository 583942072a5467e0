// The one byte mover of a block of memory: the directory closes up over a font that goes with
// it. Header-only; every layer may use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace bytes {

// Copies bytes first..last (inclusive) of `block` to `destination` and on: an odd byte first,
// then words, ascending, so a destination below the source may overlap it. A range that does
// not lie wholly within the block copies nothing.
inline void copyRange(std::span<uint8_t> block, size_t first, size_t last, size_t destination) {
    if (last < first || last >= block.size()) return;
    size_t count = last - first + 1;
    if (destination > block.size() || count > block.size() - destination) return;
    size_t from = first;
    size_t to = destination;
    if (count % 2 != 0) {
        block[to++] = block[from++];
    }
    // Word by word, ascending: each word is read whole before it is written, so a destination
    // below the source may overlap it.
    for (size_t i = 0; i < count / 2; ++i, from += 2, to += 2) {
        uint8_t low = block[from];
        uint8_t high = block[from + 1];
        block[to] = low;
        block[to + 1] = high;
    }
}

}  // namespace bytes
