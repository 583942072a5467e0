// The handle table and the file services on it: open, create, read, write, seek, commit and
// close, and the files of the program's own, which are opened again only while they are the
// files made. Handles run from 5 (after DOS's five standard handles); at most
// 20 files are open at once. Each handle holds back what is written through it (BufferedFile);
// whatever looks at a file through a handle first has every handle's bytes for it go out, so
// each handle sees the file as written, and a write first has the other handles' bytes for the
// file go out, so bytes reach it in the order they were written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dos/BufferedFile.h"
#include "dos/Dos.h"
#include "dos/Hook.h"
#include "dos/HostFiles.h"
#include "dos/Paths.h"

namespace dos {

class FileTable {
  public:
    // The bytes put down take no more than the hook's room; they and each commit are told to it.
    FileTable(PathResolver& paths, const HookSlot& hook);
    ~FileTable();  // closes every file still open
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;

    Result<Handle> open(std::string_view path, Access access);
    Result<Handle> create(std::string_view path, uint8_t attributes);
    Result<Handle> createOwn(std::string_view path);
    // A handle for a file already open as `fd`, which it takes over (closed when no handle is
    // free): the new file of a rewrite, whose writing the host starts early, since it is
    // flushed to the disk once complete, or a file opened by its host path to be read.
    Result<Handle> adopt(UniqueFd fd, Access access, std::filesystem::path host);
    // The file at `host` was deleted: no file there is this program's own until it is made.
    void forget(const std::filesystem::path& host);
    Result<FileStamp> stamp(Handle handle);
    // The host path the handle was opened by; nullptr for no handle.
    const std::filesystem::path* hostPathOf(Handle handle) const;
    // The handle is released even when the host's close fails (kWriteFault).
    Error close(Handle handle);
    Result<uint16_t> read(Handle handle, std::span<uint8_t> buffer);
    // A short count means the disk is full; it may show only at a later write, commit or close.
    Result<uint16_t> write(Handle handle, std::span<const uint8_t> data);
    Result<uint32_t> seek(Handle handle, int32_t offset, SeekFrom from);
    Error commit(Handle handle);

    // Sends out what every handle holds back, before a service that reaches files by their
    // names (a rename, a delete, a directory search) looks at them.
    // `service` is the one that asks, as the hook is told.
    void flushAll(Call service);

    size_t openCount() const;

  private:
    static constexpr size_t kMaxOpenFiles = 20;

    std::optional<size_t> freeSlot() const;
    std::optional<size_t> slotOf(Handle handle) const;
    Handle install(size_t slot, UniqueFd fd, Access mode, std::filesystem::path host);
    // Sends out what the handles of the host file `device`/`inode` hold back; the first error.
    Error flushFile(dev_t device, ino_t inode, Call service);
    Error flushFileOf(size_t slot, Call service);
    Result<Handle> create(std::string_view path, uint8_t attributes, bool own);

    class Disk;
    // The disk as the bytes of the handle in `slot` reach it for `service`.
    Disk diskOf(size_t slot, Call service) const;

    PathResolver& paths_;
    const HookSlot& hook_;
    std::array<BufferedFile, kMaxOpenFiles> files_{};
    std::array<std::filesystem::path, kMaxOpenFiles> hostPaths_;  // as opened, for the hook
    // The files of this program's own by host path, each held open (so that no other file can
    // take its identity), or none once deleted.
    std::map<std::filesystem::path, UniqueFd> own_;
};

}  // namespace dos
