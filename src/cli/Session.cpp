#include "cli/Session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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

// A private folder is "glyphary-" and six letters and digits, as mkdtemp names it, and holds the
// mark: a file of this name and these bytes, locked by its run for as long as the run lives and
// written only once locked. A folder whose mark no run holds was left by a run that was killed.
constexpr std::string_view kPrefix = "glyphary-";
constexpr std::string_view kMarkName = ".glyphary-run";
constexpr std::string_view kMark =
    "The private folder of a glyphary command's run, removed by a later command once no run "
    "holds this file.\n";

bool privateName(std::string_view name) {
    if (!name.starts_with(kPrefix) || name.size() != kPrefix.size() + 6) return false;
    return std::all_of(name.begin() + kPrefix.size(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

// Whether the file open as `fd` holds exactly the mark.
bool holdsMark(int fd) {
    std::array<char, kMark.size() + 1> bytes{};
    ssize_t got = 0;
    do {
        got = ::pread(fd, bytes.data(), bytes.size(), 0);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(kMark.size()) &&
           std::string_view(bytes.data(), kMark.size()) == kMark;
}

// Removes a private folder: what it holds, the mark last, then the folder. Nothing in it leads
// anywhere else: a link goes as a link.
void removePrivateFolder(const fs::path& folder) {
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored))
        if (entry.path().filename() != kMarkName) fs::remove_all(entry.path(), ignored);
    fs::remove(folder / kMarkName, ignored);
    fs::remove(folder, ignored);
}

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGHUP, SIGINT, SIGTERM, SIGPIPE})
        sigaddset(&set, signal);
    return set;
}

}  // namespace

Result<std::unique_ptr<Session>> Session::open(dos::Hook* hook) {
    std::string pattern = (temporaryFolder() / "glyphary-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const auto refuse = [&](int reason) -> Result<std::unique_ptr<Session>> {
        return {.why = "cannot make a private folder in " +
                       printable(pattern.substr(0, pattern.rfind('/'))) + ": " +
                       errnoWords(reason)};
    };
    if (::mkdtemp(name.data()) == nullptr) return refuse(errno);
    const fs::path folder(name.data());
    // The mark, locked before it is written, so that no other run takes the folder for a
    // dead one's.
    posix::UniqueFd mark(::open((folder / kMarkName).c_str(),
                                O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600));
    int failed = mark ? 0 : errno;
    if (mark) {
        while (failed == 0 && ::flock(mark.get(), LOCK_EX) != 0)
            if (errno != EINTR) failed = errno;
        if (failed == 0 && ::pwrite(mark.get(), kMark.data(), kMark.size(), 0) !=
                               static_cast<ssize_t>(kMark.size()))
            failed = errno != 0 ? errno : ENOSPC;
    }
    if (failed != 0) {
        removePrivateFolder(folder);
        mark.reset();
        return refuse(failed);
    }
    std::unique_ptr<Session> session(new Session(folder, hook));
    session->mark_ = std::move(mark);
    return {.value = std::move(session)};
}

void removeDeadRuns() {
    const fs::path tmp = temporaryFolder();
    const uid_t user = ::geteuid();
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(tmp, ignored)) {
        const fs::path& folder = entry.path();
        if (!privateName(folder.filename().string())) continue;
        // Only a folder of this user's own, not a link to one, with the mark as a file of its
        // own that no run holds.
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != user)
            continue;
        const posix::UniqueFd mark(
            ::open((folder / kMarkName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!mark) continue;
        if (::fstat(mark.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == user &&
            ::flock(mark.get(), LOCK_EX | LOCK_NB) == 0 && holdsMark(mark.get()))
            removePrivateFolder(folder);
    }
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
    stdinCopy_.reset();
    if (folder_.empty()) return;
    // The mark is let go last: until then, no other run takes the folder for a dead one's.
    removePrivateFolder(folder_);
    mark_.reset();
}

Result<std::string> Session::reach(Slot slot, const fs::path& given) {
    if (folder_.empty()) return {.why = "cannot be reached"};
    const Result<fs::path> path = given == "-" ? standardInput() : Result<fs::path>{given};
    if (!path.ok()) return {.why = path.why};
    struct stat st {};
    if (::stat(path.value.c_str(), &st) != 0) return {.why = errnoWords(errno)};
    if (!S_ISREG(st.st_mode))
        return {.why = S_ISDIR(st.st_mode) ? errnoWords(EISDIR) : "Not a regular file"};
    std::error_code failed;
    const fs::path target = fs::absolute(path.value, failed);
    const fs::path link = folder_ / slotName(slot);
    if (!failed) fs::remove(link, failed);
    if (!failed) fs::create_symlink(target, link, failed);
    if (failed) return {.why = "cannot be reached: " + failed.message()};
    return {.value = std::string{kDrive} + ":\\" + std::string(slotName(slot))};
}

Result<fs::path> Session::standardInput() {
    const fs::path copy = folder_ / "STDIN";
    if (stdinCopied_) return {.value = copy};
    // Read to its end once, into a file of the private folder, so that a pipe is a library
    // like any other: read by position, as often as needed.
    const Result<std::unique_ptr<NewFile>> file = NewFile::begin(copy);
    Result<> kept = file.ok() ? Result<>{} : Result<>{.why = file.why};
    std::vector<uint8_t> chunk(64 * 1024);
    while (kept.ok()) {
        const ssize_t got = ::read(STDIN_FILENO, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {.why = "standard input cannot be read: " + errnoWords(errno)};
        if (got == 0) break;
        kept = file.value->write(std::span(chunk).first(static_cast<size_t>(got)));
    }
    if (kept.ok()) kept = file.value->finish();
    if (!kept.ok()) return {.why = "standard input cannot be kept: " + *kept.why};
    stdinCopied_ = true;
    return {.value = copy};
}

namespace {

// Standard input to its end into the file open as `fd`, or why not.
Result<> copyStandardInput(int fd) {
    std::vector<uint8_t> chunk(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) return {};
        if (got < 0) return {.why = "standard input cannot be read: " + errnoWords(errno)};
        for (ssize_t at = 0; at < got;) {
            const ssize_t put = ::write(fd, chunk.data() + at, static_cast<size_t>(got - at));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0)
                return {.why = "standard input cannot be kept: " +
                               errnoWords(put < 0 ? errno : ENOSPC)};
            at += put;
        }
    }
}

}  // namespace

Result<posix::UniqueFd> Session::standardInputCopy() {
    if (!stdinCopy_) {
        // A file of no name, gone with the process however it ends; where the file system has
        // none, a name made and removed at once.
        const fs::path folder = temporaryFolder();
        posix::UniqueFd fd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (!fd) {
            std::string name = (folder / "glyphary-stdin-XXXXXX").string();
            fd = posix::UniqueFd(::mkostemp(name.data(), O_CLOEXEC));
            if (fd) ::unlink(name.c_str());
        }
        if (!fd)
            return {.why = "standard input cannot be kept in " + printable(folder.string()) + ": " +
                           errnoWords(errno)};
        if (Result<> copied = copyStandardInput(fd.get()); !copied.ok())
            return {.why = std::move(copied.why)};
        stdinCopy_ = std::move(fd);
    }
    // Each reading closes a descriptor of its own; the dos layer reads by position.
    posix::UniqueFd fd(::fcntl(stdinCopy_.get(), F_DUPFD_CLOEXEC, 0));
    if (!fd) return {.why = "standard input cannot be read: " + errnoWords(errno)};
    return {.value = std::move(fd)};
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
