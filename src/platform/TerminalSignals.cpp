#include "platform/TerminalSignals.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace platform {

namespace {

// Signals that end the program at once; the terminal is put back before they take effect.
constexpr std::array kFatalSignals{SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Also fatal when nothing catches them for a clean end.
constexpr std::array kStopSignals{SIGHUP, SIGINT, SIGTERM};
constexpr size_t kHandled = kFatalSignals.size() + kStopSignals.size();

// What a signal handler needs: the bytes that put the terminal back and its modes from before,
// and the note that the terminal changed size. A handler can reach nothing but process-wide
// state, so this is the one such object; it is filled before `armed` is set.
struct SignalState {
    std::array<char, 512> bytes{};
    size_t length = 0;
    termios tty{};
    bool haveTty = false;
    std::array<int, kHandled> signals{};
    std::array<struct sigaction, kHandled> previous{};
    std::array<bool, kHandled> installed{};
    struct sigaction previousResize {};
    sigset_t previousMask{};
    volatile sig_atomic_t armed = 0;
    volatile sig_atomic_t resized = 0;
    bool held = false;  // a TerminalBackend holds the terminal
};
SignalState signalState;

void writeAll(const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = ::write(STDOUT_FILENO, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

// Async-signal-safe: only tcsetattr and write.
void restoreTerminalNow() {
    SignalState& state = signalState;
    if (!state.armed) return;
    state.armed = 0;
    writeAll(state.bytes.data(), state.length);
    if (state.haveTty) tcsetattr(STDIN_FILENO, TCSANOW, &state.tty);
}

void onFatalSignal(int signal) {
    int saved = errno;
    restoreTerminalNow();
    // What was there before (the default action, or a sanitizer's report) then takes the signal.
    for (size_t i = 0; i < kHandled; ++i) {
        if (signalState.installed[i] && signalState.signals[i] == signal) {
            sigaction(signal, &signalState.previous[i], nullptr);
        }
    }
    errno = saved;
    raise(signal);
}

void onResize(int) {
    signalState.resized = 1;
}

void installSignalHandlers(bool stopSignalsToo) {
    SignalState& state = signalState;
    size_t count = 0;
    for (int signal : kFatalSignals)
        state.signals[count++] = signal;
    for (int signal : kStopSignals)
        state.signals[count++] = stopSignalsToo ? signal : 0;
    for (size_t i = 0; i < kHandled; ++i) {
        state.installed[i] = false;
        if (state.signals[i] == 0) continue;
        if (sigaction(state.signals[i], nullptr, &state.previous[i]) != 0) continue;
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (!(state.previous[i].sa_flags & SA_SIGINFO) && state.previous[i].sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigfillset(&action.sa_mask);
        state.installed[i] = sigaction(state.signals[i], &action, nullptr) == 0;
    }
    // A change of size is taken only while input is awaited (ppoll), so it is never missed.
    struct sigaction action {};
    action.sa_handler = onResize;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, &state.previousResize);
    sigset_t resize;
    sigemptyset(&resize);
    sigaddset(&resize, SIGWINCH);
    sigprocmask(SIG_BLOCK, &resize, &state.previousMask);
}

void removeSignalHandlers() {
    SignalState& state = signalState;
    for (size_t i = 0; i < kHandled; ++i) {
        if (state.installed[i]) sigaction(state.signals[i], &state.previous[i], nullptr);
        state.installed[i] = false;
    }
    sigaction(SIGWINCH, &state.previousResize, nullptr);
    sigprocmask(SIG_SETMASK, &state.previousMask, nullptr);
}

}  // namespace

bool holdTerminal(bool stopSignalsToo) {
    SignalState& state = signalState;
    if (state.held) return false;
    state.held = true;
    state.armed = 0;
    state.resized = 0;
    state.haveTty = tcgetattr(STDIN_FILENO, &state.tty) == 0;
    installSignalHandlers(stopSignalsToo);
    return true;
}

void armRestore(std::string_view bytes) {
    SignalState& state = signalState;
    state.armed = 0;
    state.length = std::min(bytes.size(), state.bytes.size());
    std::memcpy(state.bytes.data(), bytes.data(), state.length);
    state.armed = 1;
}

void releaseTerminal() {
    SignalState& state = signalState;
    if (!state.held) return;
    if (state.armed) {
        writeAll(state.bytes.data(), state.length);
        state.armed = 0;
    }
    if (state.haveTty) tcsetattr(STDIN_FILENO, TCSANOW, &state.tty);
    removeSignalHandlers();
    state.held = false;
}

void readKeysOneByOne() {
    const SignalState& state = signalState;
    if (!state.haveTty) return;
    termios raw = state.tty;
    // Keys one at a time and unechoed; Ctrl-C still interrupts, and Enter stays CR.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

bool takeResize() {
    if (!signalState.resized) return false;
    signalState.resized = 0;
    return true;
}

const sigset_t& waitMask() {
    return signalState.previousMask;
}

void writeToTerminal(std::string_view bytes) {
    writeAll(bytes.data(), bytes.size());
}

}  // namespace platform
