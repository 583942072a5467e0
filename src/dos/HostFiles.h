// What the services share about the host's files: an fd owned until it is handed over, the DOS
// error for an errno, and DOS's read-only attribute read from the mode bits.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <utility>

#include "common/UniqueFd.h"
#include "dos/Dos.h"

namespace dos {

// An fd that is closed when it goes out of scope unless released into a handle.
using posix::UniqueFd;

// The DOS error for a failed host call's errno; kAccessDenied for those DOS has no word for.
Error fromErrno(int error);

// DOS knows a read-only attribute, not owners: a file is read-only when nobody may write it.
// (Checked on the mode bits, so the rule holds for a superuser too.)
inline bool readOnlyMode(mode_t mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool isFolder(const std::filesystem::path& path);

}  // namespace dos
