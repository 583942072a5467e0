// The conventional-memory arena: blocks of 16-byte paragraphs addressed by segment, handed out
// first fit the way DOS hands them out. The bookkeeping lives outside the arena's bytes, so a
// block costs exactly its own paragraphs.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "dos/Dos.h"

namespace dos {

class Arena {
  public:
    // The program block starts at `base` and holds all `programParagraphs + freeParagraphs`
    // paragraphs; the total is cut so that every segment fits in 16 bits.
    Arena(uint16_t base, uint32_t programParagraphs, uint32_t freeParagraphs);

    Result<uint16_t> allocate(uint16_t paragraphs, uint16_t* largest);
    Error free(uint16_t segment);
    Error resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest);
    std::span<uint8_t> memory(uint16_t segment);
    uint32_t largestFree() const;
    uint16_t base() const { return base_; }

  private:
    struct Block {
        uint32_t start;  // paragraphs from the arena's base
        uint32_t size;   // paragraphs
        bool used;
    };
    // Index of the used block that starts at `segment`, or blocks_.size().
    size_t find(uint16_t segment) const;
    void mergeFree(size_t index);

    // calloc's: memory the system gives zeroed is not written again, so pages a run never uses
    // cost nothing.
    struct FreeBytes {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };

    uint16_t base_;
    std::unique_ptr<uint8_t, FreeBytes> bytes_;
    size_t size_ = 0;
    std::vector<Block> blocks_;  // in address order, covering the arena without gaps
};

}  // namespace dos
