#include "dos/BufferedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace dos {
namespace {

constexpr size_t kMaxTransfer = 0xFFFF;

bool diskFull(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// Reads up to `count` bytes at `offset`; -1 when the host read failed before any byte came.
ssize_t readAt(int fd, uint8_t* into, size_t count, uint64_t offset) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd, into + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && done == 0) return -1;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// What a write answers once bytes were lost: a full disk is a short count, as DOS tells it.
Result<uint16_t> refused(Error lost) {
    return {0, lost == kDiskFull ? kOk : lost};
}

// Releases a buffer's memory, not only its bytes.
void release(std::vector<uint8_t>& bytes) {
    std::vector<uint8_t>().swap(bytes);
}

}  // namespace

void BufferedFile::open(UniqueFd fd, Access access) {
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
    }
    fd_ = fd.release();
    access_ = access;
    position_ = 0;
    lastEnd_ = 0;
    lost_ = kOk;
}

Result<uint16_t> BufferedFile::read(std::span<uint8_t> buffer) {
    const size_t want = std::min(buffer.size(), kMaxTransfer);
    size_t done = 0;
    // First what was read ahead at the position.
    if (position_ >= aheadAt_ && position_ < aheadAt_ + ahead_.size()) {
        const auto from = static_cast<size_t>(position_ - aheadAt_);
        done = std::min(want, ahead_.size() - from);
        std::memcpy(buffer.data(), ahead_.data() + from, done);
    }
    if (done < want) {
        const uint64_t at = position_ + done;
        const size_t rest = want - done;
        // A small read that walks on from the reads before it (the first, one that goes on
        // where the last ended, or one within reach of what was read ahead) takes a read-ahead's
        // worth, for the small reads that follow it; one that jumps far off, as a walk from
        // header to header over large blocks does, takes what it asks for.
        const bool walking = ahead_.empty() || at == lastEnd_ ||
                             (at >= aheadAt_ && at - aheadAt_ <= ahead_.size() + kReadAhead);
        if (rest < kReadAhead && walking) {
            ahead_.resize(kReadAhead);
            ssize_t got = readAt(fd_, ahead_.data(), ahead_.size(), at);
            ahead_.resize(got > 0 ? static_cast<size_t>(got) : 0);
            aheadAt_ = at;
            if (got < 0 && done == 0) return {0, kReadFault};
            size_t n = std::min(rest, ahead_.size());
            std::memcpy(buffer.data() + done, ahead_.data(), n);
            done += n;
        } else {
            ssize_t got = readAt(fd_, buffer.data() + done, rest, at);
            if (got < 0 && done == 0) return {0, kReadFault};
            if (got > 0) done += static_cast<size_t>(got);
        }
    }
    position_ += done;
    lastEnd_ = position_;
    return {static_cast<uint16_t>(done), kOk};
}

Error BufferedFile::goOut(std::span<const uint8_t> first, std::span<const uint8_t> second,
                          DiskSpace& disk) {
    const size_t total = first.size() + second.size();
    const auto allowed = static_cast<size_t>(std::min<uint64_t>(total, disk.room()));
    std::array<iovec, 2> pieces = {
        iovec{const_cast<uint8_t*>(first.data()), std::min(first.size(), allowed)},
        iovec{const_cast<uint8_t*>(second.data()), allowed - std::min(first.size(), allowed)}};
    size_t done = 0;
    int error = ENOSPC;  // what stops the writing short of `total` when the host does not
    while (done < allowed) {
        // The pieces still to go, after the `done` bytes that went.
        std::array<iovec, 2> rest = pieces;
        size_t skip = done;
        size_t index = 0;
        while (skip >= rest[index].iov_len) {
            skip -= rest[index].iov_len;
            ++index;
        }
        rest[index].iov_base = static_cast<uint8_t*>(rest[index].iov_base) + skip;
        rest[index].iov_len -= skip;
        ssize_t n = ::pwritev(fd_, rest.data() + index, static_cast<int>(rest.size() - index),
                              static_cast<off_t>(pendingAt_ + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    disk.wrote(done);
    pendingAt_ += done;
    if (writeback_ && pendingAt_ >= writebackFrom_ + kWriteback) {
        // Only a hint: what it does not start, the flush does.
        ::sync_file_range(fd_, static_cast<off_t>(writebackFrom_),
                          static_cast<off_t>(pendingAt_ - writebackFrom_), SYNC_FILE_RANGE_WRITE);
        writebackFrom_ = pendingAt_;
    }
    if (done == total) return kOk;
    return diskFull(error) ? kDiskFull : kWriteFault;
}

Result<uint16_t> BufferedFile::write(std::span<const uint8_t> data, DiskSpace& disk) {
    if (lost_ != kOk) return refused(lost_);
    data = data.first(std::min(data.size(), kMaxTransfer));
    dropReadAhead();
    // Bytes that do not follow those waiting go to a place of their own.
    if (!pending_.empty() && pendingAt_ + pending_.size() != position_ && flush(disk) != kOk)
        return refused(lost_);
    if (pending_.empty()) pendingAt_ = position_;
    if (pending_.capacity() < kPiece) pending_.reserve(kPiece);

    std::span<const uint8_t> rest = data;
    for (;;) {
        // The bytes wait until they reach the next multiple of kPiece; then the piece goes out,
        // its last part straight from `rest`.
        const uint64_t boundary = (pendingAt_ / kPiece + 1) * kPiece;
        const auto room = static_cast<size_t>(boundary - pendingAt_ - pending_.size());
        if (rest.size() < room) break;
        Error sent = goOut(pending_, rest.first(room), disk);
        pending_.clear();
        if (sent != kOk) {
            lost_ = sent;
            return refused(sent);
        }
        rest = rest.subspan(room);
    }
    pending_.insert(pending_.end(), rest.begin(), rest.end());
    position_ += data.size();
    return {static_cast<uint16_t>(data.size()), kOk};
}

Error BufferedFile::flush(DiskSpace& disk) {
    if (pending_.empty()) return lost_;
    Error sent = goOut(pending_, {}, disk);
    pending_.clear();
    if (sent != kOk && lost_ == kOk) lost_ = sent;
    return lost_;
}

Error BufferedFile::truncate(DiskSpace& disk) {
    flush(disk);
    dropReadAhead();
    if (position_ > static_cast<uint64_t>(LLONG_MAX) ||
        ::ftruncate(fd_, static_cast<off_t>(position_)) != 0)
        return kWriteFault;
    return kOk;
}

Result<uint32_t> BufferedFile::seek(int32_t offset, SeekFrom from) {
    int64_t base = 0;
    if (from == SeekFrom::Current) {
        base = static_cast<int64_t>(position_);
    } else if (from == SeekFrom::End) {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return {0, kSeekError};
        base = st.st_size;
    }
    const int64_t target = base + offset;
    if (target < 0 || target > int64_t{UINT32_MAX}) return {0, kSeekError};
    position_ = static_cast<uint64_t>(target);
    return {static_cast<uint32_t>(target), kOk};
}

Error BufferedFile::close(DiskSpace& disk) {
    Error error = flush(disk);
    if (::close(std::exchange(fd_, -1)) != 0 && error == kOk) error = kWriteFault;
    release(pending_);
    release(ahead_);
    writeback_ = false;
    writebackFrom_ = 0;
    device_ = 0;
    inode_ = 0;
    return error;
}

void BufferedFile::dropReadAhead() {
    ahead_.clear();
}

}  // namespace dos
