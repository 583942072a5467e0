/*
 * Turns DOS paths into host entries through the PathResolver, applies the DOS refusals that the
 * host calls would not make themselves, and only then unlinks or renames.
 */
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

Result<fs::path> removeFile(PathResolver& paths, std::string_view path) {
    Result<Location> resolved = paths.resolve(path, Target::Entry);
    if (!resolved.ok()) return {{}, resolved.error};
    if (!resolved.value.hostName) return {{}, kFileNotFound};
    fs::path host = resolved.value.entryPath();
    // A link goes as a name, whatever it leads to.
    struct stat st {};
    // unlink asks for write permission on the folder, not on the file, so a read-only file has to
    // be refused here. If lstat fails, unlink still runs and its errno becomes the result.
    if (::lstat(host.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) &&
        (S_ISDIR(st.st_mode) || readOnlyMode(st.st_mode)))
        return {{}, kAccessDenied};
    if (::unlink(host.c_str()) != 0) return {{}, fromErrno(errno)};
    return {std::move(host)};
}

Error renameEntry(PathResolver& paths, const HookSlot& hook, std::string_view from,
                  std::string_view to) {
    Result<PathResolver::Move> move = paths.resolveMove(from, to);
    if (!move.ok()) return move.error;
    const Location& src = move.value.source;
    const Location& dst = move.value.target;
    // The host's rename would silently replace an existing file, where DOS refuses.
    if (dst.hostName) return kAccessDenied;
    fs::path source = src.entryPath();
    // A folder may be renamed where it is but not moved, as in DOS.
    if (isFolder(source) && src.host != dst.host) return kAccessDenied;
    return renameFile(hook, Call::Rename, source, dst.entryPath());
}

}  // namespace dos
