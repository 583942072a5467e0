// A block of conventional memory held by its owner: obtained from the arena (48h) and given back
// (49h) when the owner lets it go, on every way out. A block variable that holds nothing is
// empty, with segment 0.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "dos/Dos.h"

namespace dos {

enum class Fill : uint8_t { Keep, Zero };

class MemoryBlock {
  public:
    MemoryBlock() = default;
    // Takes over a block already obtained from `dos` (0: none).
    MemoryBlock(Dos& dos, uint16_t segment) : dos_(&dos), segment_(segment) {}
    ~MemoryBlock() { reset(); }
    MemoryBlock(MemoryBlock&& other) noexcept
        : dos_(other.dos_), segment_(std::exchange(other.segment_, 0)) {}
    MemoryBlock& operator=(MemoryBlock&& other) noexcept {
        if (this != &other) {
            reset();
            dos_ = other.dos_;
            segment_ = std::exchange(other.segment_, 0);
        }
        return *this;
    }
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;

    // 48h for `paragraphs`; on failure the block is empty and, on kInsufficientMemory, `largest`
    // holds the largest block free.
    static Result<MemoryBlock> allocate(Dos& dos, uint16_t paragraphs,
                                        uint16_t* largest = nullptr) {
        Result<uint16_t> got = dos.allocate(paragraphs, largest);
        return {MemoryBlock(dos, got.ok() ? got.value : uint16_t{0}), got.error};
    }

    // Room for `bytes` bytes, asked for as bytes / 16 + 1 paragraphs. A request beyond what one
    // block can hold is refused with kInsufficientMemory without asking, rather than cut short.
    static Result<MemoryBlock> forBytes(Dos& dos, uint32_t bytes, Fill fill = Fill::Keep) {
        uint32_t paragraphs = bytes / 16 + 1;
        if (paragraphs > 0xFFFF) return {MemoryBlock(), kInsufficientMemory};
        Result<MemoryBlock> block = allocate(dos, static_cast<uint16_t>(paragraphs));
        if (block.ok() && fill == Fill::Zero) {
            std::span<uint8_t> held = block.value.bytes();
            std::fill(held.begin(), held.end(), uint8_t{0});
        }
        return block;
    }

    uint16_t segment() const { return segment_; }
    explicit operator bool() const { return segment_ != 0; }
    // The block's bytes; empty when nothing is held.
    std::span<uint8_t> bytes() const {
        return segment_ != 0 ? dos_->memory(segment_) : std::span<uint8_t>{};
    }

    // Gives the block up without freeing it: the caller now owns the segment.
    uint16_t release() { return std::exchange(segment_, 0); }
    // Frees the block now; the result of 49h (kOk when nothing was held). The block is empty
    // afterwards even when the release failed.
    Error reset() {
        uint16_t segment = std::exchange(segment_, 0);
        return segment != 0 ? dos_->free(segment) : kOk;
    }

  private:
    Dos* dos_ = nullptr;
    uint16_t segment_ = 0;
};

}  // namespace dos
