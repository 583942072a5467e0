// salvage: every block of a damaged library that can be trusted, in a sound new one.
//
// A block is intact when its header is where the walk stands, its dataOffset is its own
// position + 11 (the one mark a block carries) and its length ends it at the file's end or at
// the next block's mark, so that a length that was changed cannot swallow or cut what follows.
// The walk goes from the directory's end block by block; where a block is not intact it goes on
// at the next mark. An intact block goes into NEW when exactly one offset of a sound directory
// entry (its name ends in a NUL) names it, under that entry's name, size and style; one that none
// names cannot be put back in its place and, if it holds data, is written aside as NEW.lost-1,
// NEW.lost-2, ..., at most as many as a library can hold. What is kept in memory is bounded by
// the directory and that many blocks, whatever the file's size: the losses are counted, and only
// the first few of each kind are told one by one.
#include <algorithm>
#include <array>

#include "cli/Commands.h"
#include "cli/NewFile.h"
#include "cli/Printable.h"
#include "cli/Progress.h"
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

// As many blocks as a library can hold: the most that are written aside.
constexpr size_t kMostAside = size_t{library::kMaxFonts} * library::kOffsetsPerEntry;

// An offset of a directory entry and what it names.
struct Offset {
    uint32_t at = 0;
    size_t entry = 0;  // from 0
    uint8_t sizeIndex = 0, styleIndex = 0;
    bool sound = false;   // its entry's name ends in a NUL
    bool twice = false;   // another sound offset names the same block
    bool intact = false;  // an intact block stands where it points
    std::string what;     // the entry's font, size and style in words
};

// An intact block to be kept or set aside.
struct Found {
    uint32_t position = 0;
    BlockHeader header;
    const Offset* namedBy = nullptr;  // for one to be kept
};

// Losses of one kind: how many, their bytes, and the first few in words; the rest are told in
// one line.
struct Tally {
    static constexpr size_t kTold = 3;
    std::string more;  // what the rest are, after "lost N more "
    bool withBytes = false;
    size_t count = 0;
    uint64_t bytes = 0, toldBytes = 0;
    std::vector<std::string> told{};

    template <typename Words>
    void add(uint64_t lostBytes, const Words& words) {
        bytes += lostBytes;
        if (++count > kTold) return;
        told.push_back(words());
        toldBytes += lostBytes;
    }
    void tell(std::ostream& out) const {
        for (const std::string& line : told)
            out << "lost " << line << "\n";
        if (count <= told.size()) return;
        out << "lost " << count - told.size() << " more " << more;
        if (withBytes) out << ", " << bytes - toldBytes << " bytes";
        out << "\n";
    }
};

// What the walk and the directory could not account for.
struct Losses {
    Tally stretches{"stretches with no intact block", true};
    Tally offsets{"directory offsets with no intact block where they point"};
    Tally unsound{"directory offsets of entries whose names have no NUL"};
    Tally twice{"directory offsets that name a block another names"};
    Tally empty{"empty blocks named by no sound entry"};
    Tally beyond{
        "blocks named by no sound entry, past the " + std::to_string(kMostAside) + " set aside",
        true};
    uint32_t stretchFrom = 0, stretchTo = 0;  // the stretch that may still grow

    bool any() const {
        return stretchTo > stretchFrom || stretches.count + offsets.count + unsound.count +
                                                  twice.count + empty.count + beyond.count >
                                              0;
    }
    size_t offsetsLost() const { return offsets.count + unsound.count + twice.count; }
    void tell(std::ostream& out) const {
        for (const Tally* kind : {&offsets, &unsound, &twice, &stretches, &empty, &beyond})
            kind->tell(out);
    }
};

// DAMAGED, read by position.
struct Damaged {
    dos::Dos& dos;
    dos::Handle handle;
    uint32_t size;

