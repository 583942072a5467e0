#include "cli/Session.h"

#include <fcntl.h>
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

// $TMPDIR, or /tmp.
fs::path temporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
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
    std::string pattern = (temporaryFolder() / "glyphary-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        error = "cannot make a private folder in " +
                printable(pattern.substr(0, pattern.rfind('/'))) + ": " + errnoWords(errno);
        return nullptr;
    }
    return std::unique_ptr<Session>(new Session(fs::path(name.data()), hook));
}

Session::Session(dos::Hook* hook) : Session(fs::path(), hook) {}

Session::Session(fs::path folder, dos::Hook* hook)
    : folder_(std::move(folder)),
      dos_(folder_.empty() ? std::vector<dos::DriveMapping>{}
                           : std::vector<dos::DriveMapping>{{kDrive, folder_}},
           kDrive) {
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
    if (stdinCopy_ >= 0) ::close(stdinCopy_);
    if (folder_.empty()) return;
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::optional<std::string> Session::reach(Slot slot, const fs::path& given, std::string& error) {
    if (folder_.empty()) {
        error = "cannot be reached";
        return std::nullopt;
    }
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

int Session::standardInputCopy(std::string& error) {
    if (stdinCopy_ < 0) {
        // A file of no name, gone with the process however it ends; where the file system has
        // none, a name made and removed at once.
        const fs::path folder = temporaryFolder();
        int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0) {
            std::string name = (folder / "glyphary-stdin-XXXXXX").string();
            fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd >= 0) ::unlink(name.c_str());
        }
        if (fd < 0) {
            error = "standard input cannot be kept in " + printable(folder.string()) + ": " +
                    errnoWords(errno);
            return -1;
        }
        std::vector<uint8_t> chunk(64 * 1024);
        for (;;) {
            const ssize_t got = ::read(STDIN_FILENO, chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                if (got == 0) break;
                error = "standard input cannot be read: " + errnoWords(errno);
                ::close(fd);
                return -1;
            }
            for (ssize_t at = 0; at < got;) {
                const ssize_t put = ::write(fd, chunk.data() + at, static_cast<size_t>(got - at));
                if (put < 0 && errno == EINTR) continue;
                if (put <= 0) {
                    error =
                        "standard input cannot be kept: " + errnoWords(put < 0 ? errno : ENOSPC);
                    ::close(fd);
                    return -1;
                }
                at += put;
            }
        }
        stdinCopy_ = fd;
    }
    // Each reading closes a descriptor of its own; the dos layer reads by position.
    const int fd = ::fcntl(stdinCopy_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) error = "standard input cannot be read: " + errnoWords(errno);
    return fd;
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
