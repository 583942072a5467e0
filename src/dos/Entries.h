// The services that change what folders hold, without a handle: delete (41h), rename (56h) and
// the one safe replace of a library.
#pragma once

#include <cstdint>
#include <string_view>

#include "dos/Paths.h"

namespace dos {

uint16_t removeFile(PathResolver& paths, std::string_view path);
uint16_t renameEntry(PathResolver& paths, std::string_view from, std::string_view to);
uint16_t replaceFile(PathResolver& paths, std::string_view from, std::string_view to);

}  // namespace dos
