/*
 * Feeds an ostream through a stream buffer that writes to a descriptor and keeps the errno of its
 * first failed write. The stream itself is never told of a failure; the error surfaces only
 * through flush() and close(), and finishOutput() turns it into the exit status.
 */
#include "cli/Output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/ExitStatus.h"

namespace cli {

// Unbuffered leaves the put area null, which the other methods test for; each character then
// reaches overflow().
Output::Buffer::Buffer(int fd, bool buffered) : fd_(fd) {
    if (buffered) setp(held_.data(), held_.data() + held_.size());
}

void Output::Buffer::send(const char* text, size_t count) {
    written_ = written_ || count > 0;
    // After a failure nothing more goes out: the first reason is the one told.
    while (count > 0 && error_ == 0) {
        const ssize_t sent = ::write(fd_, text, count);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0) {
            error_ = errno;
            return;
        }
        text += sent;
        count -= static_cast<size_t>(sent);
    }
}

int Output::Buffer::flushHeld() {
    send(pbase(), static_cast<size_t>(pptr() - pbase()));
    // Resets the put area even after a failed send, so held bytes are dropped and later output
    // still finds room.
    if (pbase() != nullptr) setp(held_.data(), held_.data() + held_.size());
    return error_;
}

Output::Buffer::int_type Output::Buffer::overflow(int_type c) {
    flushHeld();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    if (pbase() != nullptr) {
        *pptr() = byte;
        pbump(1);
    } else {
        send(&byte, 1);
    }
    return c;
}

std::streamsize Output::Buffer::xsputn(const char* text, std::streamsize count) {
    const auto n = static_cast<size_t>(count);
    // With 8000 of 8192 bytes held, a 300-byte piece does not fit: the 8000 go out first, to keep
    // the order, then the 300 directly.
    if (pbase() != nullptr && n <= static_cast<size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), text, n);
        pbump(static_cast<int>(n));
        return count;
    }
    flushHeld();
    send(text, n);
    return count;
}

int Output::Buffer::sync() {
    flushHeld();
    return 0;
}

Output::Output(int fd, bool buffered) : buffer_(fd, buffered), stream_(&buffer_) {}

int Output::flush() {
    stream_.flush();
    return buffer_.flushHeld();
}

int Output::close() {
    const int failed = flush();
    // EBADF counts only if something was written; errno is still close()'s here.
    if (::close(buffer_.fd()) != 0 && failed == 0 && (errno != EBADF || buffer_.written()))
        return errno;
    return failed;
}

// Standard output closes first, so its error can still be told on standard error.
int finishOutput(int status, Output& out, Output& err) {
    const int outError = out.close();
    if (outError != 0 && outError != EPIPE)
        err.stream() << "glyphary: write error: " << std::strerror(outError) << "\n";
    const int errError = err.close();
    return (outError != 0 || errError != 0) && status == kSuccess ? kFailure : status;
}

}  // namespace cli
