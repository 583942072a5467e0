// salvage: every block of a damaged library that can be trusted, in a sound new one.
//
// A block is intact when its header is where the walk stands, its dataOffset is its own
// position + 11 (the one mark a block carries) and its length ends it at the file's end or at
// the next block's mark, so that a length that was changed cannot swallow or cut what follows.
// The walk goes from the directory's end block by block; where a block is not intact it goes on
// at the next mark. An intact block goes into NEW when a sound directory entry (its name ends in
// a NUL) names it, under that entry's name, size and style; one that none names cannot be put
// back in its place and is written aside as NEW.lost-1, NEW.lost-2, ...
#include <algorithm>
#include <array>

#include "cli/Commands.h"
#include "cli/NewFile.h"
#include "cli/Words.h"
#include "common/LittleEndian.h"
#include "library/Directory.h"
#include "library/FileIo.h"

namespace cli {

namespace {

using library::BlockHeader;
using library::kBlockHeaderSize;
using library::kEntrySize;
using library::kHeaderSize;

constexpr int kUnnamed = -1;
constexpr int kNamedTwice = -2;

struct Found {
    uint32_t position = 0;
    BlockHeader header;
    int entry = kUnnamed;  // the directory entry (from 0) that names it
    uint8_t sizeIndex = 0, styleIndex = 0;
    std::string namedAs;  // that entry's font, size and style in words
};

// What the walk and the directory could not account for.
struct Losses {
    std::vector<std::pair<uint32_t, uint32_t>> stretches;  // bytes [first, second) of no block
    std::vector<std::string> names;                        // directory offsets left without
};

// DAMAGED, read by position.
struct Damaged {
    dos::Dos& dos;
    dos::Handle handle;
    uint32_t size;

    bool read(uint32_t at, std::span<uint8_t> into) const {
        return library::seekTo(dos, handle, at) && library::readFully(dos, handle, into);
    }
    // Whether a block's mark stands at `at`: the dword there is at + 11.
    bool markAt(uint32_t at) const {
        std::array<uint8_t, 4> mark{};
        return at <= size - 4 && read(at, mark) && le::getDword(mark, 0) == uint64_t{at} + 11;
    }
    // The first mark at `from` or after.
    std::optional<uint32_t> nextMark(uint32_t from) const {
        std::vector<uint8_t> chunk(64 * 1024);
        while (size >= 4 && from <= size - 4) {
            const auto want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), size - from));
            if (!read(from, std::span(chunk).first(want))) return std::nullopt;
            for (size_t i = 0; i + 4 <= want; ++i)
                if (le::getDword(chunk, i) == uint64_t{from} + i + 11)
                    return static_cast<uint32_t>(from + i);
            from += static_cast<uint32_t>(want - 3);  // a mark may straddle two chunks
        }
        return std::nullopt;
    }
};

void addStretch(Losses& losses, uint32_t from, uint32_t to) {
    if (from >= to) return;
    if (!losses.stretches.empty() && losses.stretches.back().second == from)
        losses.stretches.back().second = to;
    else
        losses.stretches.emplace_back(from, to);
}

// Walks the blocks from `start` to the end of the file.
std::vector<Found> walkBlocks(const Damaged& file, uint32_t start, Losses& losses) {
    std::vector<Found> found;
    uint32_t p = start;
    while (p < file.size) {
        std::array<uint8_t, kBlockHeaderSize> bytes{};
        if (kBlockHeaderSize <= file.size - p && file.read(p, bytes)) {
            const BlockHeader header = BlockHeader::decode(bytes);
            const uint64_t end = uint64_t{p} + kBlockHeaderSize + header.length;
            if (header.dataOffset == p + kBlockHeaderSize && end <= file.size &&
                (end == file.size || file.markAt(static_cast<uint32_t>(end)))) {
                Found block;
                block.position = p;
                block.header = header;
                found.push_back(block);
                p = static_cast<uint32_t>(end);
                continue;
            }
        }
        const uint32_t next = file.nextMark(p + 1).value_or(file.size);
        addStretch(losses, p, next);
        p = next;
    }
    return found;
}

std::string blockWords(std::span<const uint8_t> name, uint8_t sizeIndex, uint8_t styleIndex) {
    return quoted(name) + " " + std::string(library::kSizeLabels[sizeIndex]) + " points " +
           styleName(styleIndex);
}

