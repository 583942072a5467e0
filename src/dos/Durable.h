// The steps that put something on the disk for good: a file flushed, a file renamed, a folder
// flushed. Every such step of the layer is taken here; the hook may fail each before it is
// taken, and is told of each once it has been, so what a test sees is what the host was asked
// to do.
#pragma once

#include <filesystem>

#include "dos/Dos.h"
#include "dos/Hook.h"

namespace dos {

// Flushes the file open as `fd` (at `path`) to the disk; kDiskFull when the disk had no room
// for what was held, kWriteFault when the host could not write it.
Error commitFile(const HookSlot& hook, Call service, int fd, const std::filesystem::path& path);
// Renames `from` to `to`, replacing what `to` was.
Error renameFile(const HookSlot& hook, Call service, const std::filesystem::path& from,
                 const std::filesystem::path& to);
// Flushes a folder's entries to the disk, so that a rename in it lasts: kWriteFault when the
// host could not, the error of the open when the folder cannot be opened (a folder its user may
// write but not read: kAccessDenied).
Error commitFolder(const HookSlot& hook, Call service, const std::filesystem::path& folder);

}  // namespace dos
