#include "dos/Paths.h"

#include <cerrno>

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

Error PathResolver::fold(std::string_view path, Target target, Folded& folded) const {
    path = path.substr(0, path.find('\0'));
    uint8_t drive = drives_.current();
    if (path.size() >= 2 && path[1] == ':') {
        char letter = upperCase(path[0]);
        if (letter < 'A' || letter > 'Z') return kInvalidDrive;
        drive = static_cast<uint8_t>(letter - 'A');
        path.remove_prefix(2);
    }
    folded.drive = drive;
    if (!drives_.exists(drive)) return kInvalidDrive;

    std::vector<std::string_view> pieces;
    bool absolute = !path.empty() && isSeparator(path[0]);
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || isSeparator(path[i])) {
            pieces.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    std::string_view last;
    if (target != Target::Folder) {
        last = pieces.back();
        pieces.pop_back();
    }
    folded.folder = absolute ? std::vector<std::string>{} : drives_.folder(drive);
    for (std::string_view piece : pieces) {
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            if (!folded.folder.empty()) folded.folder.pop_back();
            continue;
        }
        auto name = canonicalName(piece);
        if (!name) return kPathNotFound;
        folded.folder.push_back(*name);
    }
    if (target == Target::Entry) {
        auto name = canonicalName(last);
        if (!name) return kFileNotFound;
        folded.name = *name;
    } else if (target == Target::Pattern) {
        for (char c : last)
            folded.name.push_back(upperCase(c));
    }
    return kOk;
}

Error PathResolver::walk(const Folded& folded, fs::path& host, std::vector<FolderEntry>& entries) {
    if (!drives_.ready(folded.drive)) return kNoDisk;
    host = *drives_.root(folded.drive);
    if (cache_.list(host, entries) != 0) return kNoDisk;
    for (const std::string& part : folded.folder) {
        const FolderEntry* e = findEntry(entries, part);
        if (!e || !isFolder(host / e->hostName)) return kPathNotFound;
        host /= e->hostName;
        if (int error = cache_.list(host, entries); error != 0)
            return error == EACCES ? kAccessDenied : kPathNotFound;
    }
    return kOk;
}

fs::path PathResolver::walkLeniently(const Folded& folded, std::vector<FolderEntry>& entries) {
    fs::path host = *drives_.root(folded.drive);
    entries.clear();
    bool missing = !drives_.ready(folded.drive) || cache_.list(host, entries) != 0;
    for (const std::string& part : folded.folder) {
        const FolderEntry* e = missing ? nullptr : findEntry(entries, part);
        if (e) {
            host /= e->hostName;
            missing = !isFolder(host) || cache_.list(host, entries) != 0;
        } else {
            host /= part;
            missing = true;
        }
    }
    if (missing) entries.clear();
    return host;
}

Error PathResolver::resolve(std::string_view path, Target target, Location& location) {
    Folded folded;
    Error error = fold(path, target, folded);
    location.drive = folded.drive;
    if (error == kOk) error = walk(folded, location.host, location.entries);
    if (error != kOk) return report(folded.drive, error);
    location.folder = std::move(folded.folder);
    location.name = std::move(folded.name);
    if (target == Target::Entry) {
        if (const FolderEntry* e = findEntry(location.entries, location.name))
            location.hostName = e->hostName;
    }
    return kOk;
}

Error PathResolver::resolveMove(std::string_view from, std::string_view to, Location& source,
                                Location& target) {
    if (Error e = resolve(from, Target::Entry, source)) return e;
    if (Error e = resolve(to, Target::Entry, target)) return e;
    if (source.drive != target.drive) return kNotSameDevice;
    if (!source.hostName) return kFileNotFound;
    return kOk;
}

std::optional<fs::path> PathResolver::hostPath(std::string_view path) {
    Folded folded;
    std::vector<FolderEntry> entries;
    if (fold(path, Target::Entry, folded) == kOk) {
        if (!drives_.root(folded.drive)) return std::nullopt;
        fs::path host = walkLeniently(folded, entries);
        const FolderEntry* e = findEntry(entries, folded.name);
        return host / (e ? e->hostName : folded.name);
    }
    // A path that names a folder (ending in "\" or a drive's root) has no last name.
    folded = Folded{};
    if (fold(path, Target::Folder, folded) != kOk || !drives_.root(folded.drive))
        return std::nullopt;
    return walkLeniently(folded, entries);
}

Error PathResolver::report(uint8_t drive, Error error) {
    if (error != kNoDisk) return error;
    if (critical_) {
        CriticalErrorHandler handler = critical_;  // the handler may replace the vector
        handler(CriticalError{drive, kNotReady});
    }
    return kNotReady;
}

}  // namespace dos
