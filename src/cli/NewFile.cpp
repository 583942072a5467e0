#include "cli/NewFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/Commands.h"

namespace cli {

namespace {

namespace fs = std::filesystem;
using Kind = dos::DurableStep::Kind;

// Descriptors kept free for what else the command opens (the library, the folder's flush).
constexpr size_t kKeptFree = 16;

// How many descriptors are free: the limit less those open.
size_t freeDescriptors() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        limit.rlim_cur = 1024;
    size_t open = 64;  // where they cannot be counted
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        open = 0;
        while (const dirent* entry = ::readdir(fds))
            if (entry->d_name[0] != '.') ++open;
        ::closedir(fds);
    }
    const size_t limited = static_cast<size_t>(limit.rlim_cur);
    return limited > open + kKeptFree ? limited - open - kKeptFree : 1;
}

// Whether one flush of the file system that holds `fd` puts every file of it on the disk, with
// the files' write errors told: so on the local file systems named here. Elsewhere (a network or
// user-space file system, whose flush of itself may not reach the storage) each file is flushed
// by itself.
bool flushesAsOne(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4 alike
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case F2FS_SUPER_MAGIC:
        case TMPFS_MAGIC:
            return true;
        default:
            return false;
    }
}

// A hidden name for `name` that no file has: "." and the name and "." and 12 letters and digits.
std::string hiddenName(const std::string& name) {
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::array<uint8_t, 12> random{};
    if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size()))
        for (size_t i = 0; i < random.size(); ++i)
            random[i] = static_cast<uint8_t>((static_cast<size_t>(::getpid()) >> i) + i * 7919u);
    std::string hidden = "." + name + ".";
    for (uint8_t byte : random)
        hidden += kLetters[byte % kLetters.size()];
    return hidden;
}

std::string words(dos::Error error) {
    return std::string(dosErrorWords(error));
}

}  // namespace

std::string errnoWords(int error) {
    return std::strerror(error);
}

NewFiles::NewFiles(fs::path folder, posix::UniqueFd folderFd, Naming naming, dos::Hook* hook)
    : folder_(std::move(folder)),
      folderFd_(std::move(folderFd)),
      naming_(naming),
      flushAll_(flushesAsOne(folderFd_.get())),
      watched_(hook != nullptr),
      free_(freeDescriptors()) {
    hook_.set(hook);
}

