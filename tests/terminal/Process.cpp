/*
 * Starts child programs by fork and exec in two ways: in the background with all output thrown
 * away, or as a Process whose stdout and stderr come back through pipes. Both end in become(),
 * which replaces the child and returns to nobody. A Process sets its members only once the fork
 * has worked, so a failed start leaves child_ at -1 and the later calls do nothing. wait() reads
 * both pipes to their end before it reaps the child, and the destructor kills and reaps one that
 * is still running.
 */
#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace terminal {

namespace {

// In a child just forked: becomes `arguments`, outside any tmux the tests themselves run in.
[[noreturn]] void become(const std::vector<std::string>& arguments) {
    // tmux takes this variable as the sign that it runs inside another session.
    unsetenv("TMUX");
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when the exec failed. _exit skips the exit handlers and buffered output copied
    // from the parent.
    _exit(127);
}

}  // namespace

int startProcess(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return -1;
    pid_t child = fork();
    if (child == 0) {
        int null = ::open("/dev/null", O_RDWR);
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            dup2(null, fd);
        close(null);
        become(arguments);
    }
    return child;
}

void stopProcess(int& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
}

bool running(int& pid) {
    int status = 0;
    // With WNOHANG, 0 means that the child has not ended. Any other result falls through and
    // clears `pid`, so a later stopProcess does nothing.
    if (pid > 0 && waitpid(pid, &status, WNOHANG) == 0) return true;
    pid = -1;
    return false;
}

Process::Process(const std::vector<std::string>& arguments, const std::filesystem::path& folder) {
    std::array<int, 2> outPipe{-1, -1};
    std::array<int, 2> errPipe{-1, -1};
    // Close-on-exec keeps these ends out of other programs started meanwhile, which would hold the
    // pipe open and delay its end.
    if (arguments.empty() || pipe2(outPipe.data(), O_CLOEXEC) != 0) return;
    if (pipe2(errPipe.data(), O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return;
    }
    pid_t child = fork();
    if (child == 0) {
        // The pipes' own ends close at the exec.
        int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        dup2(null, STDIN_FILENO);
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        // The folder is changed before the exec, so a relative program path is looked up from
        // there.
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
        become(arguments);
    }
    // The parent must drop its writing ends, or wait() would never see the end of the output.
    close(outPipe[1]);
    close(errPipe[1]);
    if (child < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return;
    }
    child_ = child;
    out_ = outPipe[0];
    err_ = errPipe[0];
}

Process::~Process() {
    if (child_ > 0 && !reaped_) {
        signal(SIGKILL);
        wait();
    }
    for (int fd : {out_, err_})
        if (fd >= 0) close(fd);
}

void Process::signal(int number) const {
    // Once reaped, the number may belong to another process.
    if (child_ > 0 && !reaped_) kill(child_, number);
}

ProcessResult Process::wait() {
    if (child_ <= 0 || reaped_) return result_;
    // Both pipes are drained together, so a child that fills one cannot stall on it.
    std::array<pollfd, 2> ends{pollfd{out_, POLLIN, 0}, pollfd{err_, POLLIN, 0}};
    std::array<std::string*, 2> into{&result_.out, &result_.err};
    int open = 2;
    while (open > 0) {
        if (poll(ends.data(), ends.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (size_t i = 0; i < ends.size(); ++i) {
            if (ends[i].fd < 0 || ends[i].revents == 0) continue;
            char buffer[4096];
            ssize_t got = read(ends[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                close(ends[i].fd);
                // poll skips a negative descriptor, so the other pipe is read on alone.
                ends[i].fd = -1;
                --open;
                continue;
            }
            into[i]->append(buffer, static_cast<size_t>(got));
        }
    }
    // Closed ends come back as -1, so the destructor does not close them twice.
    out_ = ends[0].fd;
    err_ = ends[1].fd;
    int status = 0;
    while (waitpid(child_, &status, 0) < 0) {
        if (errno != EINTR) return result_;
    }
    reaped_ = true;
    // SIGTERM, number 15, gives 143.
    result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result_;
}

ProcessResult runProcess(const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder) {
    return Process(arguments, folder).wait();
}

}  // namespace terminal
