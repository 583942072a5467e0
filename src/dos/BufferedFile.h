// One open host file as a handle sees it: the handle's own position, the bytes written through it
// that have not yet gone out to the file, and a few bytes read ahead of the position.
//
// Written bytes go out in pieces that end on a multiple of kPiece, so that the host caches and
// allocates the file in whole, aligned stretches: a file written as it comes, in 11- and 65,000-
// byte pieces at odd offsets, costs the host about twice as much to write and to flush. Small
// reads that walk through a file are served from one read-ahead of kReadAhead bytes, so that
// walking a file's headers costs a host read per few headers rather than a seek and a read for
// each; a small read far from the last is read alone, so a walk over large blocks reads little
// more than their headers.
//
// What waits here is not in the file yet: a power cut loses it, and a full disk shows only when it
// goes out (at the write that completes a piece, or at a flush). A piece that could not go out
// whole is lost with the rest, and from then on the handle's writes, flushes, commit and close
// fail with that error.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dos/Dos.h"
#include "dos/HostFiles.h"

namespace dos {

// How much the disk takes: room() more bytes (as good as unlimited unless a test fills it), and
// wrote() is told what reached it.
class DiskSpace {
  public:
    virtual ~DiskSpace() = default;
    virtual uint64_t room() const = 0;
    virtual void wrote(uint64_t bytes) = 0;
};

class BufferedFile {
  public:
    static constexpr size_t kPiece = 256 * 1024;
    static constexpr size_t kReadAhead = 4 * 1024;
    static constexpr uint64_t kWriteback = 8 * 1024 * 1024;

    // Takes over `fd`, open with `access`, at position 0.
    void open(UniqueFd fd, Access access);
    // Has the host start writing the file to its disk as each kWriteback bytes have gone out,
    // for a file that is to be flushed to the disk once complete: the flush then waits for the
    // last stretch only.
    void startWritebackEarly() { writeback_ = true; }
    bool isOpen() const { return fd_ >= 0; }
    // The host's descriptor, for what only the host can tell of the file.
    int descriptor() const { return fd_; }
    Access access() const { return access_; }
    // Whether both are the same host file (by device and inode).
    bool sameFile(const BufferedFile& other) const {
        return other.isOpen() && isFile(other.device_, other.inode_);
    }
    bool isFile(dev_t device, ino_t inode) const {
        return isOpen() && device_ == device && inode_ == inode;
    }
    bool holdsWrites() const { return !pending_.empty(); }
    bool holdsReadAhead() const { return !ahead_.empty(); }

    // Reads up to buffer.size() bytes (at most 65,535) at the position. The caller has flushed
    // every handle of the file.
    Result<uint16_t> read(std::span<uint8_t> buffer);
    // Takes up to 65,535 bytes at the position; a count short of them means the disk is full.
    Result<uint16_t> write(std::span<const uint8_t> data, DiskSpace& disk);
    // Cuts the file at the position, after flushing.
    Error truncate(DiskSpace& disk);
    // Moves the position; SeekFrom::End counts from the file's size on the host, so the caller
    // has flushed every handle of the file.
    Result<uint32_t> seek(int32_t offset, SeekFrom from);
    // Sends out what waits; kOk, or the error of this or an earlier piece that did not go out.
    Error flush(DiskSpace& disk);
    // Flushes and closes; the handle is free afterwards even when that fails.
    Error close(DiskSpace& disk);
    // Forgets what was read ahead, because the file changed under it.
    void dropReadAhead();

  private:
    // Writes `first` then `second` at pendingAt_, as far as the disk has room.
    Error goOut(std::span<const uint8_t> first, std::span<const uint8_t> second, DiskSpace& disk);

    int fd_ = -1;
    Access access_ = Access::Read;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    uint64_t position_ = 0;
    std::vector<uint8_t> pending_;  // the bytes that belong at pendingAt_ and after
    uint64_t pendingAt_ = 0;
    std::vector<uint8_t> ahead_;  // the file's bytes at aheadAt_ and after
    uint64_t aheadAt_ = 0;
    uint64_t lastEnd_ = 0;  // where the last read ended
    Error lost_ = kOk;      // why bytes written through the handle never reached the file
    bool writeback_ = false;
    uint64_t writebackFrom_ = 0;  // where the host was last asked to start writing
};

}  // namespace dos
