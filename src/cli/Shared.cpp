// What the commands share: telling of faults, reaching a library for reading, and walking what
// its directory holds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "cli/Commands.h"
#include "cli/Help.h"
#include "cli/NewFile.h"
#include "cli/Progress.h"
#include "cli/Words.h"
#include "common/UniqueFd.h"
#include "library/Directory.h"
#include "library/FileIo.h"

namespace cli {

// Turns faults and results into the words and exit statuses of the commands, and reads a library's
// directory for them. usageError and error erase the progress, when there is one, before they
// write. A reading command opens its file with openForReading and hands it to readContents, which
// checks the library, loads its directory into the session's library, copies out names and blocks
// and releases the directory again. storedBlocks and fontNamed work on that loaded state, so the
// directory must be in place when they are called.
int Run::usageError(std::string_view what) const {
    if (progress != nullptr) progress->erase();
    err << "glyphary: " << what << "\n" << usageText(command);
    return kUsage;
}

void Run::error(std::string_view file, std::string_view what) const {
    if (progress != nullptr) progress->erase();
    err << "glyphary: " << printable(file) << ": " << what << "\n";
}

// Messages that are not errors go through here, so that --quiet drops them in one place; errors go
// to err and are told even then.
std::ostream& Run::say() const {
    return quiet ? nowhere : out;
}

std::unique_ptr<Session> Run::session() const {
    Result<std::unique_ptr<Session>> session = Session::open(hook);
    if (!session.ok()) err << "glyphary: " << *session.why << "\n";
    return std::move(session.value);
}

// Null means that the fault is already told, by session() or here, so a caller only has to stop.
// When the path cannot be reached, the session just made goes too, and its private folder with it.
std::unique_ptr<Session> Run::sessionFor(std::string_view path) const {
    std::unique_ptr<Session> made = session();
    if (!made) return nullptr;
    const Result<std::string> reached = made->reach(Slot::Library, path);
    if (reached.ok()) return made;
    error(path, *reached.why);
    return nullptr;
}

// No value and no why means that the option was not given, so a caller tests why before it takes
// an empty value for no choice.
Result<std::optional<uint8_t>> sizeOption(const Arguments& arguments) {
    const std::optional<std::string_view> given = arguments.value("--size");
    if (!given) return {};
    const std::optional<uint8_t> size = sizeIndexOf(*given);
    if (!size) return {.why = sizeFault()};
    return {.value = size};
}

// Style index 0 is a style like the others, so an option left out shows as an empty optional and
// not as 0.
Result<std::optional<uint8_t>> styleOption(const Arguments& arguments) {
    const std::optional<std::string_view> given = arguments.value("--style");
    if (!given) return {};
    const std::optional<uint8_t> style = styleIndexOf(*given);
    if (!style) return {.why = std::string(kStyleFault)};
    return {.value = style};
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
        case dos::kWriteFault:
            return "Input/output error";
        case dos::kHandleEof:
            return "the file ends early";
        case dos::kSeekError:
            return "File too large";
        case dos::kSharingViolation:
            return "changed by another program since it was read";
        case dos::kLockViolation:
            return "locked by another program";
        default:
            return "cannot be used";
    }
}

std::string notReadWords(dos::Error error) {
    return "cannot be read: " + std::string(dosErrorWords(error));
}

namespace {

// Why a library operation came to its status, in words; empty where the row says it all.
std::string causeWords(const library::Result<>& result) {
    using library::Cause;
    switch (result.cause) {
        case Cause::None:
            break;
        case Cause::Service:
        case Cause::Unflushed:
            return std::string(dosErrorWords(result.error));
        // The words come from a fixed code, so they do not depend on what result.error holds.
        case Cause::Changed:
            return std::string(dosErrorWords(dos::kSharingViolation));
        case Cause::Locked:
            return std::string(dosErrorWords(dos::kLockViolation));
        case Cause::TooLarge:
            return "the library would pass 4 GiB";
    }
    return {};
}

}  // namespace

