// Add A Font's writer. Everything that can fail on its own (the source's size, memory, the
// source's bytes appended to the scratch file) happens before the loaded state is changed, so a
// failure there leaves the state as loaded; only the rewrite itself can fail after the change.
#include "library/Store.h"

#include <algorithm>
#include <optional>

#include "dos/OpenFile.h"
#include "library/Directory.h"
#include "library/FileIo.h"
#include "library/Removal.h"
#include "library/Rewrite.h"

namespace library {

namespace {

// Ends a failed store before the rewrite: the library was never opened for writing; the scratch
// file is gone, so the state is of no further use.
Result<> fail(Library& library, const Result<>& result) {
    library.dos().remove(scratchFileName(library.state));
    releaseRewriteState(library);
    return result;
}

// Appends the source's `length` bytes, from its start, to the end of the scratch file, after the
// data of the old blocks.
Result<> appendSource(Library& library, dos::Handle source, uint32_t length) {
    dos::Dos& d = library.dos();
    if (dos::Error e = moveTo(d, source, 0)) return failure(Status::NotRead, e);
    dos::Result<dos::OpenFile> opened =
        dos::OpenFile::take(d, openOrCreate(library, scratchFileName(library.state),
                                            dos::Access::ReadWrite, Report::Recording));
    if (!opened.ok()) return failure(Status::Failed, opened.error);
    dos::OpenFile& scratch = opened.value;
    const dos::Result<uint32_t> end = d.seek(scratch.handle(), 0, dos::SeekFrom::End);
    Result<> result = end.ok() ? copyBlock(d, length, source, scratch.handle())
                               : failure(Status::Failed, end.error);
    if (dos::Error e = scratch.close(); e != dos::kOk && result.ok())
        result = failure(Status::Failed, e);
    return result;
}

// The length of the block whose data lies at `dataOffset`, from its RecordTable row.
std::optional<uint32_t> lengthAt(const RecordTable& table, uint32_t dataOffset) {
    const uint16_t rows = table.rows();
    for (uint16_t r = 1; r <= rows; ++r)
        if (BlockHeader row = table.row(r); row.dataOffset == dataOffset) return row.length;
    return std::nullopt;
}

// Gives an empty library, loaded as its header alone, a DirectoryCopy and a RecordTable with
// room for the one entry and the one row to come; NoMemory when they cannot be had.
Result<> makeRoom(Library& library) {
    LibraryState& s = library.state;
    dos::Dos& d = library.dos();
    if (!s.directory) {
        dos::Result<dos::MemoryBlock> block =
            dos::MemoryBlock::forBytes(d, 2 * kEntrySize, dos::Fill::Zero);
        if (block.ok()) s.directory = DirectoryCopy(std::move(block.value));
    }
    if (!s.recordTable) {
        dos::Result<dos::MemoryBlock> block =
            dos::MemoryBlock::forBytes(d, 2 * kBlockHeaderSize, dos::Fill::Zero);
        if (block.ok()) s.recordTable = RecordTable(std::move(block.value));
    }
    return s.directory && s.recordTable ? Result<>{} : failure(Status::NoMemory);
}

}  // namespace

Result<Placement> placementOf(const LibraryState& s, const NewBlock& block, uint16_t font,
                              uint32_t length, uint16_t rows) {
    const Result<Placement> unplaced = failure(Status::Failed).as<Placement>();
    Placement p;
    p.newFont = font == kNoFont;
    const uint16_t oldFonts = s.header.fontCount();
    const auto fonts = static_cast<uint16_t>(p.newFont ? oldFonts + 1 : oldFonts);
    p.font = p.newFont ? fonts : font;
    if (block.sizeIndex >= kSizeCount || block.styleIndex >= kStyleCount) return unplaced;
    if (p.font < 1 || p.font > fonts || fonts > 0xFF) return unplaced;
    if (!s.directory || s.directory.bytes().size() < size_t{kEntrySize} * fonts) return unplaced;
    if (!s.recordTable || rows >= s.recordTable.rows()) return unplaced;

    // The new block follows every block there is, after the directory as it will be.
    uint64_t end = kHeaderSize + uint64_t{kEntrySize} * fonts;
    for (uint16_t r = 1; r <= rows; ++r)
        if (const BlockHeader row = s.recordTable.row(r); row.dataOffset != 0)
            end += kBlockHeaderSize + uint64_t{row.length};
    // A block the font already holds for this size and style makes way for the new one.
    p.held =
        p.newFont ? 0 : s.directory.entry(p.font).blockOffset(block.sizeIndex, block.styleIndex);
    if (p.held != 0) {
        const std::optional<uint32_t> heldLength =
            lengthAt(s.recordTable, p.held + kBlockHeaderSize);
        if (!heldLength) return unplaced;
        p.heldLength = *heldLength;
        end -= kBlockHeaderSize + uint64_t{p.heldLength};
    }
    // Every position in the file is 32 bits wide.
    if (end + kBlockHeaderSize + length > 0xFFFFFFFFu)
        return failure(Status::Failed, Cause::TooLarge).as<Placement>();
    p.position = static_cast<uint32_t>(end);
    return {p};
}

Result<> placeBlock(Library& library, const Placement& p, const NewBlock& block, uint32_t length,
                    uint16_t row) {
    LibraryState& s = library.state;
    if (p.held != 0)
        if (Result<> taken =
                removeBlock(library, p.font, p.held + kBlockHeaderSize, p.heldLength, true);
            !taken.ok())
            return taken;
    if (p.newFont) {
        const uint8_t oldFonts = s.header.fontCount();
        s.header.setFontCount(static_cast<uint8_t>(p.font));
        // The new entry goes in front of every block.
        moveBlocks(s, oldFonts, [](uint32_t x) { return x + kEntrySize; });
    }

    FontEntry entry = s.directory.entry(p.font);
    // Only the name and its NUL: what follows it in the field stays as it was.
    const auto nul = std::find(block.name.begin(), block.name.end(), uint8_t{0});
    std::copy(block.name.begin(), nul == block.name.end() ? nul : nul + 1, entry.name().begin());
    entry.setBlockOffset(block.sizeIndex, block.styleIndex, p.position);

    BlockHeader added;
    added.dataOffset = p.position + kBlockHeaderSize;
    added.printFlag = block.printFlag;
    added.length = length;
    s.recordTable.setRow(row, added);
    ++s.blockCount;
    return {};
}

Result<> storeFont(Library& library, const NewBlock& block, dos::Handle source,
                   const std::function<void()>& writeBegins) {
    LibraryState& s = library.state;
    dos::Dos& d = library.dos();
    // A source past 4 GiB has no 32-bit end.
    dos::Result<uint32_t> size = d.seek(source, 0, dos::SeekFrom::End);
    if (size.error == dos::kSeekError)
        return fail(library, failure(Status::Failed, Cause::TooLarge));
    if (!size.ok()) return fail(library, failure(Status::NotRead, size.error));
    const uint32_t length = size.value;

    if (Result<> room = makeRoom(library); !room.ok()) return fail(library, room);

    // The rows as loaded are all real blocks; the spare row after them takes the new one.
    const uint16_t rows = s.blockCount;
    const Result<Placement> placement =
        placementOf(s, block, s.addMode == kNewFont ? kNoFont : s.targetFont, length, rows);
    if (!placement.ok()) return fail(library, placement.as());

    if (Result<> appended = appendSource(library, source, length); !appended.ok())
        return fail(library, appended);

    const LibraryHeader loaded = s.header;
    if (Result<> placed =
            placeBlock(library, placement.value, block, length, static_cast<uint16_t>(rows + 1));
        !placed.ok())
        return fail(library, placed);
    const Result<> written = writeLibrary(library, writeBegins);
    if (!written.ok()) s.header = loaded;
    return written;
}

Result<> writeLibrary(Library& library, const std::function<void()>& writeBegins) {
    const Result<> written = writeLibraryFile(library, writeBegins);
    releaseRewriteState(library);
    return written;
}

}  // namespace library
