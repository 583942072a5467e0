// Builds the exact bytes of a well-formed font library from a description, working out every
// offset by the format's rules, and reads fields back from bytes for assertions.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/Format.h"

namespace support {

struct BuiltFont {
    std::string name;  // at most 20 characters
    uint8_t reserved = 0;
    // Bytes after the name's NUL (the tail of a longer former name); the rest is zero.
    std::vector<uint8_t> nameTail;
};

struct BuiltBlock {
    uint16_t font = 1;  // from 1, in directory order
    uint8_t sizeIndex = 0;
    uint8_t styleIndex = 0;
    uint8_t printFlag = 0;
    uint16_t reserved = 0;
    std::vector<uint8_t> data;
};

// A library as the description of what it holds; blocks in file order.
class LibraryBuilder {
  public:
    explicit LibraryBuilder(std::string_view signature = library::kProportionalSignature);

    LibraryBuilder& headerReserved(std::array<uint8_t, 6> bytes);
    // Appends a font to the directory.
    LibraryBuilder& font(std::string_view name, uint8_t reserved = 0,
                         std::vector<uint8_t> nameTail = {});
    // Appends a block after every block so far.
    LibraryBuilder& block(BuiltBlock block);
    // A block of `length` deterministic data bytes (patternData with the block's number as seed).
    LibraryBuilder& block(uint16_t font, uint8_t sizeIndex, uint8_t styleIndex, uint32_t length,
                          uint8_t printFlag = 0, uint16_t reserved = 0);

    // The library once block `index` (from 0, file order) has gone: the later blocks follow on,
    // and a font left without blocks leaves the directory.
    LibraryBuilder withoutBlock(size_t index) const;

    const std::vector<BuiltFont>& fonts() const { return fonts_; }
    const std::vector<BuiltBlock>& blocks() const { return blocks_; }

    // Where the BlockHeader of block `index` (from 0, file order) lies in the built file.
    uint32_t blockPosition(size_t index) const;
    uint32_t size() const;
    std::vector<uint8_t> bytes() const;

  private:
    std::array<uint8_t, 3> signature_{};
    std::array<uint8_t, 6> reserved_{};
    std::vector<BuiltFont> fonts_;
    std::vector<BuiltBlock> blocks_;
};

// The library the list's tests browse: Roman in 8 points (Normal, Bold, Italic, Underline), 9,
// 10, 12 and 96; Swiss in 10 Bold and 10 Italic Underline; Script in 14 Bold Italic. Eleven
// blocks, in that order.
LibraryBuilder threeFontSample();

// `length` bytes that differ from block to block and from position to position.
std::vector<uint8_t> patternData(uint32_t length, uint32_t seed);

// ---- reading fields back ----
uint8_t fontCountOf(std::span<const uint8_t> file);
// The block offset stored for font `font` (from 1), size index and style index.
uint32_t entryOffsetOf(std::span<const uint8_t> file, uint16_t font, uint8_t sizeIndex,
                       uint8_t styleIndex);
// The name of font `font` (from 1), up to its NUL.
std::string fontNameOf(std::span<const uint8_t> file, uint16_t font);
library::BlockHeader blockHeaderAt(std::span<const uint8_t> file, uint32_t position);

}  // namespace support
