// Runs programs and keeps what they wrote, for tests of the real binary.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace terminal {

struct ProcessResult {
    int status = -1;  // exit status; 128 + n after signal n; -1 when it could not be run
    std::string out;  // standard output
    std::string err;  // standard error
};

// A program started and left running, for tests that run several at once or stop one midway.
// It runs `arguments` (the program first, looked up on PATH) in `folder` (empty: the current
// one), with standard input from /dev/null, outside any tmux the tests themselves run in.
class Process {
  public:
    explicit Process(const std::vector<std::string>& arguments,
                     const std::filesystem::path& folder = {});
    ~Process();  // one still running is killed and reaped
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return child_ > 0; }
    void signal(int number) const;
    // Reads what it writes until it ends, and its status; the second call gives the same.
    ProcessResult wait();

  private:
    pid_t child_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool reaped_ = false;
    ProcessResult result_;
};

// Runs `arguments` as Process does, to its end.
ProcessResult runProcess(const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder = {});

// Starts `arguments` in the background, its input and output /dev/null; its process number, or
// -1. stopProcess ends it (SIGTERM) and waits for it; running() tells whether it still runs.
// Both set `pid` to -1 once the process is gone, so that its number is never used again.
int startProcess(const std::vector<std::string>& arguments);
void stopProcess(int& pid);
bool running(int& pid);

}  // namespace terminal
