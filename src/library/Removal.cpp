// Taking one block out of a library loaded for a rewrite, with its offset fix-ups; the rewrites of
// Remove A Font and Remove All Fonts.
#include "library/Removal.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/CopyRange.h"
#include "dos/OpenFile.h"
#include "library/Directory.h"
#include "library/FileIo.h"
#include "library/Rewrite.h"

namespace library {

Result<> removeBlock(Library& library, uint16_t font, uint32_t dataOffset, uint32_t length,
                     bool keepEntry) {
    LibraryState& s = library.state;
    const uint8_t fonts = s.header.fontCount();
    if (font < 1 || font > fonts || dataOffset < kBlockHeaderSize || !s.directory || !s.recordTable)
        return failure(Status::Failed);
    const uint32_t at = dataOffset - kBlockHeaderSize;

    // Both the offset and the row are found before anything changes.
    FontEntry entry = s.directory.entry(font);
    std::optional<BlockOffset> named;
    for (BlockOffset offset : entry.offsets())
        if (!named && offset.get() == at) named = offset;
    if (!named) return failure(Status::Failed);
    const uint16_t rows = s.recordTable.rows();
    uint16_t removed = 0;
    for (uint16_t r = 1; r <= rows && removed == 0; ++r)
        if (s.recordTable.row(r).dataOffset == dataOffset) removed = r;
    if (removed == 0 || s.recordTable.row(removed).length != length) return failure(Status::Failed);

    named->set(0);
    BlockHeader row = s.recordTable.row(removed);
    row.dataOffset = 0;  // taken out: the rewrite passes over its data
    s.recordTable.setRow(removed, row);
    --s.blockCount;

    uint32_t entryShrink = 0;
    if (entry.heldBlocks() == 0 && !keepEntry) {
        std::span<uint8_t> directory = s.directory.bytes();
        const size_t start = size_t{kEntrySize} * (font - 1u);
        const size_t end = size_t{kEntrySize} * fonts;  // one past the directory's last byte
        // The later entries move one place up; the place they leave is an empty spare entry.
        bytes::copyRange(directory, start + kEntrySize, end - 1, start);
        std::fill(directory.begin() + static_cast<std::ptrdiff_t>(end - kEntrySize),
                  directory.begin() + static_cast<std::ptrdiff_t>(end), uint8_t{0});
        s.header.setFontCount(static_cast<uint8_t>(fonts - 1));
        entryShrink = kEntrySize;
    }

    // Every block beyond the removed one moves nearer by its 11 + length bytes; every block
    // moves nearer by the entry that went.
    const uint32_t gap = kBlockHeaderSize + length;
    moveBlocks(s, s.header.fontCount(),
               [=](uint32_t x) { return x - entryShrink - (x > at ? gap : 0); });
    return {};
}

Result<> removeChosen(Library& library, const ChosenBlock& chosen, const RewriteHooks& hooks) {
    return removeChosen(library, std::span(&chosen, 1), hooks);
}

Result<> removeChosen(Library& library, std::span<const ChosenBlock> chosen,
                      const RewriteHooks& hooks) {
    Result<> result = loadForRewrite(library, hooks);
    if (result.ok()) {
        // The blocks are the ones the list showed only in the library the list read.
        bool asListed = true;
        for (const ChosenBlock& c : chosen)
            asListed = asListed && (!c.listed || *c.listed == library.state.loaded);
        // From the last in the file to the first, so that no removal moves a block still to go;
        // a font whose last block goes leaves the directory only with that last removal.
        std::vector<ChosenBlock> order(chosen.begin(), chosen.end());
        std::sort(order.begin(), order.end(), [](const ChosenBlock& a, const ChosenBlock& b) {
            return a.dataOffset > b.dataOffset;
        });
        bool removed = asListed && !order.empty();
        for (const ChosenBlock& c : order)
            removed = removed && removeBlock(library, c.font, c.dataOffset, c.length).ok();
        if (removed) {
            result = writeLibraryFile(library);
        } else {
            // The library is no longer the one the list showed, or holds no such blocks.
            library.dos().remove(scratchFileName(library.state));
            result = asListed ? failure(Status::Failed) : failure(Status::Failed, Cause::Changed);
        }
    }
    releaseRewriteState(library);
    return result;
}

Result<> cutToHeader(Library& library, const HeaderTest& accept) {
    LibraryState& s = library.state;
    dos::Dos& d = library.dos();
    dos::Result<dos::OpenFile> opened = dos::OpenFile::take(
        d, openOrCreate(library, pathText(s.libraryPath), dos::Access::ReadWrite, Report::Silent));
    if (!opened.ok()) return openFailure(library, opened.error);
    dos::Result<dos::FileStamp> stamp = d.stamp(opened.value.handle());
    s.loaded = stamp.value;
    // Only the header is read, so a damaged library can still be emptied.
    s.header = LibraryHeader{};
    dos::Result<size_t> read = readUpTo(d, opened.value.handle(), s.header.bytes);
    if (read.value < kHeaderSize) s.header = LibraryHeader{};
    const dos::Error closed = opened.value.close();
    if (!read.ok()) return failure(Status::NotRead, read.error);
    if (!stamp.ok()) return failure(Status::NotRead, stamp.error);
    if (closed != dos::kOk) return failure(Status::NotRead, closed);
    if (accept && !accept(s.header)) return failure(Status::Failed);
    s.header.setFontCount(0);
    return replaceLibrary(library, [&library](dos::Handle out) {
        const dos::Error e = writeWhole(library.dos(), out, library.state.header.bytes);
        return e == dos::kOk ? Result<>{} : failure(Status::Failed, e);
    });
}

}  // namespace library
