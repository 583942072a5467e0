// What the commands share: telling of faults, reaching a library for reading, and walking what
// its directory holds.
#include <algorithm>

#include "cli/Commands.h"
#include "cli/Help.h"
#include "cli/Words.h"
#include "library/Directory.h"
#include "library/FileIo.h"

namespace cli {

int Run::usageError(std::string_view what) const {
    err << "glyphary: " << what << "\n" << usageText(command);
    return kUsage;
}

void Run::error(std::string_view file, std::string_view what) const {
    err << "glyphary: " << printable(file) << ": " << what << "\n";
}

std::ostream& Run::say() const {
    return quiet ? nowhere : out;
}

std::unique_ptr<Session> Run::session() const {
    std::string why;
    std::unique_ptr<Session> session = Session::open(why, hook);
    if (!session) err << "glyphary: " << why << "\n";
    return session;
}

std::string_view dosErrorWords(dos::Error error) {
    switch (error) {
        case dos::kFileNotFound:
        case dos::kPathNotFound:
            return "No such file or directory";
        case dos::kAccessDenied:
            return "Permission denied";
        case dos::kTooManyOpenFiles:
            return "Too many open files";
        case dos::kInsufficientMemory:
            return "Not enough memory";
        case dos::kDiskFull:
            return "No space left on device";
        case dos::kReadFault:
            return "cannot be read";
        case dos::kWriteFault:
            return "cannot be written";
        default:
            return "cannot be used";
    }
}

std::optional<OpenLibrary> openForReading(Session& session, std::string_view path,
                                          std::string& why) {
    const std::optional<std::string> reached = session.reach(Slot::Library, path, why);
    if (!reached) return std::nullopt;
    dos::Dos& d = session.dos();
    const dos::Result<dos::Handle> opened = d.open(*reached, dos::Access::Read);
    if (!opened.ok()) {
        why = dosErrorWords(opened.error);
        return std::nullopt;
    }
    const dos::Result<uint32_t> end = d.seek(opened.value, 0, dos::SeekFrom::End);
    if (!end.ok() || !d.seek(opened.value, 0, dos::SeekFrom::Start).ok()) {
        d.close(opened.value);
        why = "cannot be read";
        return std::nullopt;
    }
    return OpenLibrary{opened.value, end.value};
}

std::vector<StoredBlock> storedBlocks(library::Library& lib, dos::Handle handle) {
    std::vector<StoredBlock> blocks;
    const uint16_t fonts = lib.state.header.fontCount();
    for (uint16_t f = 1; f <= fonts; ++f) {
        const library::FontEntry entry = lib.state.directory.entry(f);
        const library::SizeList sizes = library::listSizes(lib, f);
        for (uint8_t k = 1; k <= sizes.sizeCount; ++k) {
            const uint8_t p = sizes.sizeIndexes[k - 1u];
            for (uint8_t s = 0; s < library::kStyleCount; ++s) {
                if (entry.blockOffset(p, s) == 0) continue;
                // Asked for a style the size holds, findBlock answers that very block.
                const library::BlockLocation at =
                    library::findBlock(lib, handle, f, k, static_cast<uint8_t>(s << 1));
                if (at.dataOffset == 0) return {};
                blocks.push_back(
                    {f, p, s, at.dataOffset - library::kBlockHeaderSize, at.length, at.printFlag});
            }
        }
    }
    return blocks;
}

std::optional<std::string> readContents(Session& session, const OpenLibrary& opened, Contents& c) {
    dos::Dos& d = session.dos();
    library::Library& lib = session.library();
    c.size = opened.size;
    const library::Status checked = library::checkLibrary(d, opened.handle, &c.damage);
    if (checked == library::Status::Failed) return "cannot be read";
    if (c.size >= library::kHeaderSize && (!library::seekTo(d, opened.handle, 0) ||
                                           !library::readFully(d, opened.handle, c.header.bytes)))
        return "cannot be read";
    if (checked != library::Status::Done || c.header.fontCount() == 0) return std::nullopt;
    const library::Status read = library::seekTo(d, opened.handle, 0)
                                     ? library::readDirectory(lib, opened.handle)
                                     : library::Status::Failed;
    if (read != library::Status::Done)
        return read == library::Status::NoMemory ? "Not enough memory" : "cannot be read";
    for (uint16_t f = 1; f <= c.header.fontCount(); ++f) {
        const std::span<const uint8_t> name = storedName(lib.state.directory.entry(f).name());
        c.names.emplace_back(name.begin(), name.end());
    }
    c.blocks = storedBlocks(lib, opened.handle);
    library::releaseDirectory(lib);
    if (c.blocks.empty()) return "cannot be read";
    return std::nullopt;
}

bool holdsLibrary(uint32_t size, const library::LibraryHeader& header) {
    return size >= library::kHeaderSize && (header.hasSignature(library::kProportionalSignature) ||
                                            header.hasSignature(library::kMonospacedSignature));
}

std::string damageText(const library::DamageReport& damage) {
    return "damaged: " + std::string(damageWords(damage.rule)) + " at byte " +
           std::to_string(damage.at);
}

uint16_t fontNamed(const library::LibraryState& state, std::span<const uint8_t> name) {
    const uint16_t fonts = state.header.fontCount();
    for (uint16_t f = 1; f <= fonts; ++f) {
        const std::span<const uint8_t> stored = storedName(state.directory.entry(f).name());
        if (std::equal(stored.begin(), stored.end(), name.begin(), name.end())) return f;
    }
    return 0;
}

}  // namespace cli