// Names the found blocks from the `entries` directory entries; returns the entries' names.
std::vector<std::vector<uint8_t>> nameBlocks(const std::vector<uint8_t>& directory, size_t entries,
                                             std::vector<Found>& found, Losses& losses) {
    std::vector<std::vector<uint8_t>> names(entries);
    for (size_t f = 0; f < entries; ++f) {
        std::vector<uint8_t> bytes(
            directory.begin() + static_cast<std::ptrdiff_t>(f * kEntrySize),
            directory.begin() + static_cast<std::ptrdiff_t>((f + 1) * kEntrySize));
        const library::FontEntry entry{std::span(bytes).first<kEntrySize>()};
        const std::span<const uint8_t> field = entry.name();
        const bool sound = std::find(field.begin(), field.end(), uint8_t{0}) != field.end();
        if (sound) names[f].assign(field.begin(), storedName(field).end());
        for (library::BlockOffset offset : entry.offsets()) {
            const uint32_t at = offset.get();
            if (at == 0) continue;
            const auto block = std::lower_bound(
                found.begin(), found.end(), at,
                [](const Found& b, uint32_t position) { return b.position < position; });
            const bool intact = block != found.end() && block->position == at;
            const std::string what =
                sound ? blockWords(names[f], offset.sizeIndex, offset.styleIndex)
                      : "font " + std::to_string(f + 1) + " (its name has no NUL) " +
                            std::string(library::kSizeLabels[offset.sizeIndex]) + " points " +
                            styleName(offset.styleIndex);
            if (!sound || !intact) {
                losses.names.push_back(what + ": " +
                                       (intact ? "not named by a sound entry"
                                               : "no intact block at byte " + std::to_string(at)));
            } else if (block->entry != kUnnamed) {
                // Two offsets name one block: neither can be trusted with it.
                losses.names.push_back(what + ": names the block at byte " + std::to_string(at) +
                                       ", which another offset names");
                if (block->entry != kNamedTwice) losses.names.push_back(block->namedAs + ": too");
                block->entry = kNamedTwice;
            } else {
                block->entry = static_cast<int>(f);
                block->sizeIndex = offset.sizeIndex;
                block->styleIndex = offset.styleIndex;
                block->namedAs = what;
            }
        }
    }
    for (Found& block : found)
        if (block.entry == kNamedTwice) block.entry = kUnnamed;
    return names;
}

// Writes through a buffer, so that the many small headers cost few writes.
struct Output {
    NewFile& file;
    std::string& why;
    std::vector<uint8_t> buffer{};

    bool put(std::span<const uint8_t> bytes) {
        buffer.insert(buffer.end(), bytes.begin(), bytes.end());
        return buffer.size() < 64 * 1024 || flush();
    }
    bool flush() {
        const bool written = file.write(buffer, why);
        buffer.clear();
        return written;
    }
};

bool copyData(const Damaged& file, const Found& block, Output& out) {
    std::vector<uint8_t> chunk(64 * 1024);
    uint32_t at = block.position + kBlockHeaderSize;
    uint32_t remaining = block.header.length;
    while (remaining > 0) {
        const auto want = static_cast<size_t>(std::min<uint32_t>(remaining, 64 * 1024));
        if (!file.read(at, std::span(chunk).first(want))) {
            out.why = "the damaged library cannot be read";
            return false;
        }
        if (!out.put(std::span(chunk).first(want))) return false;
        at += static_cast<uint32_t>(want);
        remaining -= static_cast<uint32_t>(want);
    }
    return true;
}

// The name of the next file aside, NEW.lost-N with the first N whose name is free.
std::string asideName(const std::string& newPath, unsigned& n) {
    for (;; ++n) {
        std::string name = newPath + ".lost-" + std::to_string(n);
        std::error_code ignored;
        if (!std::filesystem::exists(std::filesystem::symlink_status(name, ignored))) return name;
    }
}

// NEW: the header with its fontCount, the kept entries' first 22 bytes (reserved byte and name
// field) with the offsets of their kept blocks, then the kept blocks in the order they lay in.
bool writeNew(const Damaged& file, library::LibraryHeader header,
              const std::vector<uint8_t>& directory, const std::vector<Found>& found,
              NewFile& newFile, std::string& why) {
    std::vector<uint16_t> fontOf(directory.size() / kEntrySize, 0);
    uint16_t fonts = 0;
    for (const Found& block : found)
        if (block.entry >= 0 && fontOf[static_cast<size_t>(block.entry)] == 0)
            fontOf[static_cast<size_t>(block.entry)] = 1;
    for (uint16_t& font : fontOf)
        if (font != 0) font = ++fonts;
    std::vector<uint8_t> entries(size_t{kEntrySize} * fonts, 0);
    for (size_t f = 0; f < fontOf.size(); ++f)
        if (fontOf[f] != 0)
            std::copy_n(
                directory.begin() + static_cast<std::ptrdiff_t>(f * kEntrySize),
                library::kSlotsOffset,
                entries.begin() + static_cast<std::ptrdiff_t>((fontOf[f] - 1u) * kEntrySize));
    std::vector<uint32_t> placed(found.size(), 0);
    uint64_t position = kHeaderSize + uint64_t{kEntrySize} * fonts;
    for (size_t i = 0; i < found.size(); ++i) {
        const Found& block = found[i];
        if (block.entry < 0) continue;
        placed[i] = static_cast<uint32_t>(position);
        le::putDword(entries,
                     (fontOf[static_cast<size_t>(block.entry)] - 1u) * kEntrySize +
                         library::offsetField(block.sizeIndex, block.styleIndex),
                     placed[i]);
        position += kBlockHeaderSize + uint64_t{block.header.length};
    }
    header.setFontCount(static_cast<uint8_t>(fonts));
    Output out{newFile, why};
    if (!out.put(header.bytes) || !out.put(entries)) return false;
    for (size_t i = 0; i < found.size(); ++i) {
        if (found[i].entry < 0) continue;
        BlockHeader moved = found[i].header;
        moved.dataOffset = placed[i] + kBlockHeaderSize;
        std::array<uint8_t, kBlockHeaderSize> bytes{};
        moved.encode(bytes);
        if (!out.put(bytes) || !copyData(file, found[i], out)) return false;
    }
    return out.flush() && newFile.finish(why);
}

}  // namespace

