// The library in memory: the DirectoryCopy (the font entries) and the RecordTable (one row per
// block, a copy of its BlockHeader), each in a block of memory that it holds. A row or entry
// beyond what a block has room for is a fault of the caller, never of the file.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>

#include "dos/MemoryBlock.h"
#include "library/Format.h"

namespace library {

namespace detail {
// The `size` bytes of item `index` (from 1) of `held`; the program ends on an item out of range.
inline std::span<uint8_t> item(std::span<uint8_t> held, size_t index, size_t size) {
    const size_t at = size * (index - size_t{1});
    if (index == 0 || at > held.size() || size > held.size() - at) std::abort();
    return held.subspan(at, size);
}
}  // namespace detail

// FontEntry records in directory order: for browsing exactly fontCount of them, for a rewrite
// one more, all zero, ready for a new font.
class DirectoryCopy {
  public:
    DirectoryCopy() = default;
    explicit DirectoryCopy(dos::MemoryBlock block) : block_(std::move(block)) {}

    explicit operator bool() const { return static_cast<bool>(block_); }
    uint16_t segment() const { return block_.segment(); }
    std::span<uint8_t> bytes() const { return block_.bytes(); }
    // Entry `font`, counted from 1.
    FontEntry entry(uint16_t font) const {
        return FontEntry{detail::item(bytes(), font, kEntrySize).first<kEntrySize>()};
    }
    void release() { block_.reset(); }

  private:
    dos::MemoryBlock block_;
};

// One row per FontBlock in file order, and one spare row of zeros for a block to come.
class RecordTable {
  public:
    RecordTable() = default;
    explicit RecordTable(dos::MemoryBlock block) : block_(std::move(block)) {}

    explicit operator bool() const { return static_cast<bool>(block_); }
    uint16_t segment() const { return block_.segment(); }
    // The rows there is room for; 0 when no table is held.
    uint16_t rows() const {
        const size_t rows = block_.bytes().size() / kBlockHeaderSize;
        return static_cast<uint16_t>(rows < 0xFFFF ? rows : 0xFFFF);
    }
    // Row `row`, counted from 1, as its 11 bytes.
    std::span<uint8_t, kBlockHeaderSize> rowBytes(uint16_t row) const {
        return detail::item(block_.bytes(), row, kBlockHeaderSize).first<kBlockHeaderSize>();
    }
    BlockHeader row(uint16_t row) const { return BlockHeader::decode(rowBytes(row)); }
    void setRow(uint16_t row, const BlockHeader& header) const { header.encode(rowBytes(row)); }
    void release() { block_.reset(); }

  private:
    dos::MemoryBlock block_;
};

}  // namespace library
