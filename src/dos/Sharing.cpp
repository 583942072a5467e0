#include "dos/Sharing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "dos/Durable.h"
#include "dos/HostFiles.h"

namespace dos {

namespace fs = std::filesystem;

namespace {

constexpr size_t kSuffixLength = 12;
constexpr std::string_view kSuffixDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The mark of a new file of Glyphary's: an extended attribute whose value is the file's own
// name. A user's file of the same shape of name carries no such attribute, and a copy of a new
// file under another name carries a value that is not its name.
constexpr const char* kMark = "user.glyphary.pending";
// How long a commit waits for another instance's commit of the same library: 10 s in all.
constexpr int kLockTries = 2000;
constexpr long kLockPauseNs = 5'000'000;

int64_t nanoseconds(const struct timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::string pendingPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".";
}

bool isPendingName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix)) return false;
    return name.substr(prefix.size()).find_first_not_of(kSuffixDigits) == std::string_view::npos;
}

std::string randomSuffix() {
    std::array<uint8_t, kSuffixLength> bytes{};
    if (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        std::random_device device;
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(device());
    }
    std::string suffix;
    for (uint8_t b : bytes)
        suffix.push_back(kSuffixDigits[b % kSuffixDigits.size()]);
    return suffix;
}

// Whether the file open as `fd` carries the mark of the new file named `name`.
bool carriesMark(int fd, std::string_view name) {
    std::array<char, 256> value{};
    const ssize_t size = ::fgetxattr(fd, kMark, value.data(), value.size());
    return size >= 0 && std::string_view(value.data(), static_cast<size_t>(size)) == name;
}

// The new file `name` in `folder`, open for reading and writing, marked and locked before it
// takes its name where the file system makes unnamed files, so that no crash leaves one of
// Glyphary's new files there unmarked; elsewhere it is made under its name and marked at once.
// -1 with errno set when it cannot be made (EEXIST: the name is taken). Where the file system
// keeps no extended attributes, it carries no mark, and a crash's file is never removed, which
// is safe.
int makeMarked(const fs::path& folder, const std::string& name) {
    const fs::path path = folder / name;
    UniqueFd unnamed(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (unnamed.get() >= 0) {
        ::fsetxattr(unnamed.get(), kMark, name.data(), name.size(), 0);
        ::flock(unnamed.get(), LOCK_EX | LOCK_NB);
        // Named through the descriptor where this process may, else through /proc.
        if (::linkat(unnamed.get(), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0)
            return unnamed.release();
        if (errno == EEXIST) return -1;
        const std::string self = "/proc/self/fd/" + std::to_string(unnamed.get());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return unnamed.release();
        if (errno == EEXIST) return -1;
    }
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd >= 0) ::fsetxattr(fd, kMark, name.data(), name.size(), 0);
    return fd;
}

// Takes the lock of `fd`, waiting a while for another holder to let it go. A file system
// without these locks gives neither a lock nor a wait.
bool lockWaiting(int fd) {
    for (int attempt = 0; attempt < kLockTries; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return true;
        struct timespec pause {
            0, kLockPauseNs
        };
        ::nanosleep(&pause, nullptr);
    }
    return false;
}

// Whether the name `path` still leads to the file open as `fd`, not through a link.
bool stillNamed(int fd, const fs::path& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && sameFile(held, named);
}

// Removes the new files of a target in `folder` that no live run holds: each is taken under its
// lock first, and only a file that carries its mark and is still the one locked goes.
void removeStale(const fs::path& folder, const std::string& prefix) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (isPendingName(entry->d_name, prefix)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : names) {
        const fs::path path = folder / name;
        UniqueFd fd(
            ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (fd.get() < 0) continue;
        struct stat st {};
        if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && carriesMark(fd.get(), name) &&
            ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && stillNamed(fd.get(), path))
            ::unlink(path.c_str());
    }
}

// The names of the extended attributes of the file `path` (no link followed), or of `fd`.
std::vector<std::string> attributeNames(const fs::path* path, int fd) {
    auto list = [&](char* into, size_t size) {
        return path ? ::llistxattr(path->c_str(), into, size) : ::flistxattr(fd, into, size);
    };
    std::vector<std::string> names;
    ssize_t size = list(nullptr, 0);
    if (size <= 0) return names;
    std::vector<char> bytes(static_cast<size_t>(size));
    size = list(bytes.data(), bytes.size());
    for (size_t at = 0; size > 0 && at < static_cast<size_t>(size);) {
        std::string name(bytes.data() + at);
        at += name.size() + 1;
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

// Gives the new file what the old one carries besides its bytes, as far as the system lets
// this process: extended attributes, ACLs among them, while the file is still its own to
// change; then owner and group (one who may not give the file away keeps at least the group,
// where they belong to it); then the mode, which a change of owner may have cut short. The new
// file's mark stays, and an old file's (a crash between its taking of the mark away and its
// rename) is not copied.
void copyAttributes(const fs::path& from, const struct stat& old, int to) {
    std::vector<std::string> kept = attributeNames(&from, -1);
    std::erase(kept, kMark);
    for (const std::string& name : attributeNames(nullptr, to))
        if (name != kMark && std::find(kept.begin(), kept.end(), name) == kept.end())
            ::fremovexattr(to, name.c_str());  // inherited from the folder, not the old file's
    for (const std::string& name : kept) {
        ssize_t size = ::lgetxattr(from.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) continue;
        std::vector<char> value(static_cast<size_t>(size));
        size = ::lgetxattr(from.c_str(), name.c_str(), value.data(), value.size());
        if (size >= 0) ::fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(size), 0);
    }
    struct stat made {};
    const bool known = ::fstat(to, &made) == 0;
    if (!known || made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
        if (::fchown(to, old.st_uid, old.st_gid) != 0)
            (void)::fchown(to, static_cast<uid_t>(-1), old.st_gid);
    }
    ::fchmod(to, old.st_mode & 07777);
}

}  // namespace

