/*
 * Maps host errno values to DOS error codes and tells folders from other host paths.
 */
#include "dos/HostFiles.h"

#include <cerrno>

#include "dos/Dos.h"

namespace dos {

Error fromErrno(int error) {
    switch (error) {
        case ENOENT:
            return kFileNotFound;
        case ENOTDIR:
            return kPathNotFound;
        case EMFILE:
        case ENFILE:
            return kTooManyOpenFiles;
        case EXDEV:
            return kNotSameDevice;
        case ENOMEM:
            return kInsufficientMemory;
        default:
            return kAccessDenied;
    }
}

bool isFolder(const std::filesystem::path& path) {
    // stat follows links, so a link to a folder counts; a path it fails on gives false.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace dos