int salvageCommand(Run& run, const Arguments& arguments) {
    const std::string_view damagedPath = arguments.operands[0];
    const std::string newPath(arguments.operands[1]);
    constexpr int kNothingSaved = 2;
    Session session(run.hook);
    std::string why;
    const std::optional<OpenLibrary> opened = openForReading(session, damagedPath, why);
    if (!opened) {
        run.error(damagedPath, why);
        return kNothingSaved;
    }
    dos::Dos& d = session.dos();
    const Damaged file{d, opened->handle, opened->size};
    struct Closer {
        dos::Dos& d;
        dos::Handle h;
        ~Closer() { d.close(h); }
    } closer{d, opened->handle};
    library::LibraryHeader header;
    if (file.size < kHeaderSize || !file.read(0, header.bytes)) {
        run.error(damagedPath, "too short to hold a library's header: nothing could be saved");
        return kNothingSaved;
    }
    // NEW is taken before anything is read, so that a name in use ends the salvage at once.
    std::unique_ptr<NewFile> newFile = NewFile::begin(newPath, why);
    if (!newFile) {
        run.error(newPath, why);
        return kNothingSaved;
    }

    // The walk starts where the directory as the header counts it ends, or else at the first
    // mark after the header.
    const uint32_t directoryEnd = kHeaderSize + kEntrySize * header.fontCount();
    Losses losses;
    uint32_t start = std::min(directoryEnd, file.size);
    if (directoryEnd > file.size || (start < file.size && !file.markAt(start))) {
        start = file.nextMark(kHeaderSize).value_or(file.size);
        addStretch(losses, std::min(directoryEnd, file.size), start);
    }
    std::vector<Found> found = walkBlocks(file, start, losses);
    // The entries that lie whole before the first block, as many as a readable directory holds.
    const size_t entries = std::min<size_t>(
        {header.fontCount(), library::kMaxReadableFonts, (start - kHeaderSize) / kEntrySize});
    std::vector<uint8_t> directory(entries * kEntrySize);
    if (!file.read(kHeaderSize, directory)) {
        run.error(damagedPath, "cannot be read");
        return kNothingSaved;
    }
    const std::vector<std::vector<uint8_t>> names = nameBlocks(directory, entries, found, losses);

    const auto kept = static_cast<size_t>(
        std::count_if(found.begin(), found.end(), [](const Found& b) { return b.entry >= 0; }));
    const bool anyLost = !losses.stretches.empty() || !losses.names.empty();
    if (found.empty() && anyLost) {
        for (const std::string& lost : losses.names)
            run.say() << "lost " << lost << "\n";
        run.error(damagedPath, "no intact block: nothing could be saved");
        return kNothingSaved;
    }
    if (!writeNew(file, header, directory, found, *newFile, why)) {
        run.error(newPath, why);
        return kNothingSaved;
    }

    int status = kept == found.size() && !anyLost ? kSuccess : kFailure;
    unsigned n = 1;
    for (const Found& block : found) {
        if (block.entry >= 0) {
            run.say() << "kept "
                      << blockWords(names[static_cast<size_t>(block.entry)], block.sizeIndex,
                                    block.styleIndex)
                      << ": " << block.header.length << " bytes from byte " << block.position
                      << "\n";
            continue;
        }
        const std::string aside = asideName(newPath, n);
        std::unique_ptr<NewFile> asideFile = NewFile::begin(aside, why);
        if (!asideFile) {
            run.error(aside, why);
            continue;
        }
        Output out{*asideFile, why};
        if (!copyData(file, block, out) || !out.flush() || !asideFile->finish(why)) {
            run.error(aside, why);
            continue;
        }
        run.say() << "aside " << printable(aside) << ": " << block.header.length
                  << " bytes from byte " << block.position << ", named by no sound entry\n";
    }
    for (const std::string& lost : losses.names)
        run.say() << "lost " << lost << "\n";
    uint64_t lostBytes = 0;
    for (const auto& [from, to] : losses.stretches) {
        run.say() << "lost " << to - from << " bytes from byte " << from << ": no intact block\n";
        lostBytes += to - from;
    }
    run.say() << printable(newPath) << ": " << kept << " kept, " << found.size() - kept
              << " written aside, " << losses.names.size() << " directory offsets and " << lostBytes
              << " bytes lost\n";
    return status;
}

}  // namespace cli
