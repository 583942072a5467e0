// Runs a program to its end and keeps what it wrote, for tests of the real binary.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace terminal {

struct ProcessResult {
    int status = -1;  // exit status; 128 + n after signal n; -1 when it could not be run
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs `arguments` (the program first, looked up on PATH) in `folder` (empty: the current one),
// with standard input from /dev/null, outside any tmux the tests themselves run in.
ProcessResult runProcess(const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder = {});

// Starts `arguments` in the background, its input and output /dev/null; its process number, or
// -1. stopProcess ends it (SIGTERM) and waits for it; running() tells whether it still runs.
// Both set `pid` to -1 once the process is gone, so that its number is never used again.
int startProcess(const std::vector<std::string>& arguments);
void stopProcess(int& pid);
bool running(int& pid);

}  // namespace terminal
