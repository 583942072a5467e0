// Browsing a library: the header and directory in memory, the damaged check, the sizes of a font
// and the block of a font, size and style.
#include "library/Directory.h"

#include <algorithm>
#include <utility>

#include "dos/OpenFile.h"
#include "library/FileIo.h"

namespace library {

namespace {

// Every offset that a readable directory can hold.
constexpr size_t kMaxOffsets = size_t{kMaxReadableFonts} * kOffsetsPerEntry;

// One non-zero block offset of the directory: the block it names and the field it lies in.
struct NamedOffset {
    uint32_t block = 0;
    uint32_t field = 0;
    auto operator<=>(const NamedOffset&) const = default;
};

Result<DamageReport> damaged(Damage rule, uint32_t at) {
    return {{rule, at}, Status::Damaged};
}

Result<> notRead(dos::Error error) {
    return failure(Status::NotRead, error);
}

}  // namespace

namespace {

Result<DamageReport> unread(dos::Error error) {
    return failure(Status::NotRead, error).as<DamageReport>();
}

// The check of one library of `size` bytes, at least a header's, in its two parts: the header
// and the directory, then the blocks.
class LibraryCheck {
  public:
    LibraryCheck(dos::Dos& d, dos::Handle handle, uint32_t size)
        : d_(d), handle_(handle), size_(size) {}

    // Reads the header and the directory, and keeps every non-zero offset, sorted.
    Result<DamageReport> directory() {
        LibraryHeader header;
        if (dos::Error e = moveTo(d_, handle_, 0)) return unread(e);
        if (dos::Error e = readWhole(d_, handle_, header.bytes)) return unread(e);
        const uint8_t fonts = header.fontCount();
        if (fonts > kMaxReadableFonts)
            return damaged(Damage::TooManyFonts, LibraryHeader::kFontCountField);
        directoryEnd_ = kHeaderSize + kEntrySize * fonts;
        if (directoryEnd_ > size_) return damaged(Damage::DirectoryCutShort, size_);

        std::array<uint8_t, kMaxReadableFonts * kEntrySize> directory{};
        std::span<uint8_t> entries(directory.data(), size_t{kEntrySize} * fonts);
        if (dos::Error e = readWhole(d_, handle_, entries)) return unread(e);
        for (uint32_t f = 0; f < fonts; ++f) {
            const uint32_t at = kHeaderSize + kEntrySize * f;
            FontEntry entry{entries.subspan(size_t{kEntrySize} * f).first<kEntrySize>()};
            std::span<const uint8_t> name = entry.name();
            if (std::find(name.begin(), name.end(), uint8_t{0}) == name.end())
                return damaged(Damage::NameWithoutNul, at + kEntryNameOffset);
            const size_t before = count_;
            for (BlockOffset offset : entry.offsets())
                if (uint32_t x = offset.get(); x != 0)
                    offsets_[count_++] = {x, at + offsetField(offset.sizeIndex, offset.styleIndex)};
            if (count_ == before) return damaged(Damage::FontWithoutBlock, at);
        }
        std::sort(offsets_.begin(), offsets_.begin() + static_cast<std::ptrdiff_t>(count_));
        return {};
    }

    // The blocks, walked from the directory's end, must meet the sorted offsets one for one: an
    // offset that is no block's position, two offsets of one block and a block that no offset
    // names all break the match. Whatever breaks it first in the file's order is reported.
    Result<DamageReport> blocks(const EachBlock& each) {
        uint32_t position = directoryEnd_;
        size_t next = 0;
        std::array<uint8_t, kBlockHeaderSize> bytes{};
        while (position < size_) {
            // An offset short of this block names a place inside the directory or an earlier
            // block.
            if (next < count_ && offsets_[next].block < position)
                return damaged(Damage::NamesNoBlock, offsets_[next].field);
            if (kBlockHeaderSize > size_ - position)
                return damaged(Damage::HeaderCutShort, position);
            if (dos::Error e = moveTo(d_, handle_, position)) return unread(e);
            if (dos::Error e = readWhole(d_, handle_, bytes)) return unread(e);
            BlockHeader block = BlockHeader::decode(bytes);
            const uint32_t data = position + kBlockHeaderSize;
            if (block.dataOffset != data) return damaged(Damage::NotABlock, position);
            if (block.length > size_ - data) return damaged(Damage::LengthPastEnd, position);
            if (next == count_ || offsets_[next].block != position)
                return damaged(Damage::Unnamed, position);
            if (++next < count_ && offsets_[next].block == position)
                return damaged(Damage::NamedTwice, offsets_[next].field);
            if (each) each(block);
            position = data + block.length;
        }
        // What is left names places beyond the last block.
        if (next < count_) return damaged(Damage::NamesNoBlock, offsets_[next].field);
        return {};
    }

