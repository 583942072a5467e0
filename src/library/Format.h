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

// A block's printFlag: the answer to "Print Font?" as the Add a Font form numbers its items.
enum PrintFlag : uint8_t { kPrintUnanswered = 0, kPrintYes = 7, kPrintNo = 8 };

// The header as the 10 bytes of the file: the signature, fontCount, six reserved bytes.
struct LibraryHeader {
    static constexpr size_t kFontCountField = 3;
    std::array<uint8_t, kHeaderSize> bytes{};
    uint8_t fontCount() const { return bytes[kFontCountField]; }
    void setFontCount(uint8_t count) { bytes[kFontCountField] = count; }
    // The three signature bytes compared as bytes, so a character past 0x7F matches too.
    bool hasSignature(std::string_view signature) const {
        if (signature.size() != 3) return false;
        for (size_t i = 0; i < 3; ++i)
            if (bytes[i] != static_cast<uint8_t>(signature[i])) return false;
        return true;
    }
};

// Byte position, within one font entry, of the block offset for size index p and style index s.
inline constexpr uint32_t offsetField(uint32_t sizeIndex, uint32_t styleIndex) {
    return kSlotsOffset + kSlotSize * sizeIndex + 4 * styleIndex;
}

// One of a font entry's 112 block offsets, read and written in place.
struct BlockOffset {
    std::span<uint8_t, 4> field;
    uint8_t sizeIndex = 0;
    uint8_t styleIndex = 0;
    uint32_t get() const { return le::getDword(field, 0); }
    void set(uint32_t offset) const { le::putDword(field, 0, offset); }
};

// The 112 block offsets of one font entry as one range.
class BlockOffsets {
  public:
    explicit BlockOffsets(std::span<uint8_t, kEntrySize> entry) : entry_(entry) {}

    class Iterator {
      public:
        Iterator(std::span<uint8_t, kEntrySize> entry, uint32_t index)
            : entry_(entry), index_(index) {}
        BlockOffset operator*() const {
            const auto sizeIndex = static_cast<uint8_t>(index_ / kStyleCount);
            const auto styleIndex = static_cast<uint8_t>(index_ % kStyleCount);
            return {entry_.subspan(offsetField(sizeIndex, styleIndex)).first<4>(), sizeIndex,
                    styleIndex};
        }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return index_ != other.index_; }

      private:
        std::span<uint8_t, kEntrySize> entry_;
        uint32_t index_;
    };
    Iterator begin() const { return {entry_, 0}; }
    Iterator end() const { return {entry_, kOffsetsPerEntry}; }

  private:
    std::span<uint8_t, kEntrySize> entry_;
};

// A view of one 470-byte font entry.
struct FontEntry {
    std::span<uint8_t, kEntrySize> bytes;
    uint32_t blockOffset(uint32_t sizeIndex, uint32_t styleIndex) const {
        return le::getDword(bytes, offsetField(sizeIndex, styleIndex));
    }
    void setBlockOffset(uint32_t sizeIndex, uint32_t styleIndex, uint32_t offset) {
        le::putDword(bytes, offsetField(sizeIndex, styleIndex), offset);
    }
    // All 112 block offsets, size by size and within a size style by style.
    BlockOffsets offsets() const { return BlockOffsets{bytes}; }
    // The number of its offsets that name a block.
    uint32_t heldBlocks() const {
        uint32_t held = 0;
        for (BlockOffset offset : offsets())
            if (offset.get() != 0) ++held;
        return held;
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
    static constexpr size_t kDataOffsetField = 0;
    static constexpr size_t kPrintFlagField = 4;
    static constexpr size_t kReservedField = 5;
    static constexpr size_t kLengthField = 7;

    uint32_t dataOffset = 0;
    uint8_t printFlag = kPrintUnanswered;
    uint16_t reserved = 0;
    uint32_t length = 0;

    static BlockHeader decode(std::span<const uint8_t> b) {
        return {le::getDword(b, kDataOffsetField), b[kPrintFlagField],
                le::getWord(b, kReservedField), le::getDword(b, kLengthField)};
    }
    void encode(std::span<uint8_t> b) const {
        le::putDword(b, kDataOffsetField, dataOffset);
        b[kPrintFlagField] = printFlag;
        le::putWord(b, kReservedField, reserved);
        le::putDword(b, kLengthField, length);
    }
};

// StyleIndex = 1 if Bold + 2 if Italic + 4 if Underline; Normal wins over the rest.
inline constexpr uint8_t styleIndex(bool normal, bool bold, bool italic, bool underline) {
    if (normal) return 0;
    return static_cast<uint8_t>((bold ? 1 : 0) + (italic ? 2 : 0) + (underline ? 4 : 0));
}

}  // namespace library