std::string resultWords(const library::Result<>& result) {
    const std::string why = causeWords(result);
    // A success can still carry a cause: with Unflushed the new library is in place, and the text
    // says so before it gives the reason.
    if (result.ok())
        return result.cause == library::Cause::Unflushed
                   ? "replaced, but its folder could not be flushed: " + why
                   : std::string();
    if (result.status == library::Status::NotRead)
        return "cannot be read" + (why.empty() ? "" : ": " + why);
    std::string text(library::statusText(result.status));
    // Only Failed takes its cause after it, for instance ": the library would pass 4 GiB"; the
    // other statuses that get here are told by statusText alone.
    if (result.status == library::Status::Failed && !why.empty()) text += ": " + why;
    return text;
}

// An unflushed replacement is told and ends in kFailure although the library has changed. Changed
// and Locked end in kTryAgain, since the same command may succeed once the other program is done.
int tellResult(const Run& run, std::string_view file, const library::Result<>& result) {
    if (result.ok() && result.cause != library::Cause::Unflushed) return kSuccess;
    run.error(file, resultWords(result));
    const bool retry =
        result.cause == library::Cause::Changed || result.cause == library::Cause::Locked;
    return retry ? kTryAgain : kFailure;
}

namespace {

// The file at `path` open on the host, a descriptor of its own (for "-", one of the copy of
// standard input), or why not. A FIFO or a device is not waited on.
Result<posix::UniqueFd> openOnTheHost(Session& session, const std::string& path) {
    if (path == "-") return session.standardInputCopy();
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. openForReading then refuses both by their type.
    posix::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return {.why = errnoWords(errno)};
    return {.value = std::move(fd)};
}

}  // namespace

Result<OpenLibrary> openForReading(Session& session, std::string_view path) {
    // Opened by its own path, as given: no drive, no link.
    const std::string host(path);
    Result<posix::UniqueFd> opened = openOnTheHost(session, host);
    if (!opened.ok()) return {.why = std::move(opened.why)};
    posix::UniqueFd& fd = opened.value;
    const auto refuse = [](std::string why) -> Result<OpenLibrary> {
        return {.why = std::move(why)};
    };
    // The open descriptor is asked, not the path, so the file tested is the file read even if the
    // name changes hands meanwhile.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return refuse(errnoWords(errno));
    if (S_ISDIR(st.st_mode)) return refuse(errnoWords(EISDIR));
    if (!S_ISREG(st.st_mode)) return refuse("Not a regular file");
    // The limit keeps the cast of st_size below exact: 4294967295 bytes pass, 4294967296 are
    // refused.
    if (st.st_size > off_t{UINT32_MAX}) return refuse("cannot be read");  // no library is larger
    if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0)
        return refuse(errnoWords(errno));
    // The dos layer owns the descriptor from here on, and closes it at once when it fails.
    const dos::Result<dos::Handle> adopted = session.dos().adoptForReading(std::move(fd), host);
    if (!adopted.ok()) return refuse(std::string(dosErrorWords(adopted.error)));
    return {
        .value = {dos::OpenFile(session.dos(), adopted.value), static_cast<uint32_t>(st.st_size)}};
}

// The blocks come in the order of font, size and style. Fonts and size places count from 1, styles
// from 0. When one block cannot be found, those gathered so far are given up.
library::Result<std::vector<StoredBlock>> storedBlocks(library::Library& lib, dos::Handle handle) {
    std::vector<StoredBlock> blocks;
    const uint16_t fonts = lib.state.header.fontCount();
    for (uint16_t f = 1; f <= fonts; ++f) {
        const library::FontEntry entry = lib.state.directory.entry(f);
        const library::SizeList sizes = library::listSizes(lib, f);
        for (uint8_t k = 1; k <= sizes.sizeCount; ++k) {
            // k is the size's place among the sizes this font has, p its size index: with
            // sizeIndexes starting 2, 5, a k of 2 gives a p of 5. blockOffset takes p, but
            // findBlock takes k.
            const uint8_t p = sizes.sizeIndexes[k - 1u];
            for (uint8_t s = 0; s < library::kStyleCount; ++s) {
                if (entry.blockOffset(p, s) == 0) continue;
                // Asked for a style the size holds, findBlock answers that very block.
                const library::Result<library::BlockLocation> found =
                    library::findBlock(lib, handle, f, k, static_cast<uint8_t>(s << 1));
                if (!found.ok()) return found.as<std::vector<StoredBlock>>();
                const library::BlockLocation& at = found.value;
                // dataOffset lies past the block's header, so the header's size is taken off to
                // record where the block itself starts.
                blocks.push_back(
                    {f, p, s, at.dataOffset - library::kBlockHeaderSize, at.length, at.printFlag});
            }
        }
    }
    return {std::move(blocks)};
}