FileStamp stampOf(const struct stat& st) {
    return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                     static_cast<uint64_t>(st.st_size), nanoseconds(st.st_mtim),
                     nanoseconds(st.st_ctim)};
}

Result<UniqueFd> holdFolder(const fs::path& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return {};
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return {std::move(fd)};
    const bool taken = errno == EWOULDBLOCK;
    fd.reset();
    return {{}, taken ? kAccessDenied : kOk};
}

Result<UniqueFd> makeAnew(const fs::path& path, mode_t mode) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        UniqueFd fd(::open(path.c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode));
        if (fd) return {std::move(fd)};
        if (errno != EEXIST) return {{}, fromErrno(errno)};
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;  // gone meanwhile
        const bool replaceable =
            S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && !readOnlyMode(st.st_mode));
        if (!replaceable) return {{}, kAccessDenied};
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return {{}, fromErrno(errno)};
    }
    return {{}, kAccessDenied};
}

PendingFiles::~PendingFiles() {
    for (auto& [id, pending] : files_)
        drop(pending);
}

void PendingFiles::drop(Pending& pending) {
    if (!pending.path.empty() && stillNamed(pending.lock.get(), pending.path))
        ::unlink(pending.path.c_str());
    pending.lock.reset();
}

Result<PendingFiles::Made> PendingFiles::make(const fs::path& target) {
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) return {{}, fromErrno(errno)};
    if (!S_ISREG(old.st_mode) || readOnlyMode(old.st_mode)) return {{}, kAccessDenied};
    const fs::path folder = target.parent_path();
    const std::string prefix = pendingPrefix(target);
    removeStale(folder, prefix);
    // Names never run out: a name taken is passed over for another random one.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::string name = prefix + randomSuffix();
        const fs::path path = folder / name;
        UniqueFd file(makeMarked(folder, name));
        if (file.get() < 0) {
            if (errno == EEXIST) continue;
            return {{}, fromErrno(errno)};
        }
        // Another run's sweep may have taken a file made under its name before its lock.
        const bool locked = ::flock(file.get(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (!locked || !stillNamed(file.get(), path)) continue;
        // A second descriptor of the same open file keeps the lock once the handle is closed.
        UniqueFd lock(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
        if (!lock) {
            ::unlink(path.c_str());
            return {{}, fromErrno(errno)};
        }
        copyAttributes(target, old, file.get());
        const NewFile made{++lastId_};
        files_[made.id] = Pending{path, target, std::move(lock)};
        return {{made, std::move(file)}};
    }
    return {{}, kAccessDenied};
}

PendingFiles::Pending* PendingFiles::pendingAt(const fs::path* host) {
    if (host == nullptr) return nullptr;
    for (auto& [id, pending] : files_)
        if (pending.path == *host) return &pending;
    return nullptr;
}

void PendingFiles::committed(const fs::path* host) {
    if (Pending* pending = pendingAt(host)) pending->flushed = true;
}

void PendingFiles::written(const fs::path* host) {
    if (Pending* pending = pendingAt(host)) pending->flushed = false;
}

Result<Replaced> PendingFiles::commit(NewFile made, const fs::path& target,
                                      const FileStamp& expected) {
    auto found = files_.find(made.id);
    if (found == files_.end()) return {{}, kFileNotFound};
    Pending& pending = found->second;
    if (target != pending.target || !stillNamed(pending.lock.get(), pending.path))
        return {{}, kAccessDenied};
    UniqueFd library(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (library.get() < 0) return {{}, fromErrno(errno)};
    // Every instance commits this library under this lock, so nothing comes between the check
    // that the library is still the file loaded and the rename.
    if (!lockWaiting(library.get())) return {{}, kLockViolation};
    struct stat held {};
    struct stat named {};
    if (::fstat(library.get(), &held) != 0 || ::stat(target.c_str(), &named) != 0)
        return {{}, fromErrno(errno)};
    if (stampOf(held) != expected || !sameFile(held, named)) return {{}, kSharingViolation};
    if (readOnlyMode(named.st_mode)) return {{}, kAccessDenied};
    if (!pending.flushed) {
        if (Error e = commitFile(hook_, Call::Replace, pending.lock.get(), pending.path))
            return {{}, e};
    }
    if (Error e = renameFile(hook_, Call::Replace, pending.path, target)) return {{}, e};
    // The library does not keep the mark. It goes only once the new file is the library, so
    // that no crash leaves a new file unmarked; one that comes before it leaves a mark naming a
    // file the library is not, which never makes the library taken for a new file.
    ::fremovexattr(pending.lock.get(), kMark);
    const Error folderFlush = commitFolder(hook_, Call::Replace, target.parent_path());
    // The new file is the library now; its lock goes before the library's, so that a commit
    // waiting for the library finds it unlocked.
    pending.path.clear();
    drop(pending);
    files_.erase(found);
    return {Replaced{folderFlush}, kOk};
}

fs::path PendingFiles::pathOf(NewFile made) const {
    auto found = files_.find(made.id);
    return found == files_.end() ? fs::path{} : found->second.path;
}

Error PendingFiles::discard(NewFile made) {
    auto found = files_.find(made.id);
    if (found == files_.end()) return kFileNotFound;
    drop(found->second);
    files_.erase(found);
    return kOk;
}

}  // namespace dos
