#include "cli/NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cli {

namespace {

namespace fs = std::filesystem;

fs::path folderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// Puts the folder's entries on the disk, so that a new name in it lasts.
bool syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

std::string errnoWords(int error) {
    return std::strerror(error);
}

NewFile::NewFile(fs::path path, int fd, bool named)
    : path_(std::move(path)), fd_(fd), named_(named) {
    struct stat st {};
    if (::fstat(fd_, &st) == 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
    }
}

std::unique_ptr<NewFile> NewFile::begin(const fs::path& path, std::string& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        error = errnoWords(EEXIST);
        return nullptr;
    }
    // An unnamed file in the folder, named only once it is whole.
    int fd = ::open(folderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) return std::unique_ptr<NewFile>(new NewFile(path, fd, false));
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        error = errnoWords(errno);
        return nullptr;
    }
    // A file system without unnamed files: made under its name, exclusively, never through a
    // link, and removed again unless it is finished.
    fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errnoWords(errno);
        return nullptr;
    }
    return std::unique_ptr<NewFile>(new NewFile(path, fd, true));
}

NewFile::~NewFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!named_ || finished_) return;
    // Only the file made here goes, never one put in its place.
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_)
        ::unlink(path_.c_str());
}

bool NewFile::write(std::span<const uint8_t> bytes, std::string& error) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = errnoWords(n < 0 ? errno : ENOSPC);
            return false;
        }
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return true;
}

bool NewFile::finish(std::string& error) {
    if (::fsync(fd_) != 0) {
        error = errnoWords(errno);
        return false;
    }
    if (!named_) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        int linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW);
        // Without /proc, the file is named from its descriptor, where that is allowed.
        if (linked != 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0)
            linked = ::linkat(fd_, "", AT_FDCWD, path_.c_str(), AT_EMPTY_PATH);
        if (linked != 0) {
            error = errnoWords(errno);
            return false;
        }
        named_ = true;
    }
    const int fd = fd_;
    fd_ = -1;
    // A file that might not last is taken back.
    if (::close(fd) != 0 || !syncFolder(folderOf(path_))) {
        error = errnoWords(errno);
        return false;
    }
    finished_ = true;
    return true;
}

}  // namespace cli