Result<std::unique_ptr<NewFiles>> NewFiles::in(const fs::path& folder, Naming naming,
                                               dos::Hook* hook) {
    const fs::path opened = folder.empty() ? fs::path(".") : folder;
    posix::UniqueFd fd(::open(opened.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return {.why = errnoWords(errno)};
    return {.value = std::unique_ptr<NewFiles>(new NewFiles(folder, std::move(fd), naming, hook))};
}

NewFiles::~NewFiles() {
    // Each name goes before its file closes; the folder closes last.
    for (Pending& file : pending_) {
        if (!file.hidden.empty()) removeName(file.hidden, file.fd.get());
        file.fd.reset();
    }
}

size_t NewFiles::room() const {
    return free_ > pending_.size() ? free_ - pending_.size() : 0;
}

fs::path NewFiles::pathOf(std::string_view name) const {
    return folder_.empty() ? fs::path(name) : folder_ / name;
}

void NewFiles::removeName(const std::string& name, int fd) const {
    struct stat made {
    }, named{};
    if (::fstat(fd, &made) == 0 &&
        ::fstatat(folderFd_.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        made.st_dev == named.st_dev && made.st_ino == named.st_ino)
        ::unlinkat(folderFd_.get(), name.c_str(), 0);
}

Result<size_t> NewFiles::begin(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return {.why = errnoWords(EISDIR)};
    struct stat st {};
    if (naming_ == Naming::Exclusive &&
        ::fstatat(folderFd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return {.why = errnoWords(EEXIST)};
    if (dos::Error e = hook_.enter(dos::Call::Create)) return {.why = words(e)};
    Pending file;
    file.name = name;
    if (unnamed_) {
        file.fd =
            posix::UniqueFd(::openat(folderFd_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (!file.fd && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
            unnamed_ = false;  // a file system without files of no name
        else if (!file.fd)
            return {.why = errnoWords(errno)};
    }
    if (!unnamed_) {
        // A hidden file, made exclusively, never through a link, and taken away unless named.
        for (int tries = 0; !file.fd && tries < 16; ++tries) {
            file.hidden = hiddenName(name);
            file.fd = posix::UniqueFd(::openat(folderFd_.get(), file.hidden.c_str(),
                                               O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC,
                                               0666));
            if (!file.fd && errno != EEXIST) break;
        }
        if (!file.fd) return {.why = errnoWords(errno)};
        file.seen = pathOf(file.hidden);
    } else if (watched_ && ::fstat(file.fd.get(), &st) == 0) {
        file.seen = pathOf("#" + std::to_string(st.st_ino));  // as the system shows such a file
    }
    pending_.push_back(std::move(file));
    return {.value = pending_.size() - 1};
}

Result<> NewFiles::write(size_t index, std::span<const uint8_t> bytes) {
    Pending& file = pending_[index];
    if (dos::Error e = hook_.enter(dos::Call::Write)) return {.why = words(e)};
    const uint64_t room = hook_.room();
    const std::span<const uint8_t> fits = bytes.first(std::min<uint64_t>(room, bytes.size()));
    size_t done = 0;
    while (done < fits.size()) {
        const ssize_t n = ::write(file.fd.get(), fits.data() + done, fits.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {.why = errnoWords(n < 0 ? errno : ENOSPC)};
        done += static_cast<size_t>(n);
    }
    hook_.step(Kind::Write, dos::Call::Write, file.seen, {}, done);
    unstarted_ += done;
    if (unstarted_ >= kWriteback) {
        // Only a hint: what it does not start, the flush does.
        for (; started_ < pending_.size(); ++started_)
            if (pending_[started_].fd)
                ::sync_file_range(pending_[started_].fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
        unstarted_ = 0;
    }
    if (fits.size() < bytes.size()) return {.why = errnoWords(ENOSPC)};
    return {};
}

void NewFiles::drop(size_t index) {
    Pending& file = pending_[index];
    if (!file.hidden.empty()) removeName(file.hidden, file.fd.get());
    file.hidden.clear();
    file.fd.reset();
    file.dropped = true;
}

Result<> NewFiles::name(Pending& file) {
    if (dos::Error e = hook_.enter(dos::Call::Rename)) return {.why = words(e)};
    const fs::path named = pathOf(file.name);
    // Exclusive: the file takes the name by a link, which fails where the name is taken.
    // Replacing: it takes a hidden name first, and then the name by a rename.
    if (file.hidden.empty()) {
        const std::string to = naming_ == Naming::Exclusive ? file.name : hiddenName(file.name);
        const fs::path seenTo = naming_ == Naming::Exclusive ? named : pathOf(to);
        if (dos::Error e = hook_.taking(Kind::Link, dos::Call::Rename, file.seen, seenTo))
            return {.why = words(e)};
        const std::string self = "/proc/self/fd/" + std::to_string(file.fd.get());
        int linked =
            ::linkat(AT_FDCWD, self.c_str(), folderFd_.get(), to.c_str(), AT_SYMLINK_FOLLOW);
        // Without /proc, the file is named from its descriptor, where that is allowed.
        if (linked != 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0)
            linked = ::linkat(file.fd.get(), "", folderFd_.get(), to.c_str(), AT_EMPTY_PATH);
        if (linked != 0) return {.why = errnoWords(errno)};
        hook_.step(Kind::Link, dos::Call::Rename, file.seen, seenTo);
        if (naming_ == Naming::Exclusive) return {};
        file.hidden = to;
        file.seen = seenTo;
    } else if (naming_ == Naming::Exclusive) {
        if (dos::Error e = hook_.taking(Kind::Link, dos::Call::Rename, file.seen, named))
            return {.why = words(e)};
        if (::linkat(folderFd_.get(), file.hidden.c_str(), folderFd_.get(), file.name.c_str(), 0) !=
            0)
            return {.why = errnoWords(errno)};
        hook_.step(Kind::Link, dos::Call::Rename, file.seen, named);
        removeName(file.hidden, file.fd.get());
        file.hidden.clear();
        return {};
    }
    if (dos::Error e = hook_.taking(Kind::Rename, dos::Call::Rename, file.seen, named))
        return {.why = words(e)};
    if (::renameat(folderFd_.get(), file.hidden.c_str(), folderFd_.get(), file.name.c_str()) != 0)
        return {.why = errnoWords(errno)};
    hook_.step(Kind::Rename, dos::Call::Rename, file.seen, named);
    file.hidden.clear();
    return {};
}

void NewFiles::flushFiles(std::vector<Pending>& files) {
    auto failAll = [&](const std::string& why) {
        for (Pending& file : files)
            if (file.live()) file.outcome.why = why;
    };
    if (dos::Error e = hook_.enter(dos::Call::Commit)) failAll(words(e));
    for (Pending& file : files)
        if (file.live())
            if (dos::Error e = hook_.taking(Kind::CommitFile, dos::Call::Commit, file.seen))
                file.outcome.why = words(e);
    const bool any =
        std::any_of(files.begin(), files.end(), [](const Pending& file) { return file.live(); });
    if (flushAll_ && any && ::syncfs(folderFd_.get()) != 0) failAll(errnoWords(errno));
    for (Pending& file : files) {
        if (!file.live()) continue;
        // With the file system flushed, each file's own write errors, which it waited for;
        // else each file flushed by itself.
        const bool flushed =
            flushAll_ ? ::sync_file_range(file.fd.get(), 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE) == 0
                      : ::fsync(file.fd.get()) == 0;
        if (!flushed) file.outcome.why = errnoWords(errno);
    }
    for (Pending& file : files)
        if (file.live()) hook_.step(Kind::CommitFile, dos::Call::Commit, file.seen);
}

void NewFiles::flushFolder(std::vector<Pending>& files) {
    dos::Error e = hook_.enter(dos::Call::Commit);
    if (e == dos::kOk) e = hook_.taking(Kind::CommitFolder, dos::Call::Commit, folder_);
    std::string why = words(e);
    if (e == dos::kOk) why = ::fsync(folderFd_.get()) == 0 ? "" : errnoWords(errno);
    if (why.empty()) {
        hook_.step(Kind::CommitFolder, dos::Call::Commit, folder_);
        return;
    }
    // A new name that might not last is taken back; a replaced file cannot be.
    for (Pending& file : files) {
        if (!file.live()) continue;
        if (naming_ == Naming::Exclusive) {
            removeName(file.name, file.fd.get());
            file.outcome.why = why;
        } else {
            file.outcome.why = "replaced, but its folder could not be flushed: " + why;
        }
    }
}

std::vector<Result<>> NewFiles::finish() {
    std::vector<Pending> files = std::move(pending_);
    pending_.clear();
    started_ = 0;
    unstarted_ = 0;
    // All the files onto the disk, with one wait where the file system allows; then each its
    // name, and the folder's entries onto the disk once.
    flushFiles(files);
    bool anyNamed = false;
    for (Pending& file : files) {
        if (!file.live()) continue;
        file.outcome = name(file);
        anyNamed = anyNamed || file.live();
    }
    if (anyNamed) flushFolder(files);

    std::vector<Result<>> outcomes;
    outcomes.reserve(files.size());
    for (Pending& file : files) {
        if (!file.hidden.empty()) removeName(file.hidden, file.fd.get());
        file.fd.reset();
        if (!file.dropped) outcomes.push_back(std::move(file.outcome));
    }
    return outcomes;
}

Result<std::unique_ptr<NewFile>> NewFile::begin(const fs::path& path, dos::Hook* hook,
                                                Naming naming) {
    Result<std::unique_ptr<NewFiles>> files = NewFiles::in(path.parent_path(), naming, hook);
    if (!files.ok()) return {.why = std::move(files.why)};
    const Result<size_t> file = files.value->begin(path.filename().string());
    if (!file.ok()) return {.why = file.why};
    return {.value = std::unique_ptr<NewFile>(new NewFile(std::move(files.value), file.value))};
}

Result<> NewFile::write(std::span<const uint8_t> bytes) {
    return files_->write(file_, bytes);
}

Result<> NewFile::finish() {
    // One outcome, since a NewFile drops nothing; none would be a file that was never begun.
    std::vector<Result<>> outcomes = files_->finish();
    return outcomes.empty() ? Result<>{.why = "dropped"} : std::move(outcomes.front());
}

}  // namespace cli
