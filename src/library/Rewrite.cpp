// Loading a library whole for a rewrite, the block copy, and the one safe replace through which
// every rewrite reaches the disk.
#include "library/Rewrite.h"

#include <algorithm>
#include <string>

#include "dos/OpenFile.h"
#include "library/Directory.h"
#include "library/FileIo.h"

namespace library {

namespace {

std::string_view libraryPathOf(Library& library) {
    return pathText(library.state.libraryPath);
}

// Ends a load that went wrong: nothing stays open, held or on disk.
Result<> abandonLoad(Library& library, dos::OpenFile& file, const Result<>& result) {
    file.close();
    releaseRewriteState(library);
    library.dos().remove(scratchFileName(library.state));
    return result;
}

// The number of non-zero block offsets of the fontCount entries held.
uint16_t countBlocks(const LibraryState& s) {
    uint32_t count = 0;
    for (uint16_t f = 1; f <= s.header.fontCount(); ++f)
        count += s.directory.entry(f).heldBlocks();
    return static_cast<uint16_t>(count);  // at most 255 entries of 112
}

// A failure of `error` to write the new library.
Result<> notWritten(dos::Error error) {
    return failure(Status::Failed, error);
}

Result<> fillFromScratch(Library& library, dos::Handle out) {
    LibraryState& s = library.state;
    dos::Dos& d = library.dos();
    const uint32_t entries = kEntrySize * s.header.fontCount();
    if (dos::Error e = writeWhole(d, out, s.header.bytes)) return notWritten(e);
    if (entries > 0) {
        std::span<uint8_t> directory = s.directory.bytes();
        if (directory.size() < entries) return failure(Status::Failed);
        if (dos::Error e = writeWhole(d, out, directory.first(entries))) return notWritten(e);
    }

    dos::Result<dos::OpenFile> opened = dos::OpenFile::take(
        d, openOrCreate(library, scratchFileName(s), dos::Access::ReadWrite, Report::Recording));
    if (!opened.ok()) return notWritten(opened.error);
    dos::OpenFile& scratch = opened.value;
    Result<> result;
    const uint16_t rows = s.recordTable.rows();
    for (uint16_t r = 1; r <= rows && result.ok(); ++r) {
        const BlockHeader block = s.recordTable.row(r);
        if (block.dataOffset == 0) {
            // A row taken out: its data stays in the scratch file and is passed over.
            if (dos::Error e = moveForward(d, scratch.handle(), block.length))
                result = notWritten(e);
            continue;
        }
        if (dos::Error e = writeWhole(d, out, s.recordTable.rowBytes(r))) {
            result = notWritten(e);
            break;
        }
        result = copyBlock(d, block.length, scratch.handle(), out);
        // The scratch file is the program's own: what fails in it fails the writing.
        if (result.status == Status::NotRead) result.status = Status::Failed;
    }
    if (dos::Error e = scratch.close(); e != dos::kOk && result.ok()) result = notWritten(e);
    return result;
}

}  // namespace

Result<> loadForRewrite(Library& library, const RewriteHooks& hooks) {
    LibraryState& s = library.state;
    dos::Dos& d = library.dos();
    s.addMode = kNewFont;
    releaseRewriteState(library);

    dos::Result<dos::OpenFile> opened = dos::OpenFile::take(
        d,
        openOrCreate(library, libraryPathOf(library), dos::Access::ReadWrite, Report::Recording));
    if (!opened.ok()) return openFailure(library, opened.error);
    dos::OpenFile& file = opened.value;
    const dos::Handle handle = file.handle();
    dos::Result<dos::FileStamp> stamp = d.stamp(handle);
    if (!stamp.ok()) return failure(Status::NotRead, stamp.error);
    s.loaded = stamp.value;
    // A damaged library is never rewritten: it is refused before the scratch file is made.
    if (Result<> sound = checkCurrentLibrary(library, handle); !sound.ok()) return sound;

    // Made anew, so that a scratch file left by an interrupted run is replaced, not extended,
    // and kept as the program's own, so that nothing put in its place is ever written into.
    dos::Result<dos::OpenFile> scratch = dos::OpenFile::take(d, d.createOwn(scratchFileName(s)));
    s.lastOpenError = scratch.error;
    if (!scratch.ok()) {
        file.close();  // before the library is opened again to see whether it can be read
        return openFailure(library, scratch.error);
    }
    if (dos::Error e = scratch.value.close())
        return abandonLoad(library, file, failure(Status::Failed, e));

    s.header = LibraryHeader{};
    if (dos::Error e = moveTo(d, handle, 0))
        return abandonLoad(library, file, failure(Status::NotRead, e));
    dos::Result<size_t> header = readUpTo(d, handle, s.header.bytes);
    if (!header.ok()) return abandonLoad(library, file, failure(Status::NotRead, header.error));
    if (header.value < kHeaderSize) s.header = LibraryHeader{};  // no signature, no fonts

    const uint8_t fonts = s.header.fontCount();
    if (fonts > 0) {
        // Room for one more entry, all zero, ready for a new font.
        dos::Result<dos::MemoryBlock> block =
            dos::MemoryBlock::forBytes(d, kEntrySize * (fonts + 1u), dos::Fill::Zero);
        if (!block.ok()) return abandonLoad(library, file, failure(Status::NoMemory));
        s.directory = DirectoryCopy(std::move(block.value));
        if (dos::Error e = readWhole(d, handle, s.directory.bytes().first(kEntrySize * fonts)))
            return abandonLoad(library, file, failure(Status::NotRead, e));
        Result<> built = buildRecordTable(library, handle, hooks);
        if (!built.ok()) return abandonLoad(library, file, built);
    }
    if (dos::Error e = file.close()) return abandonLoad(library, file, failure(Status::NotRead, e));
    if (fonts > 0 && hooks.askAddMode) hooks.askAddMode();
    return {};
}

Result<> buildRecordTable(Library& library, dos::Handle handle, const RewriteHooks& hooks) {
    LibraryState& s = library.state;
    dos::Dos& d = library.dos();
    s.blockCount = countBlocks(s);
    // Room for one more row, all zero, ready for a new block; the state holds it once it is full.
    dos::Result<dos::MemoryBlock> block =
        dos::MemoryBlock::forBytes(d, kBlockHeaderSize * (s.blockCount + 1u), dos::Fill::Zero);
    if (!block.ok()) return failure(Status::NoMemory);
    RecordTable table(std::move(block.value));
    dos::Result<dos::OpenFile> opened = dos::OpenFile::take(
        d, openOrCreate(library, scratchFileName(s), dos::Access::ReadWrite, Report::Recording));
    if (!opened.ok()) return failure(Status::Failed, opened.error);
    dos::OpenFile& scratch = opened.value;

    if (hooks.copyBegins) hooks.copyBegins();
    Result<> result;
    uint16_t rows = 0;
    for (;;) {
        std::array<uint8_t, kBlockHeaderSize> bytes{};
        dos::Result<size_t> got = readUpTo(d, handle, bytes);
        if (!got.ok()) {
            result = failure(Status::NotRead, got.error);
            break;
        }
        if (got.value == 0) break;  // the end of the file
        // A header cut short, or more blocks than the directory names, would not fit the table:
        // the library changed since its check.
        if (got.value != kBlockHeaderSize || rows == s.blockCount) {
            result = failure(Status::Damaged);
            break;
        }
        const auto row = static_cast<uint16_t>(++rows);
        std::copy(bytes.begin(), bytes.end(), table.rowBytes(row).begin());
        result = copyBlock(d, table.row(row).length, handle, scratch.handle());
        if (!result.ok()) break;
    }
    if (result.ok() && rows != s.blockCount) result = failure(Status::Damaged);
    if (hooks.copyEnds) hooks.copyEnds();
    if (dos::Error e = scratch.close(); e != dos::kOk && result.ok())
        result = failure(Status::Failed, e);
    if (result.ok()) s.recordTable = std::move(table);
    return result;
}

Result<> copyBlock(dos::Dos& d, uint32_t count, dos::Handle from, dos::Handle to) {
    if (count == 0) return {};
    // Asking for more than there can be tells how much there is; then that much is asked for.
    uint16_t largest = 0;
    dos::Result<dos::MemoryBlock> block = dos::MemoryBlock::allocate(d, 0xFFFF, &largest);
    if (!block.ok()) {
        if (largest == 0) return failure(Status::NoMemory);
        block = dos::MemoryBlock::allocate(d, largest);
        if (!block.ok()) return failure(Status::NoMemory);
    }
    std::span<uint8_t> buffer = block.value.bytes();
    if (buffer.size() > 0xFFFF) buffer = buffer.first(0xFFFF);  // one read's most

    Result<> result;
    uint32_t remaining = count;
    while (remaining > 0) {
        auto want = static_cast<uint16_t>(std::min<size_t>(remaining, buffer.size()));
        if (dos::Error e = readWhole(d, from, buffer.first(want))) {
            result = failure(Status::NotRead, e);
            break;
        }
        if (dos::Error e = writeWhole(d, to, buffer.first(want))) {
            result = failure(Status::Failed, e);
            break;
        }
        remaining -= want;
    }
    if (dos::Error e = block.value.reset(); e != dos::kOk && result.ok())
        result = failure(Status::Failed, e);
    return result;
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

Result<> replaceLibrary(Library& library, const FillLibrary& fill) {
    dos::Dos& d = library.dos();
    const std::string_view path = libraryPathOf(library);
    const dos::Result<dos::Replacement> made = d.createReplacement(path);
    if (!made.ok()) return notWritten(made.error);
    const dos::NewFile newFile = made.value.file;
    dos::OpenFile out(d, made.value.handle);
    Result<> result = fill(out.handle());
    // The new file is on the disk before it takes the library's place.
    if (result.ok())
        if (dos::Error e = d.commit(out.handle())) result = notWritten(e);
    if (dos::Error e = out.close(); e != dos::kOk && result.ok()) result = notWritten(e);
    // Only over the library as it was loaded: one changed meanwhile, by another instance or
    // another program, is left as it is.
    if (result.ok()) {
        const dos::Result<dos::Replaced> replaced = d.replace(newFile, path, library.state.loaded);
        if (replaced.error == dos::kSharingViolation)
            result = failure(Status::Failed, Cause::Changed);
        else if (replaced.error == dos::kLockViolation)
            result = failure(Status::Failed, Cause::Locked);
        else if (!replaced.ok())
            result = notWritten(replaced.error);
        else if (replaced.value.folderFlush != dos::kOk)
            result = {{}, Status::Done, Cause::Unflushed, replaced.value.folderFlush};
    }
    if (!result.ok()) d.discard(newFile);
    return result;
}

Result<> writeLibraryFile(Library& library, const std::function<void()>& writeBegins) {
    Result<> written = replaceLibrary(library, [&](dos::Handle out) {
        if (writeBegins) writeBegins();
        return fillFromScratch(library, out);
    });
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
