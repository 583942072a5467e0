#include "dos/Durable.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "dos/HostFiles.h"

namespace dos {

namespace fs = std::filesystem;
using Kind = DurableStep::Kind;

Error commitFile(const HookSlot& hook, Call service, int fd, const fs::path& path) {
    if (::fsync(fd) != 0) return kWriteFault;
    hook.step(Kind::CommitFile, service, path);
    return kOk;
}

Error renameFile(const HookSlot& hook, Call service, const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return fromErrno(errno);
    hook.step(Kind::Rename, service, from, to);
    return kOk;
}

bool commitFolder(const HookSlot& hook, Call service, const fs::path& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0) return false;
    hook.step(Kind::CommitFolder, service, folder);
    return true;
}

}  // namespace dos
