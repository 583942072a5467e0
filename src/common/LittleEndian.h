// The byte order of every field the program reads or writes in a byte block (library files,
// the disk transfer area, pointer zone tables, the file list's state block): little-endian,
// as the PC lays out its words and double words. Header-only; every layer may use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace le {

inline uint16_t getWord(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}
inline uint32_t getDword(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint32_t>(getWord(bytes, at)) |
           (static_cast<uint32_t>(getWord(bytes, at + 2)) << 16);
}
inline void putWord(std::span<uint8_t> bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
inline void putDword(std::span<uint8_t> bytes, size_t at, uint32_t value) {
    putWord(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
    putWord(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace le
