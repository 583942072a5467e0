// Add A Font's writer. Everything that can fail on its own (the source's size, memory, the
// source's bytes appended to the scratch file) happens before the loaded state is changed, so a
// failure there leaves the state as loaded; only the rewrite itself can fail after the change.
#include "library/Store.h"

#include <algorithm>
#include <optional>

#include "library/Directory.h"
#include "library/Remove.h"
#include "library/Rewrite.h"
#include "shell/Messages.h"

namespace library {

namespace {

// Ends a failed store before the rewrite: the library was never opened for writing; the scratch
// file is gone, so the state is of no further use.
StoreStatus fail(Library& library, shell::Message message) {
    library.dos().remove(scratchFileName(library.state));
    library.shell.state.statusCode = message;
    shell::showMessage(library.shell, message);
    releaseRewriteState(library);
    return StoreStatus::Failed;
}

// Appends the source's `length` bytes, from its start, to the end of the scratch file, after the
// data of the old blocks.
CopyStatus appendSource(Library& library, dos::Handle source, uint32_t length) {
    dos::Dos& d = library.dos();
    if (!d.seek(source, 0, dos::SeekFrom::Start).ok()) return CopyStatus::Failed;
    dos::Result<dos::Handle> scratch = openOrCreate(library, scratchFileName(library.state),
                                                    dos::Access::ReadWrite, Report::Recording);
    if (!scratch.ok()) return CopyStatus::Failed;
    CopyStatus status = d.seek(scratch.value, 0, dos::SeekFrom::End).ok()
                            ? copyBlock(library, length, source, scratch.value)
                            : CopyStatus::Failed;
    if (d.close(scratch.value) != dos::kOk) status = CopyStatus::Failed;
    return status;
}

// Adds `delta` to every non-zero block offset of entries 1..fonts and to every non-zero
// dataOffset of the RecordTable.
void shiftAll(Library& library, uint16_t fonts, uint32_t delta) {
    for (uint16_t f = 1; f <= fonts; ++f) {
        FontEntry entry = fontEntry(library, f);
        for (uint32_t p = 0; p < kSizeCount; ++p)
            for (uint32_t s = 0; s < kStyleCount; ++s)
                if (uint32_t x = entry.blockOffset(p, s); x != 0)
                    entry.setBlockOffset(p, s, x + delta);
    }
    const uint16_t rows = recordRows(library);
    for (uint16_t r = 1; r <= rows; ++r) {
        std::span<uint8_t, kBlockHeaderSize> row = recordRow(library, r);
        if (uint32_t x = le::getDword(row, 0); x != 0) le::putDword(row, 0, x + delta);
    }
}

// The length of the block whose data lies at `dataOffset`, from its RecordTable row.
std::optional<uint32_t> lengthAt(Library& library, uint32_t dataOffset) {
    const uint16_t rows = recordRows(library);
    for (uint16_t r = 1; r <= rows; ++r)
        if (std::span<uint8_t, kBlockHeaderSize> row = recordRow(library, r);
            le::getDword(row, 0) == dataOffset)
            return le::getDword(row, 7);
    return std::nullopt;
}

}  // namespace

StoreStatus storeFont(Library& library, const NewBlock& block, dos::Handle source,
                      const std::function<uint8_t()>& checkAnswers) {
    if (checkAnswers() != 0) return StoreStatus::Refused;
    LibraryState& s = library.state;
    dos::Dos& d = library.dos();
    if (block.sizeIndex >= kSizeCount || block.styleIndex >= kStyleCount)
        return fail(library, shell::kFontFileNotWritten);

    const bool newFont = s.addMode == 1;
    const uint16_t oldFonts = s.header.fontCount();
    const auto fonts = static_cast<uint16_t>(newFont ? oldFonts + 1 : oldFonts);
    const uint16_t font = newFont ? fonts : s.targetFont;
    if (font < 1 || font > fonts || fonts > 0xFF) return fail(library, shell::kFontFileNotWritten);

    dos::Result<uint32_t> size = d.seek(source, 0, dos::SeekFrom::End);
    if (!size.ok()) return fail(library, shell::kFontFileNotWritten);
    const uint32_t length = size.value;

    // An empty library was loaded as its header alone.
    if (s.directory == 0) s.directory = obtainBlock(library, 2 * kEntrySize, true);
    if (s.recordTable == 0) s.recordTable = obtainBlock(library, 2 * kBlockHeaderSize, true);
    if (s.directory == 0 || s.recordTable == 0) return fail(library, shell::kInsufficientMemory);

    // The rows as loaded are all real blocks; the spare row after them takes the new one.
    const uint16_t rows = s.blockCount;
    if (rows >= recordRows(library)) return fail(library, shell::kFontFileNotWritten);
    uint64_t end = kHeaderSize + uint64_t{kEntrySize} * fonts;
    for (uint16_t r = 1; r <= rows; ++r)
        end += kBlockHeaderSize + uint64_t{le::getDword(recordRow(library, r), 7)};
    // A block the font already holds for this size and style makes way for the new one.
    const uint32_t held =
        newFont ? 0 : fontEntry(library, font).blockOffset(block.sizeIndex, block.styleIndex);
    std::optional<uint32_t> heldLength;
    if (held != 0) {
        heldLength = lengthAt(library, held + kBlockHeaderSize);
        if (!heldLength) return fail(library, shell::kFontFileNotWritten);
        end -= kBlockHeaderSize + uint64_t{*heldLength};
    }
    // Every position in the file is 32 bits wide.
    if (end + kBlockHeaderSize + length > 0xFFFFFFFFu)
        return fail(library, shell::kFontFileNotWritten);
    const auto position = static_cast<uint32_t>(end);

    if (CopyStatus appended = appendSource(library, source, length); appended != CopyStatus::Copied)
        return fail(library, appended == CopyStatus::NoMemory ? shell::kInsufficientMemory
                                                              : shell::kFontFileNotWritten);

    const LibraryHeader loaded = s.header;
    if (held != 0 && !removeBlock(library, font, held + kBlockHeaderSize, *heldLength, true))
        return fail(library, shell::kFontFileNotWritten);
    if (newFont) {
        s.header.setFontCount(static_cast<uint8_t>(fonts));
        // The new entry goes in front of every block.
        shiftAll(library, oldFonts, kEntrySize);
    }

    FontEntry entry = fontEntry(library, font);
    // Only the name and its NUL: what follows it in the field stays as it was.
    const auto nul = std::find(block.name.begin(), block.name.end(), uint8_t{0});
    std::copy(block.name.begin(), nul == block.name.end() ? nul : nul + 1, entry.name().begin());
    entry.setBlockOffset(block.sizeIndex, block.styleIndex, position);

    BlockHeader added;
    added.dataOffset = position + kBlockHeaderSize;
    added.printFlag = block.printFlag;
    added.length = length;
    added.encode(recordRow(library, static_cast<uint16_t>(rows + 1)));
    ++s.blockCount;

    if (!writeLibrary(library)) {
        s.header = loaded;
        library.shell.state.statusCode = shell::kFontFileNotWritten;
        return StoreStatus::Failed;
    }
    library.shell.state.statusCode = 0;
    return StoreStatus::Stored;
}

bool writeLibrary(Library& library) {
    const bool written = writeLibraryFile(library);
    releaseRewriteState(library);
    return written;
}

}  // namespace library
