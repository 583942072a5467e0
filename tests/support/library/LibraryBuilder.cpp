/*
 * Assembles a font library's bytes from lists of fonts and blocks, and reads single fields back
 * out of such bytes. The builder stores no offsets: blockPosition works them out from the number
 * of fonts and the sizes of the earlier blocks, so adding or removing entries needs no patching.
 * The checks made as entries are added are what bytes relies on when it fills fixed fields.
 */
#include "library/LibraryBuilder.h"

#include <algorithm>
#include <stdexcept>

namespace support {

using library::kBlockHeaderSize;
using library::kEntrySize;
using library::kHeaderSize;

namespace {
std::ptrdiff_t at(size_t position) {
    return static_cast<std::ptrdiff_t>(position);
}
}  // namespace

LibraryBuilder::LibraryBuilder(std::string_view signature) {
    if (signature.size() != 3) throw std::invalid_argument("a signature has 3 bytes");
    std::copy(signature.begin(), signature.end(), signature_.begin());
}

LibraryBuilder& LibraryBuilder::headerReserved(std::array<uint8_t, 6> bytes) {
    reserved_ = bytes;
    return *this;
}

LibraryBuilder& LibraryBuilder::font(std::string_view name, uint8_t reserved,
                                     std::vector<uint8_t> nameTail) {
    // The name, its NUL and the tail share one fixed field, so a longer name leaves less room for
    // the tail.
    if (name.size() + 1 + nameTail.size() > library::kNameFieldSize)
        throw std::invalid_argument("a font name field holds 20 characters and a NUL");
    fonts_.push_back({std::string(name), reserved, std::move(nameTail)});
    return *this;
}

LibraryBuilder& LibraryBuilder::block(BuiltBlock block) {
    if (block.font < 1 || block.font > fonts_.size())
        throw std::invalid_argument("a block names a font of the directory");
    if (block.sizeIndex >= library::kSizeCount || block.styleIndex >= library::kStyleCount)
        throw std::invalid_argument("size index 0..13, style index 0..7");
    // The directory has one offset slot per font, size and style, so a second block there would
    // overwrite the first one's offset in bytes.
    for (const BuiltBlock& b : blocks_)
        if (b.font == block.font && b.sizeIndex == block.sizeIndex &&
            b.styleIndex == block.styleIndex)
            throw std::invalid_argument("one block per font, size and style");
    blocks_.push_back(std::move(block));
    return *this;
}

LibraryBuilder& LibraryBuilder::block(uint16_t font, uint8_t sizeIndex, uint8_t styleIndex,
                                      uint32_t length, uint8_t printFlag, uint16_t reserved) {
    // Taken before the append, so the first block gets seed 1, the second 2.
    auto seed = static_cast<uint32_t>(blocks_.size() + 1);
    return block(
        BuiltBlock{font, sizeIndex, styleIndex, printFlag, reserved, patternData(length, seed)});
}

LibraryBuilder LibraryBuilder::withoutBlock(size_t index) const {
    if (index >= blocks_.size()) throw std::out_of_range("no such block");
    const uint16_t emptied = blocks_[index].font;
    bool keepsFont = false;
    for (size_t i = 0; i < blocks_.size(); ++i)
        keepsFont = keepsFont || (i != index && blocks_[i].font == emptied);
    LibraryBuilder after(*this);
    after.blocks_.erase(after.blocks_.begin() + at(index));
    if (!keepsFont) {
        after.fonts_.erase(after.fonts_.begin() + at(emptied - 1u));
        // Later fonts move down one place: when font 2 of 3 goes, blocks of font 3 now name font
        // 2.
        for (BuiltBlock& b : after.blocks_)
            if (b.font > emptied) --b.font;
    }
    return after;
}

// An index equal to the number of blocks gives the end of the file, which size relies on; a larger
// one is not allowed.
uint32_t LibraryBuilder::blockPosition(size_t index) const {
    auto position = static_cast<uint32_t>(kHeaderSize + kEntrySize * fonts_.size());
    for (size_t i = 0; i < index; ++i)
        position += kBlockHeaderSize + static_cast<uint32_t>(blocks_[i].data.size());
    return position;
}

uint32_t LibraryBuilder::size() const {
    return blockPosition(blocks_.size());
}

std::vector<uint8_t> LibraryBuilder::bytes() const {
    // The zero fill supplies the NUL after each name, the unused rest of its field and the offsets
    // of absent blocks.
    std::vector<uint8_t> file(size(), 0);
    std::copy(signature_.begin(), signature_.end(), file.begin());
    file[3] = static_cast<uint8_t>(fonts_.size());
    std::copy(reserved_.begin(), reserved_.end(), file.begin() + 4);

    for (size_t f = 0; f < fonts_.size(); ++f) {
        size_t entry = kHeaderSize + kEntrySize * f;
        file[entry] = fonts_[f].reserved;
        size_t name = entry + library::kEntryNameOffset;
        std::copy(fonts_[f].name.begin(), fonts_[f].name.end(), file.begin() + at(name));
        std::copy(fonts_[f].nameTail.begin(), fonts_[f].nameTail.end(),
                  file.begin() + at(name + fonts_[f].name.size() + 1));
    }
    std::span<uint8_t> all(file);
    for (size_t i = 0; i < blocks_.size(); ++i) {
        const BuiltBlock& b = blocks_[i];
        uint32_t position = blockPosition(i);
        size_t entry = kHeaderSize + kEntrySize * (b.font - 1u);
        le::putDword(all, entry + library::offsetField(b.sizeIndex, b.styleIndex), position);
        // The directory points at the block header, while the header's own first value points past
        // it, at the data.
        library::BlockHeader header{position + kBlockHeaderSize, b.printFlag, b.reserved,
                                    static_cast<uint32_t>(b.data.size())};
        header.encode(all.subspan(position, kBlockHeaderSize));
        std::copy(b.data.begin(), b.data.end(), file.begin() + at(position + kBlockHeaderSize));
    }
    return file;
}

LibraryBuilder threeFontSample() {
    LibraryBuilder b;
    b.font("Roman").font("Swiss").font("Script");
    b.block(1, 0, 0, 30).block(1, 0, 1, 31).block(1, 0, 2, 32).block(1, 0, 4, 33);
    b.block(1, 1, 0, 34).block(1, 2, 0, 35).block(1, 3, 0, 36).block(1, 13, 0, 37);
    b.block(2, 2, 1, 40).block(2, 2, 6, 41);
    b.block(3, 4, 3, 50);
    return b;
}

std::vector<uint8_t> patternData(uint32_t length, uint32_t seed) {
    std::vector<uint8_t> data(length);
    // The multiplier is odd and the arithmetic wraps at 32 bits, so distinct seeds give distinct
    // starting values.
    uint32_t x = seed * 2654435761u + 1;
    for (uint32_t i = 0; i < length; ++i) {
        x = x * 1103515245u + 12345u;
        // The low bits of such a generator repeat quickly, so bits 16 to 23 are used; seed 0 gives
        // x = 1103527590 and a first byte of 198.
        data[i] = static_cast<uint8_t>(x >> 16);
    }
    return data;
}

uint8_t fontCountOf(std::span<const uint8_t> file) {
    // Too short a file counts as having no fonts, where the other readers throw.
    return file.size() < 4 ? 0 : file[3];
}

uint32_t entryOffsetOf(std::span<const uint8_t> file, uint16_t font, uint8_t sizeIndex,
                       uint8_t styleIndex) {
    size_t at =
        kHeaderSize + kEntrySize * (font - 1u) + library::offsetField(sizeIndex, styleIndex);
    // For font 0 the unsigned subtraction above wraps, so font is tested before the offset is
    // used.
    if (font < 1 || at + 4 > file.size()) throw std::out_of_range("no such entry in the file");
    return le::getDword(file, at);
}

std::string fontNameOf(std::span<const uint8_t> file, uint16_t font) {
    size_t at = kHeaderSize + kEntrySize * (font - 1u) + library::kEntryNameOffset;
    if (font < 1 || at + library::kNameFieldSize > file.size())
        throw std::out_of_range("no such entry in the file");
    std::string name;
    // A name without a NUL ends with its field.
    for (size_t i = at; i < at + library::kNameFieldSize && file[i] != 0; ++i)
        name += static_cast<char>(file[i]);
    return name;
}

library::BlockHeader blockHeaderAt(std::span<const uint8_t> file, uint32_t position) {
    // The first test keeps the subtraction from wrapping.
    if (position > file.size() || kBlockHeaderSize > file.size() - position)
        throw std::out_of_range("no block header there");
    return library::BlockHeader::decode(file.subspan(position, kBlockHeaderSize));
}

}  // namespace support
