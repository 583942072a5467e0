/*
 * Keeps a list of blocks that tiles one zeroed buffer from end to end, and turns segment numbers
 * into places in both. Allocating splits the first free block that is large enough, resizing moves
 * the border between a block and the free space behind it, and freeing joins a block with its free
 * neighbours. No two free blocks lie side by side, so one look ahead tells how far a block can
 * grow. Blocks never move.
 */
#include "dos/Arena.h"

#include <algorithm>
#include <new>

namespace dos {
namespace {

// With base 0 the arena can hold 0x10000 paragraphs, which a plain cast would turn into 0.
uint16_t clampWord(uint32_t value) {
    return static_cast<uint16_t>(std::min<uint32_t>(value, 0xFFFF));
}

}  // namespace

Arena::Arena(uint16_t base, uint32_t programParagraphs, uint32_t freeParagraphs) : base_(base) {
    uint32_t room = 0x10000u - base;
    // The free count is cut before the addition, so that a huge one does not wrap the 32-bit sum.
    uint32_t total = std::min<uint32_t>(room, programParagraphs + std::min(freeParagraphs, room));
    if (total == 0) total = 1;
    size_ = size_t{total} * 16;
    bytes_.reset(static_cast<uint8_t*>(std::calloc(size_, 1)));
    if (!bytes_) throw std::bad_alloc();
    // The program's block takes everything, so allocate fails until that block is shrunk or freed.
    blocks_.push_back({0, total, true});
}

size_t Arena::find(uint16_t segment) const {
    if (segment < base_) return blocks_.size();
    uint32_t start = uint32_t{segment} - base_;
    auto it = std::lower_bound(blocks_.begin(), blocks_.end(), start,
                               [](const Block& b, uint32_t s) { return b.start < s; });
    // A segment inside a block, or at the start of a free one, counts as not found.
    if (it == blocks_.end() || it->start != start || !it->used) return blocks_.size();
    return static_cast<size_t>(it - blocks_.begin());
}

// The next block goes first, which keeps `index` valid: 2 paragraphs freed between free blocks of
// 4 and 6 become 8, then 12.
void Arena::mergeFree(size_t index) {
    // Joins the free block at `index` with free neighbours, so free space is never split.
    if (index + 1 < blocks_.size() && !blocks_[index + 1].used) {
        blocks_[index].size += blocks_[index + 1].size;
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(index + 1));
    }
    if (index > 0 && !blocks_[index - 1].used) {
        blocks_[index - 1].size += blocks_[index].size;
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

Result<uint16_t> Arena::allocate(uint16_t paragraphs, uint16_t* largest) {
    // A block needs an address of its own, so a request for none gets one paragraph.
    uint32_t want = std::max<uint32_t>(paragraphs, 1);
    for (size_t i = 0; i < blocks_.size(); ++i) {
        Block& b = blocks_[i];
        if (b.used || b.size < want) continue;
        // Saved now because the insert below may move the vector's storage and leave `b` dangling.
        uint32_t start = b.start;
        if (b.size > want) {
            Block rest{start + want, b.size - want, false};
            b.size = want;
            b.used = true;
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(i + 1), rest);
        } else {
            b.used = true;
        }
        return {static_cast<uint16_t>(base_ + start), kOk};
    }
    if (largest) *largest = clampWord(largestFree());
    return {0, kInsufficientMemory};
}

Error Arena::free(uint16_t segment) {
    size_t i = find(segment);
    if (i == blocks_.size()) return kInvalidBlock;
    blocks_[i].used = false;
    mergeFree(i);
    return kOk;
}

Error Arena::resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest) {
    size_t i = find(segment);
    if (i == blocks_.size()) return kInvalidBlock;
    uint32_t want = std::max<uint32_t>(paragraphs, 1);
    Block& b = blocks_[i];
    bool nextFree = i + 1 < blocks_.size() && !blocks_[i + 1].used;
    // A block of 10 with 6 free behind it has room for 16: asking for 12 leaves 4 free, asking for
    // 20 changes nothing and reports 16.
    uint32_t room = b.size + (nextFree ? blocks_[i + 1].size : 0);
    if (want > room) {
        if (largest) *largest = clampWord(room);
        return kInsufficientMemory;
    }
    if (nextFree) {
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i + 1));
    }
    Block& block = blocks_[i];
    block.size = want;
    if (room > want) {
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(i + 1),
                       Block{block.start + want, room - want, false});
    }
    return kOk;
}

std::span<uint8_t> Arena::memory(uint16_t segment) {
    size_t i = find(segment);
    if (i == blocks_.size()) return {};
    return std::span<uint8_t>(bytes_.get(), size_)
        .subspan(size_t{blocks_[i].start} * 16, size_t{blocks_[i].size} * 16);
}

uint32_t Arena::largestFree() const {
    uint32_t best = 0;
    for (const Block& b : blocks_)
        if (!b.used) best = std::max(best, b.size);
    return best;
}

}  // namespace dos
