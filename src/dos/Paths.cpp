/*
 * Resolves DOS paths in two stages: fold works on the text and the drive table alone, then a walk
 * matches the folded names against cached host listings. resolve takes the strict walk and passes
 * a failure of either stage through report, which may call the critical-error handler. hostPath
 * takes the lenient walk and bypasses report. resolveMove runs resolve on both ends and then
 * compares them.
 */
#include "dos/Paths.h"

#include "dos/HostFiles.h"
#include "dos/Names.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

// Internal result: the drive has no disk ready; resolve turns it into a critical error.
constexpr auto kNoDisk = static_cast<Error>(0xFFFF);

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

}  // namespace

Result<PathResolver::Folded> PathResolver::fold(std::string_view path, Target target) const {
    Result<Folded> folding;
    Folded& folded = folding.value;
    const auto fail = [&folding](Error error) {
        folding.error = error;
        return std::move(folding);
    };
    // The path ends at its first NUL; without one, find gives npos and substr keeps everything.
    path = path.substr(0, path.find('\0'));
    uint8_t drive = drives_.current();
    if (path.size() >= 2 && path[1] == ':') {
        char letter = upperCase(path[0]);
        if (letter < 'A' || letter > 'Z') return fail(kInvalidDrive);
        drive = static_cast<uint8_t>(letter - 'A');
        path.remove_prefix(2);
    }
    folded.drive = drive;
    if (!drives_.exists(drive)) return fail(kInvalidDrive);

    std::vector<std::string_view> pieces;
    bool absolute = !path.empty() && isSeparator(path[0]);
    size_t start = 0;
    // Runs one step past the end so that the last piece is stored too. "\A\B" gives "", "A" and
    // "B", and an empty path gives one empty piece, so pieces.back() below has something to
    // return.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || isSeparator(path[i])) {
            pieces.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    std::string_view last;
    // The last piece is held back before the dot handling below, so a final ".." in an Entry path
    // goes to canonicalName and does not climb.
    if (target != Target::Folder) {
        last = pieces.back();
        pieces.pop_back();
    }
    folded.folder = absolute ? std::vector<std::string>{} : drives_.folder(drive);
    for (std::string_view piece : pieces) {
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            // From folder {A}, "..\..\B" drops A, ignores the second ".." and ends as {B}.
            if (!folded.folder.empty()) folded.folder.pop_back();
            continue;
        }
        auto name = canonicalName(piece);
        if (!name) return fail(kPathNotFound);
        folded.folder.push_back(*name);
    }
    if (target == Target::Entry) {
        auto name = canonicalName(last);
        if (!name) return fail(kFileNotFound);
        folded.name = *name;
    } else if (target == Target::Pattern) {
        // A pattern skips canonicalName and is only put in upper case; an empty one is no error
        // here.
        for (char c : last)
            folded.name.push_back(upperCase(c));
    }
    return folding;
}

Result<PathResolver::Walked> PathResolver::walk(const Folded& folded) {
    if (!drives_.ready(folded.drive)) return {{}, kNoDisk};
    Walked walked{*drives_.root(folded.drive), {}};
    Result<std::vector<FolderEntry>> listed = cache_.list(walked.host);
    // A root that cannot be listed counts as no disk; deeper down, the listing's own error is
    // returned.
    if (!listed.ok()) return {{}, kNoDisk};
    for (const std::string& part : folded.folder) {
        const FolderEntry* e = findEntry(listed.value, part);
        if (!e || !isFolder(walked.host / e->hostName)) return {{}, kPathNotFound};
        // The entry belongs to the current listing, so its host name is used before the next
        // listing replaces it.
        walked.host /= e->hostName;
        listed = cache_.list(walked.host);
        if (!listed.ok()) return {{}, listed.error};
    }
    walked.entries = std::move(listed.value);
    return {std::move(walked)};
}

// The drive must have a root, which is dereferenced unchecked; hostPath tests for it first. After
// the first missing part, the later ones are appended as DOS names without a lookup: if A exists
// as "a" but B does not, A\B\C gives root/a/B/C.
PathResolver::Walked PathResolver::walkLeniently(const Folded& folded) {
    Walked walked{*drives_.root(folded.drive), {}};
    // Starts as a failure, so a drive that is not ready counts as missing from its root down.
    Result<std::vector<FolderEntry>> listed{{}, kPathNotFound};
    if (drives_.ready(folded.drive)) listed = cache_.list(walked.host);
    bool missing = !listed.ok();
    for (const std::string& part : folded.folder) {
        const FolderEntry* e = missing ? nullptr : findEntry(listed.value, part);
        if (e) {
            walked.host /= e->hostName;
            missing = !isFolder(walked.host);
            if (!missing) listed = cache_.list(walked.host);
            missing = missing || !listed.ok();
        } else {
            walked.host /= part;
            missing = true;
        }
    }
    if (!missing) walked.entries = std::move(listed.value);
    return walked;
}

Result<Location> PathResolver::resolve(std::string_view path, Target target) {
    Result<Folded> folded = fold(path, target);
    Result<Walked> walked;
    if (folded.ok()) walked = walk(folded.value);
    const Error error = folded.ok() ? walked.error : folded.error;
    if (error != kOk) return {{}, report(folded.value.drive, error)};
    Location location;
    location.drive = folded.value.drive;
    location.folder = std::move(folded.value.folder);
    location.host = std::move(walked.value.host);
    location.entries = std::move(walked.value.entries);
    location.name = std::move(folded.value.name);
    // A name with no entry is no error: hostName stays empty, and the caller decides whether that
    // means a file to make or one not found.
    if (target == Target::Entry) {
        if (const FolderEntry* e = findEntry(location.entries, location.name))
            location.hostName = e->hostName;
    }
    return {std::move(location)};
}

// The source is resolved first, so its error wins and the target is then not looked at. The drives
// are compared before the source's existence, so a missing source with a target on another drive
// gives kNotSameDevice. Whether the target exists is left to the caller, in its hostName.
Result<PathResolver::Move> PathResolver::resolveMove(std::string_view from, std::string_view to) {
    Result<Location> source = resolve(from, Target::Entry);
    if (!source.ok()) return {{}, source.error};
    Result<Location> target = resolve(to, Target::Entry);
    if (!target.ok()) return {{}, target.error};
    if (source.value.drive != target.value.drive) return {{}, kNotSameDevice};
    if (!source.value.hostName) return {{}, kFileNotFound};
    return {{std::move(source.value), std::move(target.value)}};
}

std::optional<fs::path> PathResolver::hostPath(std::string_view path) {
    if (const Result<Folded> folded = fold(path, Target::Entry); folded.ok()) {
        if (!drives_.root(folded.value.drive)) return std::nullopt;
        const Walked walked = walkLeniently(folded.value);
        const FolderEntry* e = findEntry(walked.entries, folded.value.name);
        return walked.host / (e ? e->hostName : folded.value.name);
    }
    // A path that names a folder (ending in "\" or a drive's root) has no last name.
    const Result<Folded> folder = fold(path, Target::Folder);
    if (!folder.ok() || !drives_.root(folder.value.drive)) return std::nullopt;
    return walkLeniently(folder.value).host;
}

// Keeps kNoDisk internal: it leaves as kNotReady whether or not a handler is set, and other errors
// pass unchanged.
Error PathResolver::report(uint8_t drive, Error error) {
    if (error != kNoDisk) return error;
    if (critical_) {
        CriticalErrorHandler handler = critical_;  // the handler may replace the vector
        handler(CriticalError{drive, kNotReady});
    }
    return kNotReady;
}

}  // namespace dos
