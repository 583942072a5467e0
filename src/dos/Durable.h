// The steps that put something on the disk for good: a file flushed, a file renamed, a folder
// flushed. Every such step of the layer is taken here, and each is told to the hook once it has
// been taken, so what a test sees is what the host was asked to do.
#pragma once

#include <filesystem>

#include "dos/Dos.h"
#include "dos/Hook.h"

namespace dos {

// Flushes the file open as `fd` (at `path`) to the disk; kWriteFault when the host could not.
Error commitFile(const HookSlot& hook, Call service, int fd, const std::filesystem::path& path);
// Renames `from` to `to`, replacing what `to` was.
Error renameFile(const HookSlot& hook, Call service, const std::filesystem::path& from,
                 const std::filesystem::path& to);
// Flushes a folder's entries to the disk, so that a rename in it lasts; whether that worked.
bool commitFolder(const HookSlot& hook, Call service, const std::filesystem::path& folder);

}  // namespace dos
