#include "platform/StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace platform {

namespace {

constexpr std::array kStopSignals{SIGHUP, SIGINT, SIGTERM};

// A signal handler reaches nothing but process-wide state, so this is the one such object; it
// is filled before the handlers go in and only the handler writes `caught`.
struct StopState {
    volatile sig_atomic_t caught = 0;
    std::array<int, 2> pipe{-1, -1};  // read end, write end
    std::array<struct sigaction, kStopSignals.size()> previous{};
    std::array<bool, kStopSignals.size()> installed{};
    bool held = false;
};
StopState stopState;

void onStopSignal(int signal) {
    int saved = errno;
    if (stopState.caught == 0) stopState.caught = signal;
    char byte = 1;
    // A full pipe already wakes the reader.
    [[maybe_unused]] ssize_t written = ::write(stopState.pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

std::unique_ptr<StopSignals> StopSignals::install() {
    StopState& state = stopState;
    if (state.held) return nullptr;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    state.pipe = {ends[0], ends[1]};
    state.caught = 0;
    state.held = true;
    for (size_t i = 0; i < kStopSignals.size(); ++i) {
        state.installed[i] = false;
        if (sigaction(kStopSignals[i], nullptr, &state.previous[i]) != 0) continue;
        if (!(state.previous[i].sa_flags & SA_SIGINFO) && state.previous[i].sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigfillset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        state.installed[i] = sigaction(kStopSignals[i], &action, nullptr) == 0;
    }
    return std::unique_ptr<StopSignals>(new StopSignals());
}

StopSignals::~StopSignals() {
    StopState& state = stopState;
    for (size_t i = 0; i < kStopSignals.size(); ++i) {
        if (state.installed[i]) sigaction(kStopSignals[i], &state.previous[i], nullptr);
        state.installed[i] = false;
    }
    ::close(state.pipe[0]);
    ::close(state.pipe[1]);
    state.pipe = {-1, -1};
    state.held = false;
}

int StopSignals::pending() const {
    return stopState.caught;
}

int StopSignals::wakeDescriptor() const {
    return stopState.pipe[0];
}

}  // namespace platform
