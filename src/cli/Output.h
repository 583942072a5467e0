// Standard output and standard error as the launcher and the commands write them: streams that
// keep the first error of a write, so that the end of a run can tell output that never arrived
// (a full disk, a closed descriptor) and a reader that went away, as coreutils do.
#pragma once

#include <array>
#include <ostream>
#include <streambuf>

namespace cli {

class Output {
  public:
    // `fd` written through a buffer of its own; unbuffered writes each piece at once.
    Output(int fd, bool buffered);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    std::ostream& stream() { return stream_; }
    // Writes what is held; the errno of the first write that failed, 0 when none did.
    int flush();
    // Flushes and closes the descriptor; as flush, a failed close counted too (but a
    // descriptor closed before the run that was never written to).
    int close();

  private:
    class Buffer : public std::streambuf {
      public:
        Buffer(int fd, bool buffered);
        int flushHeld();
        int error() const { return error_; }
        bool written() const { return written_; }
        int fd() const { return fd_; }

      protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

      private:
        void send(const char* text, size_t count);

        int fd_;
        int error_ = 0;
        bool written_ = false;
        std::array<char, 8192> held_{};
    };

    Buffer buffer_;
    std::ostream stream_;
};

// Ends a run whose output went to `out` and `err`: both flushed and closed. A write that failed
// on standard output is told as "glyphary: write error: REASON"; a reader that went away (EPIPE)
// is not told, as a failure on standard error cannot be. Either makes a status of 0 a 1.
int finishOutput(int status, Output& out, Output& err);

}  // namespace cli
