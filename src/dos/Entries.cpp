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

}  // namespace dos
