#include "cli/Session.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "cli/NewFile.h"
#include "cli/Printable.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

constexpr char kDrive = 'C';

std::string_view slotName(Slot slot) {
    return slot == Slot::Library ? "LIBRARY.FNT" : "SOURCE.FNT";
}

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGHUP, SIGINT, SIGTERM, SIGPIPE})
        sigaddset(&set, signal);
    return set;
}

}  // namespace

std::unique_ptr<Session> Session::open(std::string& error, dos::Hook* hook) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
    pattern += "/glyphary-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        error = "cannot make a private folder in " +
                printable(pattern.substr(0, pattern.rfind('/'))) + ": " + errnoWords(errno);
        return nullptr;
    }
    return std::unique_ptr<Session>(new Session(fs::path(name.data()), hook));
}

Session::Session(fs::path folder, dos::Hook* hook)
    : folder_(std::move(folder)), dos_({{kDrive, folder_}}, kDrive) {
    dos_.setHook(hook);
    dos_.resize(dos_.programSegment(), dos_.programParagraphs());  // as at start-up
    library::LibraryState& s = library_.state;
    s.libraryChoice = library::kAlternate;
    s.hostDrive = kDrive;
    s.scratchName[0] = kDrive;
    const std::string path = std::string{kDrive} + ":\\" + std::string(slotName(Slot::Library));
    library::setPath(s.alternateName, path);
    library::setPath(s.libraryPath, path);
}

Session::~Session() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::optional<std::string> Session::reach(Slot slot, const fs::path& given, std::string& error) {
    const std::optional<fs::path> path = given == "-" ? standardInput(error) : given;
    if (!path) return std::nullopt;
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0) {
        error = errnoWords(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? errnoWords(EISDIR) : "Not a regular file";
        return std::nullopt;
    }
    std::error_code failed;
    const fs::path target = fs::absolute(*path, failed);
    const fs::path link = folder_ / slotName(slot);
    if (!failed) fs::remove(link, failed);
    if (!failed) fs::create_symlink(target, link, failed);
    if (failed) {
        error = "cannot be reached: " + failed.message();
        return std::nullopt;
    }
    return std::string{kDrive} + ":\\" + std::string(slotName(slot));
}

std::optional<fs::path> Session::standardInput(std::string& error) {
    const fs::path copy = folder_ / "STDIN";
    if (stdinCopied_) return copy;
    // Read to its end once, into a file of the private folder, so that a pipe is a library
    // like any other: read by position, as often as needed.
    std::string why;
    std::unique_ptr<NewFile> file = NewFile::begin(copy, why);
    std::vector<uint8_t> chunk(64 * 1024);
    while (file) {
        const ssize_t got = ::read(STDIN_FILENO, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = "standard input cannot be read: " + errnoWords(errno);
            return std::nullopt;
        }
        if (got == 0) break;
        if (!file->write(std::span(chunk).first(static_cast<size_t>(got)), why)) file.reset();
    }
    if (!file || !file->finish(why)) {
        error = "standard input cannot be kept: " + why;
        return std::nullopt;
    }
    stdinCopied_ = true;
    return copy;
}

HeldSignals::HeldSignals() {
    const sigset_t set = stopSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

HeldSignals::~HeldSignals() {
    const sigset_t set = stopSignals();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

bool HeldSignals::stopRequested() const {
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) != 0) return false;
    for (int signal : {SIGHUP, SIGINT, SIGTERM, SIGPIPE}) {
        if (sigismember(&pending, signal) != 1) continue;
        // A held signal that the caller ignores (nohup) is dropped when the hold goes.
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) == 0 && !(action.sa_flags & SA_SIGINFO) &&
            action.sa_handler == SIG_IGN)
            continue;
        return true;
    }
    return false;
}

}  // namespace cli