// Damage is not a failure to read: why stays empty, and the result holds the size, the damage and,
// if the file is long enough, the header, but no names or blocks.
Result<Contents> readContents(Session& session, const OpenLibrary& opened) {
    dos::Dos& d = session.dos();
    library::Library& lib = session.library();
    Result<Contents> read;
    Contents& c = read.value;
    c.size = opened.size;
    const auto notRead = [&read](dos::Error error) {
        read.why = notReadWords(error);
        return std::move(read);
    };
    const library::Result<library::DamageReport> checked =
        library::checkLibrary(d, opened.handle());
    c.damage = checked.value;
    if (checked.status == library::Status::NotRead) return notRead(checked.error);
    if (c.size >= library::kHeaderSize) {
        if (dos::Error e = library::moveTo(d, opened.handle(), 0)) return notRead(e);
        if (dos::Error e = library::readWhole(d, opened.handle(), c.header.bytes))
            return notRead(e);
    }
    if (!checked.ok() || c.header.fontCount() == 0) return read;
    // Reading the header moved the handle on, so it goes back to byte 0 before the directory is
    // read.
    if (dos::Error e = library::moveTo(d, opened.handle(), 0)) return notRead(e);
    const library::Result<> directory = library::readDirectory(lib, opened.handle());
    if (directory.status == library::Status::NoMemory) {
        read.why = "Not enough memory";
        return read;
    }
    if (!directory.ok()) return notRead(directory.error);
    for (uint16_t f = 1; f <= c.header.fontCount(); ++f) {
        // Copied, since the entries are released below. The name of font f lands at names[f - 1].
        const std::span<const uint8_t> name = storedName(lib.state.directory.entry(f).name());
        c.names.emplace_back(name.begin(), name.end());
    }
    library::Result<std::vector<StoredBlock>> blocks = storedBlocks(lib, opened.handle());
    // Released before the result is tested, so that a failed walk lets go of the directory too.
    library::releaseDirectory(lib);
    if (!blocks.ok()) return notRead(blocks.error);
    c.blocks = std::move(blocks.value);
    return read;
}

// The size is tested first, because readContents does not fill the header from a shorter file.
bool holdsLibrary(uint32_t size, const library::LibraryHeader& header) {
    return size >= library::kHeaderSize && (header.hasSignature(library::kProportionalSignature) ||
                                            header.hasSignature(library::kMonospacedSignature));
}

std::string damageText(const library::DamageReport& damage) {
    return "damaged: " + std::string(damageWords(damage.rule)) + " at byte " +
           std::to_string(damage.at);
}

// Gives the font's number, counted from 1, so 0 is free to mean that none matches. Lengths are
// compared as well as bytes, so a name that only begins another does not match; of two equal names
// the first wins.
uint16_t fontNamed(const library::LibraryState& state, std::span<const uint8_t> name) {
    const uint16_t fonts = state.header.fontCount();
    for (uint16_t f = 1; f <= fonts; ++f) {
        const std::span<const uint8_t> stored = storedName(state.directory.entry(f).name());
        if (std::equal(stored.begin(), stored.end(), name.begin(), name.end())) return f;
    }
    return 0;
}

}  // namespace cli
