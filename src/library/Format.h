// The font library file: a 10-byte header, a directory of 470-byte font entries, then the font
// blocks, each an 11-byte header and the bytes of one source font file. Every field is read and
// written explicitly, little-endian, from byte spans.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/LittleEndian.h"

namespace library {

inline constexpr uint32_t kHeaderSize = 10;
inline constexpr uint32_t kEntrySize = 470;
inline constexpr uint32_t kEntryNameOffset = 1;
inline constexpr uint32_t kNameFieldSize = 21;  // 20 characters and a NUL
inline constexpr uint32_t kSlotsOffset = 22;
inline constexpr uint32_t kSlotSize = 32;
inline constexpr uint32_t kSizeCount = 14;
inline constexpr uint32_t kStyleCount = 8;
inline constexpr uint32_t kOffsetsPerEntry = kSizeCount * kStyleCount;  // 112
inline constexpr uint32_t kBlockHeaderSize = 11;
inline constexpr uint8_t kMaxFonts = 7;  // what the utility ever writes

inline constexpr std::array<uint8_t, kSizeCount> kPointSizes = {8,  9,  10, 12, 14, 16, 18,
                                                                24, 30, 36, 48, 60, 72, 96};
inline constexpr std::array<std::string_view, kSizeCount> kSizeLabels = {
    "8", "9", "10", "12", "14", "16", "18", "24", "30", "36", "48", "60", "72", "96"};

inline constexpr std::string_view kProportionalSignature = "MLC";
inline constexpr std::string_view kMonospacedSignature = "A&C";

// The header as the 10 bytes of the file.
struct LibraryHeader {
    std::array<uint8_t, kHeaderSize> bytes{};
    uint8_t fontCount() const { return bytes[3]; }
    void setFontCount(uint8_t count) { bytes[3] = count; }
    bool hasSignature(std::string_view signature) const {
        return bytes[0] == signature[0] && bytes[1] == signature[1] && bytes[2] == signature[2];
    }
};

// Byte position, within one font entry, of the block offset for size index p and style index s.
inline constexpr uint32_t offsetField(uint32_t sizeIndex, uint32_t styleIndex) {
    return kSlotsOffset + kSlotSize * sizeIndex + 4 * styleIndex;
}

// A view of one 470-byte font entry.
struct FontEntry {
    std::span<uint8_t, kEntrySize> bytes;
    uint32_t blockOffset(uint32_t sizeIndex, uint32_t styleIndex) const {
        return le::getDword(bytes, offsetField(sizeIndex, styleIndex));
    }
    void setBlockOffset(uint32_t sizeIndex, uint32_t styleIndex, uint32_t offset) {
        le::putDword(bytes, offsetField(sizeIndex, styleIndex), offset);
    }
    // A size is present when any of its eight offsets is non-zero.
    bool sizePresent(uint32_t sizeIndex) const {
        for (uint32_t s = 0; s < kStyleCount; ++s)
            if (blockOffset(sizeIndex, s) != 0) return true;
        return false;
    }
    std::span<uint8_t, kNameFieldSize> name() const {
        return bytes.subspan<kEntryNameOffset, kNameFieldSize>();
    }
};

struct BlockHeader {
    uint32_t dataOffset = 0;
    uint8_t printFlag = 0;
    uint16_t reserved = 0;
    uint32_t length = 0;

    static BlockHeader decode(std::span<const uint8_t> b) {
        return {le::getDword(b, 0), b[4], le::getWord(b, 5), le::getDword(b, 7)};
    }
    void encode(std::span<uint8_t> b) const {
        le::putDword(b, 0, dataOffset);
        b[4] = printFlag;
        le::putWord(b, 5, reserved);
        le::putDword(b, 7, length);
    }
};

// StyleIndex = 1 if Bold + 2 if Italic + 4 if Underline; Normal wins over the rest.
inline constexpr uint8_t styleIndex(bool normal, bool bold, bool italic, bool underline) {
    if (normal) return 0;
    return static_cast<uint8_t>((bold ? 1 : 0) + (italic ? 2 : 0) + (underline ? 4 : 0));
}

}  // namespace library
