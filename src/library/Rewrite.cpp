// Loading a library whole for a rewrite, the block copy, and the one safe replace through which
// every rewrite reaches the disk.
#include "library/Rewrite.h"

#include <algorithm>
#include <string>

#include "library/Directory.h"
#include "library/FileIo.h"

namespace library {

namespace {

std::string_view libraryPathOf(Library& library) {
    return pathText(library.state.libraryPath);
}

// Ends a load that went wrong: nothing stays open, held or on disk.
Status abandonLoad(Library& library, dos::Handle handle, Status status) {
    if (handle != 0) library.dos().close(handle);
    releaseRewriteState(library);
    library.dos().remove(scratchFileName(library.state));
    return status;
}

// The number of non-zero block offsets of the fontCount entries held.
uint16_t countBlocks(const LibraryState& s) {
    uint32_t count = 0;
    for (uint16_t f = 1; f <= s.header.fontCount(); ++f)
        count += s.directory.entry(f).heldBlocks();
    return static_cast<uint16_t>(count);  // at most 255 entries of 112
}

Status fillFromScratch(Library& library, dos::Handle out) {
    LibraryState& s = library.state;
    dos::Dos& d = library.dos();
    const uint32_t entries = kEntrySize * s.header.fontCount();
    if (!writeFully(d, out, s.header.bytes)) return Status::Failed;
    if (entries > 0) {
        std::span<uint8_t> directory = s.directory.bytes();
        if (directory.size() < entries) return Status::Failed;
        if (!writeFully(d, out, directory.first(entries))) return Status::Failed;
    }

    dos::Result<dos::Handle> scratch =
        openOrCreate(library, scratchFileName(s), dos::Access::ReadWrite, Report::Recording);
    if (!scratch.ok()) return Status::Failed;
    Status status = Status::Done;
    const uint16_t rows = s.recordTable.rows();
    for (uint16_t r = 1; r <= rows && status == Status::Done; ++r) {
        const BlockHeader block = s.recordTable.row(r);
        if (block.dataOffset == 0) {
            // A row taken out: its data stays in the scratch file and is passed over.
            if (!seekForward(d, scratch.value, block.length)) status = Status::Failed;
            continue;
        }
        if (!writeFully(d, out, s.recordTable.rowBytes(r))) {
            status = Status::Failed;
            break;
        }
        status = copyBlock(d, block.length, scratch.value, out);
    }
    if (d.close(scratch.value) != dos::kOk && status == Status::Done) status = Status::Failed;
    return status;
}

}  // namespace

Status loadForRewrite(Library& library, const RewriteHooks& hooks) {
    LibraryState& s = library.state;
    dos::Dos& d = library.dos();
    s.addMode = kNewFont;
    releaseRewriteState(library);

    dos::Result<dos::Handle> opened =
        openOrCreate(library, libraryPathOf(library), dos::Access::ReadWrite, Report::Recording);
    if (!opened.ok()) return openFailure(library);
    const dos::Handle handle = opened.value;
    dos::Result<dos::FileStamp> stamp = d.stamp(handle);
    if (!stamp.ok()) {
        d.close(handle);
        return Status::Failed;
    }
    s.loaded = stamp.value;
    // A damaged library is never rewritten: it is refused before the scratch file is made.
    if (Status sound = checkCurrentLibrary(library, handle); sound != Status::Done) {
        d.close(handle);
        return sound;
    }

    // Made anew, so that a scratch file left by an interrupted run is replaced, not extended,
    // and kept as the program's own, so that nothing put in its place is ever written into.
    dos::Result<dos::Handle> scratch = d.createOwn(scratchFileName(s));
    s.lastOpenError = scratch.error;
    if (!scratch.ok()) {
        d.close(handle);
        return openFailure(library);
    }
    if (d.close(scratch.value) != dos::kOk) return abandonLoad(library, handle, Status::Failed);

    s.header = LibraryHeader{};
    if (!seekTo(d, handle, 0)) return abandonLoad(library, handle, Status::Failed);
    dos::Result<size_t> header = readUpTo(d, handle, s.header.bytes);
    if (!header.ok()) return abandonLoad(library, handle, Status::Failed);
    if (header.value < kHeaderSize) s.header = LibraryHeader{};  // no signature, no fonts

    const uint8_t fonts = s.header.fontCount();
    if (fonts > 0) {
        // Room for one more entry, all zero, ready for a new font.
        dos::Result<dos::MemoryBlock> block =
            dos::MemoryBlock::forBytes(d, kEntrySize * (fonts + 1u), dos::Fill::Zero);
        if (!block.ok()) return abandonLoad(library, handle, Status::NoMemory);
        s.directory = DirectoryCopy(std::move(block.value));
        if (!readFully(d, handle, s.directory.bytes().first(kEntrySize * fonts)))
            return abandonLoad(library, handle, Status::Failed);
        Status built = buildRecordTable(library, handle, hooks);
        if (built != Status::Done) return abandonLoad(library, handle, built);
    }
    if (d.close(handle) != dos::kOk) return abandonLoad(library, 0, Status::Failed);
    if (fonts > 0 && hooks.askAddMode) hooks.askAddMode();
    return Status::Done;
}

Status buildRecordTable(Library& library, dos::Handle handle, const RewriteHooks& hooks) {
    LibraryState& s = library.state;
    dos::Dos& d = library.dos();
    s.blockCount = countBlocks(s);
    // Room for one more row, all zero, ready for a new block; the state holds it once it is full.
    dos::Result<dos::MemoryBlock> block =
        dos::MemoryBlock::forBytes(d, kBlockHeaderSize * (s.blockCount + 1u), dos::Fill::Zero);
    if (!block.ok()) return Status::NoMemory;
    RecordTable table(std::move(block.value));
    dos::Result<dos::Handle> scratch =
        openOrCreate(library, scratchFileName(s), dos::Access::ReadWrite, Report::Recording);
    if (!scratch.ok()) return Status::Failed;

    if (hooks.copyBegins) hooks.copyBegins();
    Status status = Status::Done;
    uint16_t rows = 0;
    for (;;) {
        std::array<uint8_t, kBlockHeaderSize> bytes{};
        dos::Result<size_t> got = readUpTo(d, handle, bytes);
        if (got.ok() && got.value == 0) break;  // the end of the file
        // A header cut short, or more blocks than the directory names, would not fit the table.
        if (!got.ok() || got.value != kBlockHeaderSize || rows == s.blockCount) {
            status = Status::Failed;
            break;
        }
        const auto row = static_cast<uint16_t>(++rows);
        std::copy(bytes.begin(), bytes.end(), table.rowBytes(row).begin());
        status = copyBlock(d, table.row(row).length, handle, scratch.value);
        if (status != Status::Done) break;
    }
    if (status == Status::Done && rows != s.blockCount) status = Status::Failed;
    if (hooks.copyEnds) hooks.copyEnds();
    if (d.close(scratch.value) != dos::kOk && status == Status::Done) status = Status::Failed;
    if (status == Status::Done) s.recordTable = std::move(table);
    return status;
}

Status copyBlock(dos::Dos& d, uint32_t count, dos::Handle from, dos::Handle to) {
    if (count == 0) return Status::Done;
    // Asking for more than there can be tells how much there is; then that much is asked for.
    uint16_t largest = 0;
    dos::Result<dos::MemoryBlock> block = dos::MemoryBlock::allocate(d, 0xFFFF, &largest);
    if (!block.ok()) {
        if (largest == 0) return Status::NoMemory;
        block = dos::MemoryBlock::allocate(d, largest);
        if (!block.ok()) return Status::NoMemory;
    }
    std::span<uint8_t> buffer = block.value.bytes();
    if (buffer.size() > 0xFFFF) buffer = buffer.first(0xFFFF);  // one read's most

    Status status = Status::Done;
    uint32_t remaining = count;
    while (remaining > 0) {
        auto want = static_cast<uint16_t>(std::min<size_t>(remaining, buffer.size()));
        if (!readFully(d, from, buffer.first(want)) || !writeFully(d, to, buffer.first(want))) {
            status = Status::Failed;
            break;
        }
        remaining -= want;
    }
    if (block.value.reset() != dos::kOk && status == Status::Done) status = Status::Failed;
    return status;
}

void moveBlocks(LibraryState& state, uint16_t fonts,
                const std::function<uint32_t(uint32_t)>& moved) {
    for (uint16_t f = 1; f <= fonts; ++f)
        for (BlockOffset offset : state.directory.entry(f).offsets())
            if (uint32_t x = offset.get(); x != 0) offset.set(moved(x));
    const uint16_t rows = state.recordTable.rows();
    for (uint16_t r = 1; r <= rows; ++r) {
        BlockHeader row = state.recordTable.row(r);
        if (row.dataOffset == 0) continue;
        row.dataOffset = moved(row.dataOffset - kBlockHeaderSize) + kBlockHeaderSize;
        state.recordTable.setRow(r, row);
    }
}

Status replaceLibrary(Library& library, const FillLibrary& fill) {
    dos::Dos& d = library.dos();
    const std::string_view path = libraryPathOf(library);
    dos::NewFile newFile;
    dos::Result<dos::Handle> out = d.createReplacement(path, newFile);
    if (!out.ok()) return Status::Failed;
    Status status = fill(out.value);
    // The new file is on the disk before it takes the library's place.
    if (status == Status::Done && d.commit(out.value) != dos::kOk) status = Status::Failed;
    if (d.close(out.value) != dos::kOk && status == Status::Done) status = Status::Failed;
    // Only over the library as it was loaded: one changed meanwhile, by another instance or
    // another program, is left as it is.
    if (status == Status::Done && d.replace(newFile, path, library.state.loaded) != dos::kOk)
        status = Status::Failed;
    if (status != Status::Done) d.discard(newFile);
    return status;
}

Status writeLibraryFile(Library& library) {
    Status written = replaceLibrary(
        library, [&library](dos::Handle out) { return fillFromScratch(library, out); });
    // The scratch file's data is in the library now, or of no further use.
    library.dos().remove(scratchFileName(library.state));
    return written;
}

void releaseRewriteState(Library& library) {
    library.state.directory.release();
    library.state.recordTable.release();
    library.state.blockCount = 0;
}

}  // namespace library
