// Browsing a library: the header and directory in memory, the damaged check, the sizes of a font
// and the block of a font, size and style.
#include "library/Directory.h"

#include <algorithm>
#include <cstdlib>

#include "library/FileIo.h"

namespace library {

namespace {

// Every offset that a readable directory can hold.
constexpr size_t kMaxOffsets = size_t{kMaxReadableFonts} * kOffsetsPerEntry;

}  // namespace

Soundness checkLibrary(Library& library, dos::Handle handle) {
    dos::Dos& d = library.dos();
    dos::Result<uint32_t> end = d.seek(handle, 0, dos::SeekFrom::End);
    if (!end.ok()) return Soundness::ReadFailed;
    const uint32_t size = end.value;
    // Too short to hold a signature: no fonts, nothing to break.
    if (size < kHeaderSize) return Soundness::Sound;

    std::array<uint8_t, kHeaderSize> header{};
    if (!seekTo(d, handle, 0) || readFully(d, handle, header) != ReadStatus::Full)
        return Soundness::ReadFailed;
    const uint8_t fonts = header[3];
    if (fonts > kMaxReadableFonts) return Soundness::Damaged;
    const uint32_t directoryEnd = kHeaderSize + kEntrySize * fonts;
    if (directoryEnd > size) return Soundness::Damaged;

    std::array<uint8_t, kMaxReadableFonts * kEntrySize> directory{};
    std::span<uint8_t> entries(directory.data(), size_t{kEntrySize} * fonts);
    if (readFully(d, handle, entries) != ReadStatus::Full) return Soundness::ReadFailed;

    std::array<uint32_t, kMaxOffsets> offsets{};
    size_t count = 0;
    for (size_t f = 0; f < fonts; ++f) {
        FontEntry entry{entries.subspan(f * kEntrySize).first<kEntrySize>()};
        std::span<const uint8_t> name = entry.name();
        if (std::find(name.begin(), name.end(), uint8_t{0}) == name.end())
            return Soundness::Damaged;
        size_t held = 0;
        for (uint32_t p = 0; p < kSizeCount; ++p)
            for (uint32_t s = 0; s < kStyleCount; ++s)
                if (uint32_t x = entry.blockOffset(p, s); x != 0) {
                    offsets[count++] = x;
                    ++held;
                }
        if (held == 0) return Soundness::Damaged;  // a font without a block
    }
    std::sort(offsets.begin(), offsets.begin() + static_cast<std::ptrdiff_t>(count));

    // The blocks, walked from the directory's end, must meet the sorted offsets one for one: an
    // offset that is no block's position, two offsets of one block and a block that no offset
    // names all break the match.
    uint32_t position = directoryEnd;
    size_t next = 0;
    std::array<uint8_t, kBlockHeaderSize> bytes{};
    while (position < size) {
        if (next == count || offsets[next] != position) return Soundness::Damaged;
        if (kBlockHeaderSize > size - position) return Soundness::Damaged;  // header cut short
        if (!seekTo(d, handle, position) || readFully(d, handle, bytes) != ReadStatus::Full)
            return Soundness::ReadFailed;
        BlockHeader block = BlockHeader::decode(bytes);
        const uint32_t data = position + kBlockHeaderSize;
        if (block.dataOffset != data) return Soundness::Damaged;
        if (block.length > size - data) return Soundness::Damaged;
        position = data + block.length;
        ++next;
    }
    return next == count ? Soundness::Sound : Soundness::Damaged;
}

bool isDamaged(Library& library, dos::Handle handle) {
    return checkLibrary(library, handle) != Soundness::Sound;
}

DirectoryStatus readDirectory(Library& library, dos::Handle handle) {
    LibraryState& s = library.state;
    dos::Dos& d = library.dos();
    releaseDirectory(library);

    // A short header (an empty or truncated file) is no header: no signature, no fonts.
    s.header = LibraryHeader{};
    if (readFully(d, handle, s.header.bytes) != ReadStatus::Full) s.header = LibraryHeader{};
    if (s.header.fontCount() == 0) {
        shell::showNoFontsBox(library.shell);
        return DirectoryStatus::NoFonts;
    }
    // A file that cannot be read to the end of its headers cannot be shown either.
    if (checkLibrary(library, handle) != Soundness::Sound) return DirectoryStatus::Damaged;

    const uint32_t bytes = kEntrySize * s.header.fontCount();
    uint16_t block = obtainBlock(library, bytes, false);
    if (block == 0) return DirectoryStatus::NoMemory;
    std::span<uint8_t> copy = d.memory(block).first(bytes);
    if (!seekTo(d, handle, kHeaderSize) || readFully(d, handle, copy) != ReadStatus::Full) {
        releaseBlock(library, block);
        return DirectoryStatus::Damaged;
    }
    s.directory = block;
    return DirectoryStatus::Loaded;
}

FontEntry fontEntry(Library& library, uint16_t font) {
    std::span<uint8_t> held = library.state.directory == 0
                                  ? std::span<uint8_t>{}
                                  : library.dos().memory(library.state.directory);
    const size_t at = size_t{kEntrySize} * (font - size_t{1});
    // A font beyond the entries held is a fault of the caller, never of the file.
    if (font == 0 || at > held.size() || kEntrySize > held.size() - at) std::abort();
    return FontEntry{held.subspan(at).first<kEntrySize>()};
}

SizeList listSizes(Library& library, uint16_t font) {
    SizeList list;
    FontEntry entry = fontEntry(library, font);
    for (uint8_t p = 0; p < kSizeCount; ++p)
        if (entry.sizePresent(p)) list.sizeIndexes[list.sizeCount++] = p;
    list.fontZoneRows = library.state.header.fontCount();
    list.sizeZoneRows = static_cast<uint8_t>((list.sizeCount + 1) / 2);
    list.sizeZoneLastRowItems = list.sizeCount % 2 == 1 ? 1 : 2;
    return list;
}

uint8_t findSizeSlot(const FontEntry& entry, uint8_t k) {
    uint8_t seen = 0;
    for (uint8_t p = 0; p < kSizeCount; ++p)
        if (entry.sizePresent(p) && ++seen == k) return p;
    return kSizeCount;
}

BlockLocation findBlock(Library& library, dos::Handle handle, uint16_t font, uint8_t size,
                        uint8_t styleBits) {
    FontEntry entry = fontEntry(library, font);
    const uint8_t sizeIndex = findSizeSlot(entry, size);
    if (sizeIndex >= kSizeCount) return {};
    const uint32_t wanted = (styleBits >> 1) & (kStyleCount - 1);
    uint32_t offset = 0;
    for (uint32_t step = 0; step < kStyleCount && offset == 0; ++step)
        offset = entry.blockOffset(sizeIndex, (wanted + step) % kStyleCount);
    if (offset == 0) return {};

    std::array<uint8_t, kBlockHeaderSize> bytes{};
    dos::Dos& d = library.dos();
    if (!seekTo(d, handle, offset) || readFully(d, handle, bytes) != ReadStatus::Full) return {};
    return {offset + kBlockHeaderSize, BlockHeader::decode(bytes).length};
}

void releaseDirectory(Library& library) {
    releaseBlock(library, library.state.directory);
}

}  // namespace library
