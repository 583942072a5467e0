// The handle table and the file services on it: open, create, create with a unique name, read,
// write, seek, commit and close. Handles run from 5 (after DOS's five standard handles); at most
// 20 files are open at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dos/Dos.h"
#include "dos/HostFiles.h"
#include "dos/Paths.h"

namespace dos {

class FileTable {
  public:
    explicit FileTable(PathResolver& paths);
    ~FileTable();  // closes every file still open
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;

    Result<Handle> open(std::string_view path, Access access);
    Result<Handle> create(std::string_view path, uint8_t attributes);
    Result<Handle> createUnique(std::string_view folder, std::string& path);
    // The handle is released even when the host's close fails (kWriteFault).
    Error close(Handle handle);
    Result<uint16_t> read(Handle handle, std::span<uint8_t> buffer);
    // Writes at most `room` of the bytes, as a disk with that much room left would.
    Result<uint16_t> write(Handle handle, std::span<const uint8_t> data, uint64_t room);
    Result<uint32_t> seek(Handle handle, int32_t offset, SeekFrom from);
    Error commit(Handle handle);

    size_t openCount() const;

  private:
    static constexpr size_t kMaxOpenFiles = 20;

    std::optional<size_t> freeSlot() const;
    std::optional<size_t> slotOf(Handle handle) const;
    Handle install(size_t slot, UniqueFd& fd, Access mode);

    PathResolver& paths_;
    std::array<int, kMaxOpenFiles> fds_{};  // -1 = the handle is free
    std::array<Access, kMaxOpenFiles> access_{};
    uint32_t uniqueCounter_ = 0;
};

}  // namespace dos
