// Loading a library whole for a rewrite, the block copy, and the one safe replace through which
// every rewrite reaches the disk.
#include "library/Rewrite.h"

#include <cstdlib>
#include <string>

#include "library/Directory.h"
#include "library/FileIo.h"
#include "shell/Messages.h"

namespace library {

namespace {

std::string_view libraryPathOf(Library& library) {
    return pathText(library.state.libraryPath);
}

// The folder that holds `path`, as a DOS path the new file can be made in: up to its last
// separator, or the drive alone for "D:NAME.FNT".
std::string_view folderOf(std::string_view path) {
    size_t separator = path.find_last_of("\\/");
    if (separator != std::string_view::npos) return path.substr(0, separator + 1);
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    return {};
}

// Ends a load that went wrong: nothing stays open, held or on disk.
LoadStatus abandonLoad(Library& library, dos::Handle handle, LoadStatus status) {
    if (handle != 0) library.dos().close(handle);
    releaseRewriteState(library);
    library.dos().remove(scratchFileName(library.state));
    return status;
}

// The number of non-zero block offsets of the fontCount entries held.
uint16_t countBlocks(Library& library) {
    uint16_t count = 0;
    for (uint16_t f = 1; f <= library.state.header.fontCount(); ++f) {
        FontEntry entry = fontEntry(library, f);
        for (uint32_t p = 0; p < kSizeCount; ++p)
            for (uint32_t s = 0; s < kStyleCount; ++s)
                if (entry.blockOffset(p, s) != 0) ++count;
    }
    return count;
}

// Reads the next row's 11 bytes: 0 at the end of the file, 11, or anything else when the
// header is cut short or the read fails.
int readRow(dos::Dos& dos, dos::Handle handle, std::span<uint8_t, kBlockHeaderSize> row) {
    size_t done = 0;
    while (done < row.size()) {
        dos::Result<uint16_t> got = dos.read(handle, row.subspan(done));
        if (!got.ok()) return -1;
        if (got.value == 0) break;
        done += got.value;
    }
    return static_cast<int>(done);
}

FillStatus fillFromScratch(Library& library, dos::Handle out) {
    LibraryState& s = library.state;
    dos::Dos& d = library.dos();
    const uint32_t entries = kEntrySize * s.header.fontCount();
    if (!writeFully(d, out, s.header.bytes)) return FillStatus::Failed;
    if (entries > 0) {
        if (s.directory == 0) return FillStatus::Failed;
        std::span<uint8_t> directory = d.memory(s.directory);
        if (directory.size() < entries) return FillStatus::Failed;
        if (!writeFully(d, out, directory.first(entries))) return FillStatus::Failed;
    }

    dos::Result<dos::Handle> scratch =
        openOrCreate(library, scratchFileName(s), dos::Access::ReadWrite, Report::Recording);
    if (!scratch.ok()) return FillStatus::Failed;
    FillStatus status = FillStatus::Written;
    const uint16_t rows = recordRows(library);
    for (uint16_t r = 1; r <= rows && status == FillStatus::Written; ++r) {
        std::span<uint8_t, kBlockHeaderSize> row = recordRow(library, r);
        BlockHeader block = BlockHeader::decode(row);
        if (block.dataOffset == 0) {
            // A row taken out: its data stays in the scratch file and is passed over.
            if (!seekForward(d, scratch.value, block.length)) status = FillStatus::Failed;
            continue;
        }
        if (!writeFully(d, out, row)) {
            status = FillStatus::Failed;
            break;
        }
        CopyStatus copied = copyBlock(library, block.length, scratch.value, out);
        if (copied == CopyStatus::NoMemory) status = FillStatus::NoMemory;
        if (copied == CopyStatus::Failed) status = FillStatus::Failed;
    }
    if (d.close(scratch.value) != dos::kOk && status == FillStatus::Written)
        status = FillStatus::Failed;
    return status;
}

}  // namespace

LoadStatus loadForRewrite(Library& library, bool question,
                          const std::function<void()>& askAddMode) {
    LibraryState& s = library.state;
    dos::Dos& d = library.dos();
    s.addMode = 1;
    releaseRewriteState(library);

    dos::Result<dos::Handle> opened =
        openOrCreate(library, libraryPathOf(library), dos::Access::ReadWrite, Report::Recording);
    if (!opened.ok()) return LoadStatus::OpenFailed;
    const dos::Handle handle = opened.value;
    // A damaged library is never rewritten: it is refused before the scratch file is made.
    Soundness soundness = checkLibrary(library, handle);
    if (soundness != Soundness::Sound) {
        d.close(handle);
        return soundness == Soundness::Damaged ? LoadStatus::Damaged : LoadStatus::Failed;
    }

    // Made anew, so that a scratch file left by an interrupted run is replaced, not extended.
    dos::Result<dos::Handle> scratch = d.create(scratchFileName(s), 0);
    s.lastOpenError = scratch.error;
    if (!scratch.ok()) {
        d.close(handle);
        return LoadStatus::OpenFailed;
    }
    if (d.close(scratch.value) != dos::kOk) return abandonLoad(library, handle, LoadStatus::Failed);

    s.header = LibraryHeader{};
    if (!seekTo(d, handle, 0)) return abandonLoad(library, handle, LoadStatus::Failed);
    ReadStatus header = readFully(d, handle, s.header.bytes);
    if (header == ReadStatus::Failed) return abandonLoad(library, handle, LoadStatus::Failed);
    if (header == ReadStatus::Short) s.header = LibraryHeader{};  // no signature, no fonts

    const uint8_t fonts = s.header.fontCount();
    if (fonts > 0) {
        // Room for one more entry, all zero, ready for a new font.
        s.directory = obtainBlock(library, kEntrySize * (fonts + 1u), true);
        if (s.directory == 0) return abandonLoad(library, handle, LoadStatus::NoMemory);
        if (readFully(d, handle, d.memory(s.directory).first(kEntrySize * fonts)) !=
            ReadStatus::Full)
            return abandonLoad(library, handle, LoadStatus::Failed);
        LoadStatus built = buildRecordTable(library, handle);
        if (built != LoadStatus::Loaded) return abandonLoad(library, handle, built);
    }
    if (d.close(handle) != dos::kOk) return abandonLoad(library, 0, LoadStatus::Failed);
    if (question && fonts > 0 && askAddMode) askAddMode();
    return LoadStatus::Loaded;
}

shell::Message loadFailureMessage(Library& library, LoadStatus status) {
    switch (status) {
        case LoadStatus::Loaded:
            return shell::kNoMessage;
        case LoadStatus::Damaged:
            return shell::kFontFileDamaged;
        case LoadStatus::NoMemory:
            return shell::kInsufficientMemory;
        case LoadStatus::OpenFailed: {
            dos::Result<dos::Handle> readable =
                library.dos().open(libraryPathOf(library), dos::Access::Read);
            if (!readable.ok()) return shell::kFontFileNotFound;
            library.dos().close(readable.value);
            return shell::kFontFileNotWritten;
        }
        case LoadStatus::Failed:
            break;
    }
    return shell::kFontFileNotWritten;
}

LoadStatus buildRecordTable(Library& library, dos::Handle handle) {
    LibraryState& s = library.state;
    dos::Dos& d = library.dos();
    s.blockCount = countBlocks(library);
    // Room for one more row, all zero, ready for a new block.
    s.recordTable = obtainBlock(library, kBlockHeaderSize * (s.blockCount + 1u), true);
    if (s.recordTable == 0) return LoadStatus::NoMemory;
    dos::Result<dos::Handle> scratch =
        openOrCreate(library, scratchFileName(s), dos::Access::ReadWrite, Report::Recording);
    if (!scratch.ok()) {
        releaseBlock(library, s.recordTable);
        return LoadStatus::OpenFailed;
    }

    shell::showBusyNotice(library.shell);
    LoadStatus status = LoadStatus::Loaded;
    uint16_t rows = 0;
    for (;;) {
        std::array<uint8_t, kBlockHeaderSize> bytes{};
        int got = readRow(d, handle, bytes);
        if (got == 0) break;
        // A header cut short, or more blocks than the directory names, would not fit the table.
        if (got != static_cast<int>(kBlockHeaderSize) || rows == s.blockCount) {
            status = LoadStatus::Failed;
            break;
        }
        std::span<uint8_t, kBlockHeaderSize> row = recordRow(library, ++rows);
        std::copy(bytes.begin(), bytes.end(), row.begin());
        CopyStatus copied =
            copyBlock(library, BlockHeader::decode(row).length, handle, scratch.value);
        if (copied != CopyStatus::Copied) {
            status = copied == CopyStatus::NoMemory ? LoadStatus::NoMemory : LoadStatus::Failed;
            break;
        }
    }
    if (status == LoadStatus::Loaded && rows != s.blockCount) status = LoadStatus::Failed;
    shell::hideBusyNotice(library.shell);
    if (d.close(scratch.value) != dos::kOk && status == LoadStatus::Loaded)
        status = LoadStatus::Failed;
    if (status != LoadStatus::Loaded) releaseBlock(library, s.recordTable);
    return status;
}

CopyStatus copyBlock(Library& library, uint32_t count, dos::Handle from, dos::Handle to) {
    if (count == 0) return CopyStatus::Copied;
    dos::Dos& d = library.dos();
    // Asking for more than there can be tells how much there is; then that much is asked for.
    uint16_t largest = 0;
    dos::Result<uint16_t> block = d.allocate(0xFFFF, &largest);
    if (!block.ok()) {
        if (largest == 0) return CopyStatus::NoMemory;
        block = d.allocate(largest);
        if (!block.ok()) return CopyStatus::NoMemory;
    }
    std::span<uint8_t> buffer = d.memory(block.value);
    if (buffer.size() > 0xFFFF) buffer = buffer.first(0xFFFF);  // one read's most

    CopyStatus status = CopyStatus::Copied;
    uint32_t remaining = count;
    while (remaining > 0) {
        auto want = static_cast<uint16_t>(std::min<size_t>(remaining, buffer.size()));
        dos::Result<uint16_t> got = d.read(from, buffer.first(want));
        if (!got.ok() || got.value != want) {
            status = CopyStatus::Failed;
            break;
        }
        dos::Result<uint16_t> put = d.write(to, buffer.first(want));
        if (!put.ok() || put.value != want) {
            status = CopyStatus::Failed;
            break;
        }
        remaining -= want;
    }
    if (d.free(block.value) != dos::kOk && status == CopyStatus::Copied)
        status = CopyStatus::Failed;
    return status;
}

std::span<uint8_t, kBlockHeaderSize> recordRow(Library& library, uint16_t row) {
    std::span<uint8_t> held = library.state.recordTable == 0
                                  ? std::span<uint8_t>{}
                                  : library.dos().memory(library.state.recordTable);
    const size_t at = size_t{kBlockHeaderSize} * (row - size_t{1});
    // A row beyond the table held is a fault of the caller, never of the file.
    if (row == 0 || at > held.size() || kBlockHeaderSize > held.size() - at) std::abort();
    return held.subspan(at).first<kBlockHeaderSize>();
}

uint16_t recordRows(Library& library) {
    if (library.state.recordTable == 0) return 0;
    size_t rows = library.dos().memory(library.state.recordTable).size() / kBlockHeaderSize;
    return static_cast<uint16_t>(std::min<size_t>(rows, 0xFFFF));
}

bool replaceLibrary(Library& library, const FillLibrary& fill) {
    dos::Dos& d = library.dos();
    const std::string_view path = libraryPathOf(library);
    std::string newPath;
    dos::Result<dos::Handle> out = d.createUnique(folderOf(path), newPath);
    if (!out.ok()) {
        shell::showMessage(library.shell, shell::kFontFileNotWritten);
        return false;
    }
    FillStatus status = fill(out.value);
    // The new file is on the disk before it takes the library's place.
    if (status == FillStatus::Written && d.commit(out.value) != dos::kOk)
        status = FillStatus::Failed;
    if (d.close(out.value) != dos::kOk && status == FillStatus::Written)
        status = FillStatus::Failed;
    if (status == FillStatus::Written && d.replace(newPath, path) != dos::kOk)
        status = FillStatus::Failed;
    if (status == FillStatus::Written) return true;

    d.remove(newPath);
    shell::showMessage(library.shell, status == FillStatus::NoMemory ? shell::kInsufficientMemory
                                                                     : shell::kFontFileNotWritten);
    return false;
}

bool writeLibraryFile(Library& library) {
    bool written = replaceLibrary(
        library, [&library](dos::Handle out) { return fillFromScratch(library, out); });
    // The scratch file's data is in the library now, or of no further use.
    library.dos().remove(scratchFileName(library.state));
    return written;
}

void releaseRewriteState(Library& library) {
    releaseBlock(library, library.state.directory);
    releaseBlock(library, library.state.recordTable);
    library.state.blockCount = 0;
}

}  // namespace library
