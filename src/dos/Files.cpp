#include "dos/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <utility>

#include "dos/Durable.h"
#include "dos/Sharing.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

constexpr Handle kFirstHandle = 5;  // after DOS's five standard handles

}  // namespace

// The hook's room, and each stretch of bytes that reached the file told to the hook.
class FileTable::Disk final : public DiskSpace {
  public:
    Disk(const HookSlot& hook, const fs::path& file, Call service)
        : hook_(hook), file_(file), service_(service) {}
    uint64_t room() const override { return hook_.room(); }
    void wrote(uint64_t bytes) override {
        if (bytes > 0) hook_.step(DurableStep::Kind::Write, service_, file_, {}, bytes);
    }

  private:
    const HookSlot& hook_;
    const fs::path& file_;
    Call service_;
};

FileTable::FileTable(PathResolver& paths, const HookSlot& hook) : paths_(paths), hook_(hook) {}

FileTable::~FileTable() {
    // As when a program ends with files open: they are closed, and what they held back goes out.
    for (size_t i = 0; i < files_.size(); ++i) {
        if (!files_[i].isOpen()) continue;
        Disk disk = diskOf(i, Call::Close);
        files_[i].close(disk);
    }
    // The files of its own close after them, with the table.
}

FileTable::Disk FileTable::diskOf(size_t slot, Call service) const {
    return Disk(hook_, hostPaths_[slot], service);
}

std::optional<size_t> FileTable::freeSlot() const {
    for (size_t i = 0; i < files_.size(); ++i)
        if (!files_[i].isOpen()) return i;
    return std::nullopt;
}

std::optional<size_t> FileTable::slotOf(Handle handle) const {
    if (handle < kFirstHandle || handle >= kFirstHandle + kMaxOpenFiles) return std::nullopt;
    size_t i = handle - kFirstHandle;
    if (!files_[i].isOpen()) return std::nullopt;
    return i;
}

Handle FileTable::install(size_t slot, UniqueFd fd, Access mode, fs::path host) {
    files_[slot].open(std::move(fd), mode);
    hostPaths_[slot] = std::move(host);
    return static_cast<Handle>(kFirstHandle + slot);
}

Error FileTable::flushFile(dev_t device, ino_t inode, Call service) {
    Error first = kOk;
    for (size_t i = 0; i < files_.size(); ++i) {
        if (!files_[i].holdsWrites() || !files_[i].isFile(device, inode)) continue;
        Disk disk = diskOf(i, service);
        Error e = files_[i].flush(disk);
        if (first == kOk) first = e;
    }
    return first;
}

Error FileTable::flushFileOf(size_t slot, Call service) {
    Error first = kOk;
    for (size_t i = 0; i < files_.size(); ++i) {
        if (!files_[i].holdsWrites() || !files_[i].sameFile(files_[slot])) continue;
        Disk disk = diskOf(i, service);
        Error e = files_[i].flush(disk);
        if (first == kOk) first = e;
    }
    return first;
}

void FileTable::flushAll(Call service) {
    for (size_t i = 0; i < files_.size(); ++i) {
        if (!files_[i].isOpen()) continue;
        if (files_[i].holdsWrites()) {
            Disk disk = diskOf(i, service);
            files_[i].flush(disk);
        }
        files_[i].dropReadAhead();
    }
}

size_t FileTable::openCount() const {
    return static_cast<size_t>(std::count_if(files_.begin(), files_.end(),
                                             [](const BufferedFile& f) { return f.isOpen(); }));
}

Result<Handle> FileTable::open(std::string_view path, Access access) {
    auto slot = freeSlot();
    if (!slot) return {0, kTooManyOpenFiles};
    Result<Location> resolved = paths_.resolve(path, Target::Entry);
    if (!resolved.ok()) return {0, resolved.error};
    Location& loc = resolved.value;
    if (!loc.hostName) return {0, kFileNotFound};
    fs::path host = loc.entryPath();
    auto own = own_.find(host);
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) return {0, fromErrno(errno)};
    if (!S_ISREG(st.st_mode)) return {0, kAccessDenied};
    if (access != Access::Read && readOnlyMode(st.st_mode)) return {0, kAccessDenied};
    int flags = access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
    if (own != own_.end()) flags |= O_NOFOLLOW;
    UniqueFd fd(::open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) return {0, fromErrno(errno)};  // a link in place of its own file too
    // Checked again on the open file, in case the entry changed since the stat.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {0, kAccessDenied};
    if (own != own_.end()) {
        struct stat made {};
        if (!own->second || ::fstat(own->second.get(), &made) != 0 || !sameFile(made, st))
            return {0, kAccessDenied};
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    // The new handle reads what the others wrote.
    flushFile(st.st_dev, st.st_ino, Call::Open);
    for (BufferedFile& file : files_)
        if (file.isFile(st.st_dev, st.st_ino)) file.dropReadAhead();
    return {install(*slot, std::move(fd), access, std::move(host)), kOk};
}

Result<Handle> FileTable::create(std::string_view path, uint8_t attributes) {
    return create(path, attributes, false);
}

Result<Handle> FileTable::createOwn(std::string_view path) {
    return create(path, 0, true);
}

