// A host file descriptor held by its owner: closed when the owner lets it go, on every way out,
// unless it is handed over first. Where a failed close matters, the owner closes it itself and
// looks at the errno. Header-only; every layer that reaches the host's files may use it.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace posix {

class UniqueFd {
  public:
    UniqueFd() = default;
    // Takes over `fd` (below 0: none).
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

    // Gives the descriptor up without closing it: the caller now owns it.
    int release() { return std::exchange(fd_, -1); }
    // Closes it now: 0, or the errno of a close that failed (0 when nothing was held). Nothing
    // is held afterwards either way.
    int reset() {
        const int fd = std::exchange(fd_, -1);
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

  private:
    int fd_ = -1;
};

}  // namespace posix
