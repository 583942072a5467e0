#include "dos/Entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "dos/Durable.h"
#include "dos/HostFiles.h"

namespace dos {

namespace fs = std::filesystem;

Error removeFile(PathResolver& paths, std::string_view path, fs::path& removed) {
    Location loc;
    if (Error e = paths.resolve(path, Target::Entry, loc)) return e;
    if (!loc.hostName) return kFileNotFound;
    fs::path host = loc.entryPath();
    // A link goes as a name, whatever it leads to.
    struct stat st {};
    if (::lstat(host.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) &&
        (S_ISDIR(st.st_mode) || readOnlyMode(st.st_mode)))
        return kAccessDenied;
    if (::unlink(host.c_str()) != 0) return fromErrno(errno);
    removed = std::move(host);
    return kOk;
}

Error renameEntry(PathResolver& paths, const HookSlot& hook, std::string_view from,
                  std::string_view to) {
    Location src, dst;
    if (Error e = paths.resolveMove(from, to, src, dst)) return e;
    if (dst.hostName) return kAccessDenied;
    fs::path source = src.entryPath();
    // A folder may be renamed where it is but not moved, as in DOS.
    if (isFolder(source) && src.host != dst.host) return kAccessDenied;
    return renameFile(hook, Call::Rename, source, dst.entryPath());
}

Error replaceFile(PathResolver& paths, const HookSlot& hook, std::string_view from,
                  std::string_view to) {
    Location src, dst;
    if (Error e = paths.resolveMove(from, to, src, dst)) return e;
    fs::path source = src.entryPath();
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kAccessDenied;

    fs::path target = dst.entryPath();
    if (dst.hostName) {
        // The old file may be reached through symbolic links: the new file goes where the
        // links lead, so the links stay links.
        if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || readOnlyMode(st.st_mode))
            return kAccessDenied;
        char* real = ::realpath(target.c_str(), nullptr);
        if (!real) return fromErrno(errno);
        target = real;
        std::free(real);
        if (::chmod(source.c_str(), st.st_mode & 07777) != 0) return fromErrno(errno);
    }
    {
        UniqueFd fd(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
        if (fd.get() < 0) return kWriteFault;
        if (Error e = commitFile(hook, Call::Replace, fd.get(), source)) return e;
    }
    if (Error e = renameFile(hook, Call::Replace, source, target)) return e;
    // The rename lasts once the folders' entries are on the disk. The file is in its place
    // either way, so a flush that fails is no failure of the replace.
    const fs::path targetFolder = target.parent_path();
    commitFolder(hook, Call::Replace, targetFolder);
    const fs::path sourceFolder = source.parent_path();
    if (sourceFolder != targetFolder) commitFolder(hook, Call::Replace, sourceFolder);
    return kOk;
}

}  // namespace dos
