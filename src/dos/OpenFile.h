// A file open through a handle, held by its owner: opened or made by a service that gives a
// handle, and closed (3Eh) when the owner lets it go, on every way out. Where a failed close
// matters (the last bytes written through a handle go out at its close, so a failed close of a
// file written is a failed write), the owner closes it itself and looks at the error. A file
// variable that holds nothing is empty, with handle 0.
#pragma once

#include <string_view>
#include <utility>

#include "dos/Dos.h"

namespace dos {

class OpenFile {
  public:
    OpenFile() = default;
    // Takes over a handle already open on `dos` (0: none).
    OpenFile(Dos& dos, Handle handle) : dos_(&dos), handle_(handle) {}
    ~OpenFile() { close(); }
    OpenFile(OpenFile&& other) noexcept
        : dos_(other.dos_), handle_(std::exchange(other.handle_, Handle{0})) {}
    OpenFile& operator=(OpenFile&& other) noexcept {
        if (this != &other) {
            close();
            dos_ = other.dos_;
            handle_ = std::exchange(other.handle_, Handle{0});
        }
        return *this;
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // The handle a service gave (open, create, createOwn, adoptForReading),
    // held from here on; on failure the file is empty and the result carries the error.
    static Result<OpenFile> take(Dos& dos, const Result<Handle>& opened) {
        return {OpenFile(dos, opened.ok() ? opened.value : Handle{0}), opened.error};
    }
    // 3Dh.
    static Result<OpenFile> open(Dos& dos, std::string_view path, Access access) {
        return take(dos, dos.open(path, access));
    }

    Handle handle() const { return handle_; }
    explicit operator bool() const { return handle_ != 0; }

    // Closes the file now; the result of 3Eh (kOk when nothing was held). The file is empty
    // afterwards even when the close failed.
    Error close() {
        const Handle handle = std::exchange(handle_, Handle{0});
        return handle != 0 ? dos_->close(handle) : kOk;
    }

  private:
    Dos* dos_ = nullptr;
    Handle handle_ = 0;
};

}  // namespace dos