Result<Handle> FileTable::create(std::string_view path, uint8_t attributes, bool own) {
    auto slot = freeSlot();
    if (!slot) return {0, kTooManyOpenFiles};
    Result<Location> resolved = paths_.resolve(path, Target::Entry);
    if (!resolved.ok()) return {0, resolved.error};
    Location& loc = resolved.value;
    if (attributes & (kAttrVolume | kAttrFolder)) return {0, kAccessDenied};
    const fs::path host = loc.entryPath();
    struct stat st {};
    if (loc.hostName && ::lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // What other handles wrote to the old file goes out to it before it goes.
        flushFile(st.st_dev, st.st_ino, Call::Create);
        for (BufferedFile& file : files_)
            if (file.isFile(st.st_dev, st.st_ino)) file.dropReadAhead();
    }
    auto known = own_.find(host);
    own = own || known != own_.end();
    // The program's own file holds the library's blocks: it is for its owner's eyes only.
    const mode_t mode = own ? 0600 : (attributes & kAttrReadOnly) ? 0444 : 0666;
    Result<UniqueFd> made = makeAnew(host, mode);
    if (!made.ok()) return {0, made.error};
    UniqueFd& fd = made.value;
    if (own) {
        UniqueFd held(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
        if (!held) return {0, fromErrno(errno)};
        own_[host] = std::move(held);  // the one it held before, if any, closes
    }
    return {install(*slot, std::move(fd), Access::ReadWrite, host), kOk};
}

Result<Handle> FileTable::adopt(UniqueFd file, Access access, fs::path host) {
    auto slot = freeSlot();
    if (!slot) return {0, kTooManyOpenFiles};
    const Handle handle = install(*slot, std::move(file), access, std::move(host));
    if (access != Access::Read) files_[*slot].startWritebackEarly();
    return {handle, kOk};
}

void FileTable::forget(const fs::path& host) {
    auto known = own_.find(host);
    if (known == own_.end()) return;
    known->second.reset();
}

Result<FileStamp> FileTable::stamp(Handle handle) {
    auto slot = slotOf(handle);
    if (!slot) return {{}, kInvalidHandle};
    // The file as written, with every handle's bytes in it.
    if (Error e = flushFileOf(*slot, Call::Any)) return {{}, e};
    struct stat st {};
    if (::fstat(files_[*slot].descriptor(), &st) != 0) return {{}, fromErrno(errno)};
    return {stampOf(st), kOk};
}

const fs::path* FileTable::hostPathOf(Handle handle) const {
    auto slot = slotOf(handle);
    return slot ? &hostPaths_[*slot] : nullptr;
}

Error FileTable::close(Handle handle) {
    auto slot = slotOf(handle);
    if (!slot) return kInvalidHandle;
    Disk disk = diskOf(*slot, Call::Close);
    return files_[*slot].close(disk);
}

Result<uint16_t> FileTable::read(Handle handle, std::span<uint8_t> buffer) {
    auto slot = slotOf(handle);
    if (!slot) return {0, kInvalidHandle};
    BufferedFile& file = files_[*slot];
    if (file.access() == Access::Write) return {0, kAccessDenied};
    // A failure to send the bytes out is told by the writing handle's next write, commit or close.
    flushFileOf(*slot, Call::Read);
    return file.read(buffer);
}

Result<uint16_t> FileTable::write(Handle handle, std::span<const uint8_t> data) {
    auto slot = slotOf(handle);
    if (!slot) return {0, kInvalidHandle};
    BufferedFile& file = files_[*slot];
    if (file.access() == Access::Read) return {0, kAccessDenied};
    // Another handle's held bytes are older than these and may lie where these go, so they go
    // out first: bytes reach the file in the order they were written, whichever handle closes
    // first. A failure to send them is told by that handle's next write, commit or close.
    for (size_t i = 0; i < files_.size(); ++i) {
        BufferedFile& other = files_[i];
        if (i == *slot || !other.sameFile(file)) continue;
        if (other.holdsWrites()) {
            Disk theirs = diskOf(i, Call::Write);
            other.flush(theirs);
        }
        other.dropReadAhead();
    }
    Disk disk = diskOf(*slot, Call::Write);
    if (data.empty()) {
        flushFileOf(*slot, Call::Write);
        Error cut = file.truncate(disk);
        if (cut == kOk) hook_.step(DurableStep::Kind::Write, Call::Write, hostPaths_[*slot]);
        return {0, cut};
    }
    return file.write(data, disk);
}

Result<uint32_t> FileTable::seek(Handle handle, int32_t offset, SeekFrom from) {
    auto slot = slotOf(handle);
    if (!slot) return {0, kInvalidHandle};
    flushFileOf(*slot, Call::Seek);
    return files_[*slot].seek(offset, from);
}

Error FileTable::commit(Handle handle) {
    auto slot = slotOf(handle);
    if (!slot) return kInvalidHandle;
    Error others = flushFileOf(*slot, Call::Commit);
    Disk disk = diskOf(*slot, Call::Commit);
    Error own = files_[*slot].flush(disk);
    if (own == kOk)
        own = commitFile(hook_, Call::Commit, files_[*slot].descriptor(), hostPaths_[*slot]);
    return own != kOk ? own : others;
}

}  // namespace dos
