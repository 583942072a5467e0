// Taking one block out of a library loaded for a rewrite, with its offset fix-ups.
#include "library/Remove.h"

#include <algorithm>

#include "library/Directory.h"
#include "library/Rewrite.h"
#include "shell/Shell.h"

namespace library {

bool removeBlock(Library& library, uint16_t font, uint32_t dataOffset, uint32_t length,
                 bool keepEntry) {
    LibraryState& s = library.state;
    const uint8_t fonts = s.header.fontCount();
    if (font < 1 || font > fonts || dataOffset < kBlockHeaderSize || s.directory == 0 ||
        s.recordTable == 0)
        return false;
    const uint32_t at = dataOffset - kBlockHeaderSize;

    // Both the offset and the row are found before anything changes.
    FontEntry entry = fontEntry(library, font);
    uint32_t sizeIndex = kSizeCount, styleIndex = 0;
    for (uint32_t p = 0; p < kSizeCount && sizeIndex == kSizeCount; ++p)
        for (uint32_t st = 0; st < kStyleCount; ++st)
            if (entry.blockOffset(p, st) == at) {
                sizeIndex = p;
                styleIndex = st;
                break;
            }
    if (sizeIndex == kSizeCount) return false;
    const uint16_t rows = recordRows(library);
    uint16_t removed = 0;
    for (uint16_t r = 1; r <= rows && removed == 0; ++r)
        if (le::getDword(recordRow(library, r), 0) == dataOffset) removed = r;
    if (removed == 0 || le::getDword(recordRow(library, removed), 7) != length) return false;

    entry.setBlockOffset(sizeIndex, styleIndex, 0);
    le::putDword(recordRow(library, removed), 0, 0);
    --s.blockCount;

    uint32_t entryShrink = 0;
    bool empty = true;
    for (uint32_t p = 0; p < kSizeCount && empty; ++p)
        empty = !entry.sizePresent(p);
    if (empty && !keepEntry) {
        std::span<uint8_t> directory = library.dos().memory(s.directory);
        const size_t start = size_t{kEntrySize} * (font - 1u);
        const size_t end = size_t{kEntrySize} * fonts;  // one past the directory's last byte
        // The later entries move one place up; the place they leave is an empty spare entry.
        shell::copyRange(directory, start + kEntrySize, end - 1, start);
        std::fill(directory.begin() + static_cast<std::ptrdiff_t>(end - kEntrySize),
                  directory.begin() + static_cast<std::ptrdiff_t>(end), uint8_t{0});
        s.header.setFontCount(static_cast<uint8_t>(fonts - 1));
        entryShrink = kEntrySize;
    }

    // Every block beyond the removed one moves nearer by its 11 + length bytes; every block
    // moves nearer by the entry that went.
    const uint32_t gap = kBlockHeaderSize + length;
    for (uint16_t f = 1; f <= s.header.fontCount(); ++f) {
        FontEntry e = fontEntry(library, f);
        for (uint32_t p = 0; p < kSizeCount; ++p)
            for (uint32_t st = 0; st < kStyleCount; ++st)
                if (uint32_t x = e.blockOffset(p, st); x != 0)
                    e.setBlockOffset(p, st, x - entryShrink - (x > at ? gap : 0));
    }
    for (uint16_t r = 1; r <= rows; ++r) {
        std::span<uint8_t, kBlockHeaderSize> row = recordRow(library, r);
        if (uint32_t x = le::getDword(row, 0); x != 0)
            le::putDword(row, 0, x - entryShrink - (x > dataOffset ? gap : 0));
    }
    return true;
}

}  // namespace library