  private:
    dos::Dos& d_;
    dos::Handle handle_;
    uint32_t size_;
    uint32_t directoryEnd_ = kHeaderSize;
    std::array<NamedOffset, kMaxOffsets> offsets_{};
    size_t count_ = 0;
};

}  // namespace

Result<DamageReport> checkLibrary(dos::Dos& d, dos::Handle handle, const EachBlock& each) {
    dos::Result<uint32_t> end = d.seek(handle, 0, dos::SeekFrom::End);
    if (!end.ok()) return unread(end.error);
    // Too short to hold a signature: no fonts, nothing to break.
    if (end.value < kHeaderSize) return {};
    LibraryCheck check(d, handle, end.value);
    Result<DamageReport> checked = check.directory();
    return checked.ok() ? check.blocks(each) : checked;
}

Result<> checkCurrentLibrary(Library& library, dos::Handle handle) {
    std::optional<dos::FileStamp>& sound = library.state.soundStamp;
    // Taken before the walk, so that a change made while it runs shows at the next comparison.
    const dos::Result<dos::FileStamp> now = library.dos().stamp(handle);
    if (now.ok() && sound == now.value) return {};
    const Result<> checked = checkLibrary(library.dos(), handle).as();
    if (checked.ok() && now.ok())
        sound = now.value;
    else
        sound.reset();
    return checked;
}

bool isDamaged(dos::Dos& dos, dos::Handle handle) {
    return !checkLibrary(dos, handle).ok();
}

Result<bool> beginsAsLibrary(dos::Dos& dos, std::string_view path) {
    const dos::Result<dos::OpenFile> opened = dos::OpenFile::open(dos, path, dos::Access::Read);
    if (!opened.ok()) return {false};
    LibraryHeader header;
    const dos::Error read = readWhole(dos, opened.value.handle(), header.bytes);
    if (read != dos::kOk && read != dos::kHandleEof) return notRead(read).as<bool>();
    return {read == dos::kOk && (header.hasSignature(kProportionalSignature) ||
                                 header.hasSignature(kMonospacedSignature))};
}

Result<> readDirectory(Library& library, dos::Handle handle) {
    LibraryState& s = library.state;
    dos::Dos& d = library.dos();
    releaseDirectory(library);

    // A short header (an empty or truncated file) is no header: no signature, no fonts.
    s.header = LibraryHeader{};
    if (dos::Error e = readWhole(d, handle, s.header.bytes)) {
        s.header = LibraryHeader{};
        if (e != dos::kHandleEof) return notRead(e);
    }
    // The check comes first, so that a header of no fonts with more bytes after it is damaged
    // here too, as every other command finds it.
    if (Result<> checked = checkCurrentLibrary(library, handle); !checked.ok()) return checked;
    if (s.header.fontCount() == 0) return failure(Status::NoFonts);

    const uint32_t bytes = kEntrySize * s.header.fontCount();
    dos::Result<dos::MemoryBlock> block = dos::MemoryBlock::forBytes(d, bytes);
    if (!block.ok()) return failure(Status::NoMemory);
    if (dos::Error e = moveTo(d, handle, kHeaderSize)) return notRead(e);
    // The check found the directory whole: the file ends short of it only if it changed since.
    if (dos::Error e = readWhole(d, handle, block.value.bytes().first(bytes)))
        return e == dos::kHandleEof ? failure(Status::Damaged) : notRead(e);
    s.directory = DirectoryCopy(std::move(block.value));
    return {};
}

SizeList listSizes(const Library& library, uint16_t font) {
    SizeList list;
    FontEntry entry = library.state.directory.entry(font);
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

Result<BlockLocation> findBlock(Library& library, dos::Handle handle, uint16_t font, uint8_t size,
                                uint8_t styleBits) {
    FontEntry entry = library.state.directory.entry(font);
    const uint8_t sizeIndex = findSizeSlot(entry, size);
    if (sizeIndex >= kSizeCount) return {};
    const uint32_t wanted = (styleBits >> 1) & (kStyleCount - 1);
    uint32_t offset = 0;
    for (uint32_t step = 0; step < kStyleCount && offset == 0; ++step)
        offset = entry.blockOffset(sizeIndex, (wanted + step) % kStyleCount);
    if (offset == 0) return {};

    std::array<uint8_t, kBlockHeaderSize> bytes{};
    dos::Dos& d = library.dos();
    if (dos::Error e = moveTo(d, handle, offset)) return notRead(e).as<BlockLocation>();
    if (dos::Error e = readWhole(d, handle, bytes)) return notRead(e).as<BlockLocation>();
    const BlockHeader block = BlockHeader::decode(bytes);
    return {{offset + kBlockHeaderSize, block.length, block.printFlag}};
}

void releaseDirectory(Library& library) {
    library.state.directory.release();
}

}  // namespace library
