#include "library/Batch.h"

#include <algorithm>
#include <vector>

#include "library/Directory.h"
#include "library/FileIo.h"
#include "library/Rewrite.h"

namespace library {

BatchStore::~BatchStore() {
    end();
}

void BatchStore::end() {
    file_.close();
    releaseRewriteState(library_);
    loadedFonts_ = 0;
    loadedRows_ = 0;
    sources_.clear();
}

Result<> BatchStore::begin() {
    LibraryState& s = library_.state;
    dos::Dos& d = library_.dos();
    end();
    s.addMode = kNewFont;
    dos::Result<dos::Handle> opened =
        openOrCreate(library_, pathText(s.libraryPath), dos::Access::ReadWrite, Report::Recording);
    if (!opened.ok()) return openFailure(library_, opened.error);
    file_ = dos::OpenFile(d, opened.value);
    const dos::Handle handle = file_.handle();
    auto failed = [this](const Result<>& result) {
        end();
        return result;
    };
    auto notRead = [&](dos::Error error) { return failed(failure(Status::NotRead, error)); };
    const dos::Result<dos::FileStamp> stamp = d.stamp(handle);
    if (!stamp.ok()) return notRead(stamp.error);
    s.loaded = stamp.value;
    // A damaged library is never rewritten. The walk of the check gives the blocks' headers, so
    // they are read once; the RecordTable that takes them can be had only once the directory
    // is read.
    std::vector<BlockHeader> walked;
    const Result<> sound =
        checkLibrary(d, handle, [&walked](const BlockHeader& b) { walked.push_back(b); }).as();
    if (!sound.ok()) return failed(sound);
    s.soundStamp = stamp.value;

    s.header = LibraryHeader{};
    if (dos::Error e = moveTo(d, handle, 0)) return notRead(e);
    const dos::Result<size_t> header = readUpTo(d, handle, s.header.bytes);
    if (!header.ok()) return notRead(header.error);
    if (header.value < kHeaderSize) s.header = LibraryHeader{};  // no signature, no fonts
    const uint8_t fonts = s.header.fontCount();

    // Room for as many fonts as adds may bring, all zero beyond those read.
    const uint32_t entries = std::max<uint32_t>(fonts + 1u, kMaxFonts);
    dos::Result<dos::MemoryBlock> directory =
        dos::MemoryBlock::forBytes(d, kEntrySize * entries, dos::Fill::Zero);
    if (!directory.ok()) return failed(failure(Status::NoMemory));
    s.directory = DirectoryCopy(std::move(directory.value));
    if (dos::Error e = readWhole(d, handle, s.directory.bytes().first(size_t{kEntrySize} * fonts)))
        return notRead(e);
    uint32_t blocks = 0;
    for (uint16_t f = 1; f <= fonts; ++f)
        blocks += s.directory.entry(f).heldBlocks();

    // Room for the blocks read and for as many new ones as seven fonts can hold: a block of
    // this batch that another replaces leaves the table.
    dos::Result<dos::MemoryBlock> table = dos::MemoryBlock::forBytes(
        d, kBlockHeaderSize * (blocks + uint32_t{kMaxFonts} * kOffsetsPerEntry + 1u),
        dos::Fill::Zero);
    if (!table.ok()) return failed(failure(Status::NoMemory));
    s.recordTable = RecordTable(std::move(table.value));
    // The check matched every block to an offset of the directory, one for one.
    if (walked.size() != blocks) return failed(failure(Status::Damaged));
    uint16_t rows = 0;
    for (const BlockHeader& block : walked)
        s.recordTable.setRow(++rows, block);
    s.blockCount = rows;
    loadedFonts_ = fonts;
    loadedRows_ = rows;
    return {};
}

Result<std::optional<uint32_t>> BatchStore::add(const NewBlock& block, uint16_t font,
                                                uint32_t length, uint32_t source) {
    using Replaced = std::optional<uint32_t>;
    LibraryState& s = library_.state;
    if (!file_) return failure(Status::Failed).as<Replaced>();
    const auto rows = static_cast<uint16_t>(loadedRows_ + sources_.size());
    const Result<Placement> placement = placementOf(s, block, font, length, rows);
    if (!placement.ok()) return placement.as<Replaced>();
    uint16_t heldRow = 0;
    for (uint16_t r = 1; r <= rows && placement.value.held != 0 && heldRow == 0; ++r)
        if (s.recordTable.row(r).dataOffset == placement.value.held + kBlockHeaderSize) heldRow = r;
    const auto row = static_cast<uint16_t>(rows + 1);
    if (const Result<> placed = placeBlock(library_, placement.value, block, length, row);
        !placed.ok())
        return placed.as<Replaced>();
    Replaced replaced;

    if (heldRow > loadedRows_) {
        // A block of this batch was replaced: it has no data anywhere yet, so its row goes and
        // the rows after it close up.
        for (uint16_t r = heldRow; r < row; ++r) {
            std::span<uint8_t> next = s.recordTable.rowBytes(static_cast<uint16_t>(r + 1));
            std::copy(next.begin(), next.end(), s.recordTable.rowBytes(r).begin());
        }
        s.recordTable.setRow(row, BlockHeader{});
        const auto at = sources_.begin() + (heldRow - loadedRows_ - 1);
        replaced = *at;
        sources_.erase(at);
    }
    sources_.push_back(source);
    return {replaced};
}

Result<> BatchStore::fill(dos::Handle out, const CopySource& copy) {
    LibraryState& s = library_.state;
    dos::Dos& d = library_.dos();
    const dos::Handle in = file_.handle();
    auto notWritten = [](dos::Error error) { return failure(Status::Failed, error); };
    auto notRead = [](dos::Error error) { return failure(Status::NotRead, error); };
    if (dos::Error e = writeWhole(d, out, s.header.bytes)) return notWritten(e);
    if (dos::Error e = writeWhole(
            d, out, s.directory.bytes().first(size_t{kEntrySize} * s.header.fontCount())))
        return notWritten(e);
    // The library's own blocks, read where they lie, one after the other.
    if (dos::Error e = moveTo(d, in, kHeaderSize + uint32_t{kEntrySize} * loadedFonts_))
        return notRead(e);
    for (uint16_t r = 1; r <= loadedRows_; ++r) {
        const BlockHeader row = s.recordTable.row(r);
        if (dos::Error e = moveForward(d, in, kBlockHeaderSize)) return notRead(e);
        if (row.dataOffset == 0) {
            // Replaced: passed over.
            if (dos::Error e = moveForward(d, in, row.length)) return notRead(e);
            continue;
        }
        if (dos::Error e = writeWhole(d, out, s.recordTable.rowBytes(r))) return notWritten(e);
        if (Result<> copied = copyBlock(d, row.length, in, out); !copied.ok()) return copied;
    }
    for (size_t i = 0; i < sources_.size(); ++i) {
        const auto r = static_cast<uint16_t>(loadedRows_ + 1 + i);
        if (dos::Error e = writeWhole(d, out, s.recordTable.rowBytes(r))) return notWritten(e);
        if (Result<> copied = copy(sources_[i], s.recordTable.row(r).length, out); !copied.ok())
            return copied;
    }
    return {};
}

Result<> BatchStore::write(const CopySource& copy) {
    const Result<> written =
        !file_ ? failure(Status::Failed)
               : replaceLibrary(library_, [&](dos::Handle out) { return fill(out, copy); });
    end();
    return written;
}

}  // namespace library
