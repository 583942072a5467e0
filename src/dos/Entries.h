// The services that change what folders hold, without a handle: delete (41h) and rename (56h).
// (The safe replace of a library is in Sharing.h.)
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "dos/Hook.h"
#include "dos/Paths.h"

namespace dos {

// The host path of the entry deleted. The steps that last (renames and flushes) are told to
// `hook`.
Result<std::filesystem::path> removeFile(PathResolver& paths, std::string_view path);
Error renameEntry(PathResolver& paths, const HookSlot& hook, std::string_view from,
                  std::string_view to);

}  // namespace dos