    // Whether all of `into` could be read from `at`: what cannot be read is passed over, as
    // damage is, so no reason is kept.
    bool read(uint32_t at, std::span<uint8_t> into) const {
        return library::moveTo(dos, handle, at) == dos::kOk &&
               library::readWhole(dos, handle, into) == dos::kOk;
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

// Tells the stretch that was growing, if any.
void closeStretch(Losses& losses) {
    const uint32_t from = losses.stretchFrom, to = losses.stretchTo;
    if (to > from)
        losses.stretches.add(to - from, [&] {
            return std::to_string(to - from) + " bytes from byte " + std::to_string(from) +
                   ": no intact block";
        });
    losses.stretchFrom = losses.stretchTo = 0;
}

// The stretch [from, to) holds no intact block; one that goes on from the last is the same.
void addStretch(Losses& losses, uint32_t from, uint32_t to) {
    if (from >= to) return;
    if (losses.stretchTo > losses.stretchFrom && losses.stretchTo == from) {
        losses.stretchTo = to;
        return;
    }
    closeStretch(losses);
    losses.stretchFrom = from;
    losses.stretchTo = to;
}

std::string blockWords(std::span<const uint8_t> name, uint8_t sizeIndex, uint8_t styleIndex) {
    return quoted(name) + " " + std::string(library::kSizeLabels[sizeIndex]) + " points " +
           styleName(styleIndex);
}

// The directory's `entries` entries: each one's name (empty for one without its NUL) and every
// offset they hold, in directory order; two sound offsets naming one place are marked twice.
std::vector<Offset> readOffsets(const std::vector<uint8_t>& directory, size_t entries,
                                std::vector<std::vector<uint8_t>>& names) {
    std::vector<Offset> offsets;
    names.assign(entries, {});
    for (size_t f = 0; f < entries; ++f) {
        std::vector<uint8_t> bytes(
            directory.begin() + static_cast<std::ptrdiff_t>(f * kEntrySize),
            directory.begin() + static_cast<std::ptrdiff_t>((f + 1) * kEntrySize));
        const library::FontEntry entry{std::span(bytes).first<kEntrySize>()};
        const std::span<const uint8_t> field = entry.name();
        const bool sound = std::find(field.begin(), field.end(), uint8_t{0}) != field.end();
        if (sound) names[f].assign(field.begin(), storedName(field).end());
        for (library::BlockOffset offset : entry.offsets()) {
            if (offset.get() == 0) continue;
            Offset o;
            o.at = offset.get();
            o.entry = f;
            o.sizeIndex = offset.sizeIndex;
            o.styleIndex = offset.styleIndex;
            o.sound = sound;
            o.what = sound ? blockWords(names[f], offset.sizeIndex, offset.styleIndex)
                           : "font " + std::to_string(f + 1) + " (its name has no NUL) " +
                                 std::string(library::kSizeLabels[offset.sizeIndex]) + " points " +
                                 styleName(offset.styleIndex);
            offsets.push_back(std::move(o));
        }
    }
    for (Offset& o : offsets)
        o.twice = o.sound && std::count_if(offsets.begin(), offsets.end(), [&](const Offset& x) {
                                 return x.sound && x.at == o.at;
                             }) > 1;
    return offsets;
}

// What the walk finds: the blocks to keep and to set aside, in the order they lie in.
struct Walked {
    std::vector<Found> kept, aside;
    size_t intact = 0;  // intact blocks of every kind
};

// Walks the blocks from `start` to the end of the file; `byPlace` are the offsets sorted by
// where they point.
Walked walkBlocks(const Damaged& file, uint32_t start, const std::vector<Offset*>& byPlace,
                  Losses& losses, Progress& progress, std::string_view path) {
    Walked walked;
    uint32_t p = start;
    while (p < file.size) {
        progress.at(p, path);
        std::array<uint8_t, kBlockHeaderSize> bytes{};
        if (kBlockHeaderSize <= file.size - p && file.read(p, bytes)) {
            const BlockHeader header = BlockHeader::decode(bytes);
            const uint64_t end = uint64_t{p} + kBlockHeaderSize + header.length;
            if (header.dataOffset == p + kBlockHeaderSize && end <= file.size &&
                (end == file.size || file.markAt(static_cast<uint32_t>(end)))) {
                ++walked.intact;
                Found block{p, header};
                auto named =
                    std::lower_bound(byPlace.begin(), byPlace.end(), p,
                                     [](const Offset* o, uint32_t at) { return o->at < at; });
                for (; named != byPlace.end() && (*named)->at == p; ++named) {
                    (*named)->intact = true;
                    if ((*named)->sound && !(*named)->twice) block.namedBy = *named;
                }
                if (block.namedBy != nullptr) {
                    walked.kept.push_back(block);
                } else if (header.length == 0) {
                    losses.empty.add(kBlockHeaderSize, [&] {
                        return "the empty block at byte " + std::to_string(p) +
                               ": named by no sound entry";
                    });
                } else if (walked.aside.size() < kMostAside) {
                    walked.aside.push_back(block);
                } else {
                    losses.beyond.add(end - p, [&] {
                        return std::to_string(header.length) + " bytes from byte " +
                               std::to_string(p) + ": named by no sound entry, past the " +
                               std::to_string(kMostAside) + " set aside";
                    });
                }
                p = static_cast<uint32_t>(end);
                continue;
            }
        }
        const uint32_t next = file.nextMark(p + 1).value_or(file.size);
        addStretch(losses, p, next);
        p = next;
    }
    closeStretch(losses);
    return walked;
}

// What the offsets that kept no block lost.
void tallyOffsets(const std::vector<Offset>& offsets, Losses& losses) {
    for (const Offset& o : offsets) {
        if (!o.intact)
            losses.offsets.add(
                0, [&] { return o.what + ": no intact block at byte " + std::to_string(o.at); });
        else if (!o.sound)
            losses.unsound.add(0, [&] { return o.what + ": not named by a sound entry"; });
        else if (o.twice)
            losses.twice.add(0, [&] {
                return o.what + ": names the block at byte " + std::to_string(o.at) +
                       ", which another offset names";
            });
    }
}

// Writes through a buffer, so that the many small headers cost few writes.
struct Output {
    NewFiles& files;
    size_t file;
    std::vector<uint8_t> buffer{};

    Result<> put(std::span<const uint8_t> bytes) {
        buffer.insert(buffer.end(), bytes.begin(), bytes.end());
        return buffer.size() < 64 * 1024 ? Result<>{} : flush();
    }
    Result<> flush() {
        Result<> written = buffer.empty() ? Result<>{} : files.write(file, buffer);
        buffer.clear();
        return written;
    }
};

Result<> copyData(const Damaged& file, const Found& block, Output& out) {
    std::vector<uint8_t> chunk(64 * 1024);
    uint32_t at = block.position + kBlockHeaderSize;
    uint32_t remaining = block.header.length;
    while (remaining > 0) {
        const auto want = static_cast<size_t>(std::min<uint32_t>(remaining, 64 * 1024));
        if (!file.read(at, std::span(chunk).first(want)))
            return {.why = "the damaged library cannot be read"};
        if (Result<> put = out.put(std::span(chunk).first(want)); !put.ok()) return put;
        at += static_cast<uint32_t>(want);
        remaining -= static_cast<uint32_t>(want);
    }
    return {};
}

// The name of the next file aside, NEW.lost-N with the first N from `n` whose name is free.
std::string asideName(const std::string& newPath, unsigned& n) {
    for (;; ++n) {
        std::string name = newPath + ".lost-" + std::to_string(n);
        std::error_code ignored;
        if (!std::filesystem::exists(std::filesystem::symlink_status(name, ignored))) return name;
    }
}

// NEW: the header with its fontCount, the kept entries' first 22 bytes (reserved byte and name
// field) with the offsets of their kept blocks, then the kept blocks in the order they lay in.
Result<> writeNew(const Damaged& file, library::LibraryHeader header,
                  const std::vector<uint8_t>& directory, const std::vector<Found>& kept,
                  Output& out) {
    std::vector<uint16_t> fontOf(directory.size() / kEntrySize, 0);
    uint16_t fonts = 0;
    for (const Found& block : kept)
        fontOf[block.namedBy->entry] = 1;
    for (uint16_t& font : fontOf)
        if (font != 0) font = ++fonts;
    std::vector<uint8_t> entries(size_t{kEntrySize} * fonts, 0);
    for (size_t f = 0; f < fontOf.size(); ++f)
        if (fontOf[f] != 0)
            std::copy_n(
                directory.begin() + static_cast<std::ptrdiff_t>(f * kEntrySize),
                library::kSlotsOffset,
                entries.begin() + static_cast<std::ptrdiff_t>((fontOf[f] - 1u) * kEntrySize));
    std::vector<uint32_t> placed(kept.size(), 0);
    uint64_t position = kHeaderSize + uint64_t{kEntrySize} * fonts;
    for (size_t i = 0; i < kept.size(); ++i) {
        const Offset& named = *kept[i].namedBy;
        placed[i] = static_cast<uint32_t>(position);
        le::putDword(entries,
                     (fontOf[named.entry] - 1u) * kEntrySize +
                         library::offsetField(named.sizeIndex, named.styleIndex),
                     placed[i]);
        position += kBlockHeaderSize + uint64_t{kept[i].header.length};
    }
    header.setFontCount(static_cast<uint8_t>(fonts));
    Result<> written = out.put(header.bytes);
    if (written.ok()) written = out.put(entries);
    for (size_t i = 0; i < kept.size() && written.ok(); ++i) {
        BlockHeader moved = kept[i].header;
        moved.dataOffset = placed[i] + kBlockHeaderSize;
        std::array<uint8_t, kBlockHeaderSize> bytes{};
        moved.encode(bytes);
        written = out.put(bytes);
        if (written.ok()) written = copyData(file, kept[i], out);
    }
    return written.ok() ? out.flush() : written;
}

// Writes the blocks `aside` beside NEW, put on the disk together as extract's files are; how
// many stand.
size_t writeAside(const Run& run, const Damaged& file, NewFiles& files, const std::string& newPath,
                  const std::vector<Found>& aside) {
    size_t written = 0;
    // The files begun since the last flush and not dropped.
    std::vector<std::pair<std::string, const Found*>> begun;
    auto flush = [&] {
        const std::vector<Result<>> outcomes = files.finish();
        for (size_t i = 0; i < outcomes.size(); ++i) {
            const auto& [path, block] = begun[i];
            if (!outcomes[i].ok()) {
                run.error(path, *outcomes[i].why);
                continue;
            }
            ++written;
            run.say() << "aside " << printable(path) << ": " << block->header.length
                      << " bytes from byte " << block->position << ", named by no sound entry\n";
        }
        begun.clear();
    };
    unsigned n = 1;
    for (const Found& block : aside) {
        if (files.room() == 0) flush();
        const std::string path = asideName(newPath, n);
        ++n;
        const Result<size_t> made = files.begin(std::filesystem::path(path).filename().string());
        if (!made.ok()) {
            run.error(path, *made.why);
            continue;
        }
        Output out{files, made.value};
        Result<> copied = copyData(file, block, out);
        if (copied.ok()) copied = out.flush();
        if (!copied.ok()) {
            files.drop(made.value);
            run.error(path, *copied.why);
            continue;
        }
        begun.emplace_back(path, &block);
    }
    flush();
    return written;
}

}  // namespace

int salvageCommand(Run& run, const Arguments& arguments) {
    const std::string_view damagedPath = arguments.operands[0];
    const std::string newPath(arguments.operands[1]);
    Session session(run.hook);
    const Result<OpenLibrary> opened = openForReading(session, damagedPath);
    if (!opened.ok()) {
        run.error(damagedPath, *opened.why);
        return kNothingSaved;
    }
    dos::Dos& d = session.dos();
    const Damaged file{d, opened.value.handle(), opened.value.size};
    library::LibraryHeader header;
    if (file.size < kHeaderSize || !file.read(0, header.bytes)) {
        run.error(damagedPath, "too short to hold a library's header: nothing could be saved");
        return kNothingSaved;
    }
    // NEW is taken before anything is read, so that a name in use ends the salvage at once.
    const std::filesystem::path newFile(newPath);
    Result<std::unique_ptr<NewFiles>> newFiles =
        NewFiles::in(newFile.parent_path(), Naming::Exclusive, run.hook);
    if (!newFiles.ok()) {
        run.error(newPath, *newFiles.why);
        return kNothingSaved;
    }
    NewFiles& files = *newFiles.value;
    const Result<size_t> made = files.begin(newFile.filename().string());
    if (!made.ok()) {
        run.error(newPath, *made.why);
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
    // The entries that lie whole before the first block, as many as a readable directory holds.
    const size_t entries = std::min<size_t>(
        {header.fontCount(), library::kMaxReadableFonts, (start - kHeaderSize) / kEntrySize});
    std::vector<uint8_t> directory(entries * kEntrySize);
    if (!file.read(kHeaderSize, directory)) {
        run.error(damagedPath, "cannot be read");
        return kNothingSaved;
    }
    std::vector<std::vector<uint8_t>> names;
    std::vector<Offset> offsets = readOffsets(directory, entries, names);
    std::vector<Offset*> byPlace;
    byPlace.reserve(offsets.size());
    for (Offset& o : offsets)
        byPlace.push_back(&o);
    std::sort(byPlace.begin(), byPlace.end(),
              [](const Offset* x, const Offset* y) { return x->at < y->at; });
    Walked walked;
    {
        Progress progress(run, "salvage", file.size, false);
        walked = walkBlocks(file, start, byPlace, losses, progress, damagedPath);
    }
    tallyOffsets(offsets, losses);

    // Nothing to keep and nothing to set aside is said once, and nothing is written.
    if (walked.kept.empty() && walked.aside.empty() && losses.any()) {
        run.error(damagedPath, walked.intact == 0
                                   ? "no block of a library found"
                                   : "no block that holds data found: nothing could be saved");
        return kNothingSaved;
    }
    Output out{files, made.value};
    if (const Result<> written = writeNew(file, header, directory, walked.kept, out);
        !written.ok()) {
        run.error(newPath, *written.why);
        return kNothingSaved;
    }
    if (const std::vector<Result<>> outcome = files.finish(); !outcome.front().ok()) {
        run.error(newPath, *outcome.front().why);
        return kNothingSaved;
    }
    for (const Found& block : walked.kept)
        run.say() << "kept "
                  << blockWords(names[block.namedBy->entry], block.namedBy->sizeIndex,
                                block.namedBy->styleIndex)
                  << ": " << block.header.length << " bytes from byte " << block.position << "\n";

    const size_t asideCount = writeAside(run, file, files, newPath, walked.aside);
    losses.tell(run.say());
    const uint64_t lostBytes = losses.stretches.bytes + losses.beyond.bytes + losses.empty.bytes;
    run.say() << printable(newPath) << ": " << walked.kept.size() << " kept, " << asideCount
              << " written aside, " << losses.offsetsLost() << " directory offsets and "
              << lostBytes << " bytes lost\n";
    return walked.aside.empty() && !losses.any() ? kSuccess : kFailure;
}

}  // namespace cli
