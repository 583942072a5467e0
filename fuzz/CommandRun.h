// What the command line's fuzz targets share: an input held as a file in memory, reached by a
// path as a command reaches a library, and a command run in this process as the launcher runs
// one, but for the sweep of dead runs' folders under $TMPDIR, which no reading command needs.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Commands.h"
#include "cli/Table.h"

namespace fuzzing {

// Stops the run on a broken promise, naming it.
inline void check(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", promise);
    std::abort();
}

// A file of no name in memory, refilled with each input; its path opens it afresh.
class MemoryFile {
  public:
    MemoryFile() : fd_(::memfd_create("glyphary-fuzz", MFD_CLOEXEC)) {
        check(fd_ >= 0, "a file in memory is made");
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    void fill(std::span<const uint8_t> bytes) const {
        check(::ftruncate(fd_, 0) == 0, "the file in memory is emptied");
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            check(n > 0, "the input is written to memory");
            done += static_cast<size_t>(n);
        }
    }
    const std::string& path() const { return path_; }

  private:
    int fd_;
    std::string path_;
};

struct Ran {
    int status = -1;
    std::string out, err;
};

// Runs `arguments` (the command word first), which must be read as a command's arguments are.
inline Ran runCommand(const std::vector<std::string>& arguments) {
    const cli::CommandSpec* command = cli::findCommand(arguments.at(0));
    check(command != nullptr, "the command is one of the table");
    const std::vector<std::string_view> words(arguments.begin() + 1, arguments.end());
    const cli::Result<cli::Arguments> given = cli::readArguments(words, command->syntax);
    check(given.ok(), "the arguments are read");
    const cli::Arguments& read = given.value;
    const cli::HeldSignals signals;
    std::ostringstream out, err;
    Ran ran;
    {
        cli::Run run{out, err, signals, *command, read.has("--quiet"), nullptr};
        ran.status = command->run(run, read);
    }
    ran.out = out.str();
    ran.err = err.str();
    return ran;
}

// Whether `text` holds nothing but printable ASCII and line feeds.
inline bool printableAscii(std::string_view text) {
    for (char c : text)
        if (c != '\n' && (c < 0x20 || c > 0x7E)) return false;
    return true;
}

}  // namespace fuzzing
