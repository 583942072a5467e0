#include "dos/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <utility>

namespace dos {
namespace {

namespace fs = std::filesystem;

constexpr Handle kFirstHandle = 5;  // after DOS's five standard handles
constexpr size_t kMaxTransfer = 0xFFFF;

}  // namespace

FileTable::FileTable(PathResolver& paths) : paths_(paths) {
    fds_.fill(-1);
}

FileTable::~FileTable() {
    for (int fd : fds_)
        if (fd >= 0) ::close(fd);
}

std::optional<size_t> FileTable::freeSlot() const {
    for (size_t i = 0; i < fds_.size(); ++i)
        if (fds_[i] < 0) return i;
    return std::nullopt;
}

std::optional<size_t> FileTable::slotOf(Handle handle) const {
    if (handle < kFirstHandle || handle >= kFirstHandle + kMaxOpenFiles) return std::nullopt;
    size_t i = handle - kFirstHandle;
    if (fds_[i] < 0) return std::nullopt;
    return i;
}

Handle FileTable::install(size_t slot, UniqueFd& fd, Access mode) {
    fds_[slot] = fd.release();
    access_[slot] = mode;
    return static_cast<Handle>(kFirstHandle + slot);
}

size_t FileTable::openCount() const {
    return static_cast<size_t>(
        std::count_if(fds_.begin(), fds_.end(), [](int fd) { return fd >= 0; }));
}

Result<Handle> FileTable::open(std::string_view path, Access access) {
    auto slot = freeSlot();
    if (!slot) return {0, kTooManyOpenFiles};
    Location loc;
    if (Error e = paths_.resolve(path, Target::Entry, loc)) return {0, e};
    if (!loc.hostName) return {0, kFileNotFound};
    fs::path host = loc.entryPath();
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) return {0, fromErrno(errno)};
    if (!S_ISREG(st.st_mode)) return {0, kAccessDenied};
    if (access != Access::Read && readOnlyMode(st.st_mode)) return {0, kAccessDenied};
    int flags = access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
    UniqueFd fd(::open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) return {0, fromErrno(errno)};
    // Checked again on the open file, in case the entry changed since the stat.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {0, kAccessDenied};
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return {install(*slot, fd, access), kOk};
}

Result<Handle> FileTable::create(std::string_view path, uint8_t attributes) {
    auto slot = freeSlot();
    if (!slot) return {0, kTooManyOpenFiles};
    Location loc;
    if (Error e = paths_.resolve(path, Target::Entry, loc)) return {0, e};
    if (attributes & (kAttrVolume | kAttrFolder)) return {0, kAccessDenied};
    fs::path host = loc.entryPath();
    int fdValue = -1;
    if (loc.hostName) {
        struct stat st {};
        if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || readOnlyMode(st.st_mode))
            return {0, kAccessDenied};
        fdValue = ::open(host.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    } else {
        mode_t mode = (attributes & kAttrReadOnly) ? 0444 : 0666;
        fdValue = ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    }
    UniqueFd fd(fdValue);
    if (fd.get() < 0) return {0, fromErrno(errno)};
    return {install(*slot, fd, Access::ReadWrite), kOk};
}

Result<Handle> FileTable::createUnique(std::string_view folder, std::string& path) {
    auto slot = freeSlot();
    if (!slot) return {0, kTooManyOpenFiles};
    Location loc;
    if (Error e = paths_.resolve(folder, Target::Folder, loc)) return {0, e};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[9];
        std::snprintf(name, sizeof name, "%08X", ++uniqueCounter_);
        if (findEntry(loc.entries, name)) continue;
        fs::path host = loc.host / name;
        UniqueFd fd(::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        if (fd.get() < 0) {
            if (errno == EEXIST) continue;
            return {0, fromErrno(errno)};
        }
        std::string text = folderText(loc.folder);
        path = std::string(1, static_cast<char>('A' + loc.drive)) + ":\\" + text +
               (text.empty() ? "" : "\\") + name;
        return {install(*slot, fd, Access::ReadWrite), kOk};
    }
    return {0, kAccessDenied};
}

Error FileTable::close(Handle handle) {
    auto slot = slotOf(handle);
    if (!slot) return kInvalidHandle;
    int fd = std::exchange(fds_[*slot], -1);
    return ::close(fd) != 0 ? kWriteFault : kOk;
}

Result<uint16_t> FileTable::read(Handle handle, std::span<uint8_t> buffer) {
    auto slot = slotOf(handle);
    if (!slot) return {0, kInvalidHandle};
    if (access_[*slot] == Access::Write) return {0, kAccessDenied};
    size_t want = std::min(buffer.size(), kMaxTransfer);
    size_t done = 0;
    while (done < want) {
        ssize_t n = ::read(fds_[*slot], buffer.data() + done, want - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (done == 0) return {0, kReadFault};
            break;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return {static_cast<uint16_t>(done), kOk};
}

Result<uint16_t> FileTable::write(Handle handle, std::span<const uint8_t> data, uint64_t room) {
    auto slot = slotOf(handle);
    if (!slot) return {0, kInvalidHandle};
    if (access_[*slot] == Access::Read) return {0, kAccessDenied};
    int fd = fds_[*slot];
    if (data.empty()) {
        off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at < 0 || ::ftruncate(fd, at) != 0) return {0, kWriteFault};
        return {0, kOk};
    }
    size_t want =
        static_cast<size_t>(std::min<uint64_t>(std::min(data.size(), kMaxTransfer), room));
    size_t done = 0;
    while (done < want) {
        ssize_t n = ::write(fd, data.data() + done, want - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // A full disk shows as a short count, as DOS reports it.
            if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
            if (done == 0) return {0, kWriteFault};
            break;
        }
        done += static_cast<size_t>(n);
    }
    return {static_cast<uint16_t>(done), kOk};
}

Result<uint32_t> FileTable::seek(Handle handle, int32_t offset, SeekFrom from) {
    auto slot = slotOf(handle);
    if (!slot) return {0, kInvalidHandle};
    int fd = fds_[*slot];
    int64_t base = 0;
    if (from == SeekFrom::Current) {
        base = ::lseek(fd, 0, SEEK_CUR);
    } else if (from == SeekFrom::End) {
        struct stat st {};
        base = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    }
    if (base < 0) return {0, kSeekError};
    int64_t target = base + offset;
    if (target < 0 || target > int64_t{UINT32_MAX}) return {0, kSeekError};
    if (::lseek(fd, static_cast<off_t>(target), SEEK_SET) < 0) return {0, kSeekError};
    return {static_cast<uint32_t>(target), kOk};
}

Error FileTable::commit(Handle handle) {
    auto slot = slotOf(handle);
    if (!slot) return kInvalidHandle;
    if (::fsync(fds_[*slot]) != 0) return kWriteFault;
    return kOk;
}

}  // namespace dos
