#include "library/Batch.h"

#include <algorithm>

#include "library/Directory.h"
#include "library/FileIo.h"
#include "library/Rewrite.h"

namespace library {

BatchStore::~BatchStore() {
    end();
}

void BatchStore::end() {
    if (handle_ != 0) library_.dos().close(handle_);
    handle_ = 0;
    releaseRewriteState(library_);
    loadedFonts_ = 0;
    loadedRows_ = 0;
    sources_.clear();
}

Status BatchStore::begin() {
    LibraryState& s = library_.state;
    dos::Dos& d = library_.dos();
    end();
    s.addMode = kNewFont;
    dos::Result<dos::Handle> opened =
        openOrCreate(library_, pathText(s.libraryPath), dos::Access::ReadWrite, Report::Recording);
    if (!opened.ok()) return openFailure(library_);
    handle_ = opened.value;
    auto failed = [this](Status status) {
        end();
        return status;
    };
    const dos::Result<dos::FileStamp> stamp = d.stamp(handle_);
    if (!stamp.ok()) return failed(Status::Failed);
    s.loaded = stamp.value;
    // A damaged library is never rewritten.
    if (Status sound = checkCurrentLibrary(library_, handle_); sound != Status::Done)
        return failed(sound);

    s.header = LibraryHeader{};
    if (!seekTo(d, handle_, 0)) return failed(Status::Failed);
    const dos::Result<size_t> header = readUpTo(d, handle_, s.header.bytes);
    if (!header.ok()) return failed(Status::Failed);
    if (header.value < kHeaderSize) s.header = LibraryHeader{};  // no signature, no fonts
    const uint8_t fonts = s.header.fontCount();

    // Room for as many fonts as adds may bring, all zero beyond those read.
    const uint32_t entries = std::max<uint32_t>(fonts + 1u, kMaxFonts);
    dos::Result<dos::MemoryBlock> directory =
        dos::MemoryBlock::forBytes(d, kEntrySize * entries, dos::Fill::Zero);
    if (!directory.ok()) return failed(Status::NoMemory);
    s.directory = DirectoryCopy(std::move(directory.value));
    if (!readFully(d, handle_, s.directory.bytes().first(size_t{kEntrySize} * fonts)))
        return failed(Status::Failed);
    uint32_t blocks = 0;
    for (uint16_t f = 1; f <= fonts; ++f)
        blocks += s.directory.entry(f).heldBlocks();

    // Room for the blocks read and for as many new ones as seven fonts can hold: a block of
    // this batch that another replaces leaves the table.
    dos::Result<dos::MemoryBlock> table = dos::MemoryBlock::forBytes(
        d, kBlockHeaderSize * (blocks + uint32_t{kMaxFonts} * kOffsetsPerEntry + 1u),
        dos::Fill::Zero);
    if (!table.ok()) return failed(Status::NoMemory);
    s.recordTable = RecordTable(std::move(table.value));
    uint16_t rows = 0;
    for (;;) {
        std::array<uint8_t, kBlockHeaderSize> bytes{};
        const dos::Result<size_t> got = readUpTo(d, handle_, bytes);
        if (got.ok() && got.value == 0) break;  // the end of the file
        if (!got.ok() || got.value != kBlockHeaderSize || rows == blocks)
            return failed(Status::Failed);
        ++rows;
        std::copy(bytes.begin(), bytes.end(), s.recordTable.rowBytes(rows).begin());
        if (!seekForward(d, handle_, s.recordTable.row(rows).length)) return failed(Status::Failed);
    }
    if (rows != blocks) return failed(Status::Failed);
    s.blockCount = rows;
    loadedFonts_ = fonts;
    loadedRows_ = rows;
    return Status::Done;
}

Status BatchStore::add(const NewBlock& block, uint16_t font, uint32_t length, uint32_t source,
                       std::optional<uint32_t>& replaced) {
    LibraryState& s = library_.state;
    replaced.reset();
    if (handle_ == 0) return Status::Failed;
    const auto rows = static_cast<uint16_t>(loadedRows_ + sources_.size());
    const std::optional<Placement> placement = placementOf(s, block, font, length, rows);
    if (!placement) return Status::Failed;
    uint16_t heldRow = 0;
    for (uint16_t r = 1; r <= rows && placement->held != 0 && heldRow == 0; ++r)
        if (s.recordTable.row(r).dataOffset == placement->held + kBlockHeaderSize) heldRow = r;
    const auto row = static_cast<uint16_t>(rows + 1);
    if (!placeBlock(library_, *placement, block, length, row)) return Status::Failed;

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
    return Status::Done;
}

Status BatchStore::fill(dos::Handle out, const CopySource& copy) {
    LibraryState& s = library_.state;
    dos::Dos& d = library_.dos();
    if (!writeFully(d, out, s.header.bytes) ||
        !writeFully(d, out, s.directory.bytes().first(size_t{kEntrySize} * s.header.fontCount())))
        return Status::Failed;
    // The library's own blocks, read where they lie, one after the other.
    if (!seekTo(d, handle_, kHeaderSize + uint32_t{kEntrySize} * loadedFonts_))
        return Status::Failed;
    for (uint16_t r = 1; r <= loadedRows_; ++r) {
        const BlockHeader row = s.recordTable.row(r);
        if (!seekForward(d, handle_, kBlockHeaderSize)) return Status::Failed;
        if (row.dataOffset == 0) {
            // Replaced: passed over.
            if (!seekForward(d, handle_, row.length)) return Status::Failed;
            continue;
        }
        if (!writeFully(d, out, s.recordTable.rowBytes(r))) return Status::Failed;
        if (Status copied = copyBlock(d, row.length, handle_, out); copied != Status::Done)
            return copied;
    }
    for (size_t i = 0; i < sources_.size(); ++i) {
        const auto r = static_cast<uint16_t>(loadedRows_ + 1 + i);
        if (!writeFully(d, out, s.recordTable.rowBytes(r))) return Status::Failed;
        if (Status copied = copy(sources_[i], s.recordTable.row(r).length, out);
            copied != Status::Done)
            return copied;
    }
    return Status::Done;
}

Status BatchStore::write(const CopySource& copy) {
    const Status written =
        handle_ == 0 ? Status::Failed
                     : replaceLibrary(library_, [&](dos::Handle out) { return fill(out, copy); });
    end();
    return written;
}

}  // namespace library
