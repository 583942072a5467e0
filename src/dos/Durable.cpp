/*
 * Each function asks the hook first, then makes the host call, and tells the hook of the step only
 * after success, so a refused or failed step is never reported as taken. The order of steps is the
 * caller's: a rename outlasts a power cut only once its folder is flushed after it.
 */
#include "dos/Durable.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "dos/HostFiles.h"

namespace dos {

namespace fs = std::filesystem;
using Kind = DurableStep::Kind;

namespace {

// What a failed fsync says.
Error flushFailure(int error) {
    return error == ENOSPC || error == EDQUOT ? kDiskFull : kWriteFault;
}

}  // namespace

Error commitFile(const HookSlot& hook, Call service, int fd, const fs::path& path) {
    if (Error e = hook.taking(Kind::CommitFile, service, path)) return e;
    if (::fsync(fd) != 0) return flushFailure(errno);
    hook.step(Kind::CommitFile, service, path);
    return kOk;
}

Error renameFile(const HookSlot& hook, Call service, const fs::path& from, const fs::path& to) {
    if (Error e = hook.taking(Kind::Rename, service, from, to)) return e;
    if (::rename(from.c_str(), to.c_str()) != 0) return fromErrno(errno);
    hook.step(Kind::Rename, service, from, to);
    return kOk;
}

Error commitFolder(const HookSlot& hook, Call service, const fs::path& folder) {
    if (Error e = hook.taking(Kind::CommitFolder, service, folder)) return e;
    // fsync needs a descriptor, so the folder is opened read-only just for this; UniqueFd closes
    // it on every way out.
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return fromErrno(errno);
    if (::fsync(fd.get()) != 0) return flushFailure(errno);
    hook.step(Kind::CommitFolder, service, folder);
    return kOk;
}

}  // namespace dos
