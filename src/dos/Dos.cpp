#include "dos/Dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "common/LittleEndian.h"
#include "dos/Arena.h"
#include "dos/Folders.h"
#include "dos/Names.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kProgramSegment = 0x0800;
constexpr size_t kMaxOpenFiles = 20;
constexpr Handle kFirstHandle = 5;  // after DOS's five standard handles
constexpr size_t kMaxSearches = 8;  // searches kept at once, one per disk transfer area
constexpr size_t kMaxFolderLength = 63;
constexpr size_t kMaxTransfer = 0xFFFF;
constexpr size_t kCallKinds = static_cast<size_t>(Call::ChangeFolder) + 1;
// Internal result: the drive has no disk ready; the service turns it into a critical error.
constexpr uint16_t kNoDisk = 0xFFFF;

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// An fd that is closed when it goes out of scope unless released into a handle.
class UniqueFd {
  public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

uint16_t fromErrno(int error, uint16_t otherwise = kAccessDenied) {
    switch (error) {
        case ENOENT:
            return kFileNotFound;
        case ENOTDIR:
            return kPathNotFound;
        case EMFILE:
        case ENFILE:
            return kTooManyOpenFiles;
        case EXDEV:
            return kNotSameDevice;
        case ENOMEM:
            return kInsufficientMemory;
        default:
            return otherwise;
    }
}

// DOS knows a read-only attribute, not owners: a file is read-only when nobody may write it.
// (Checked on the mode bits, so the rule holds for a superuser too.)
bool readOnlyMode(mode_t mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool isFolder(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// DOS time and date words of a host time stamp, in local time, clamped to 1980..2107.
void dosTimeDate(time_t when, uint16_t& time, uint16_t& date) {
    struct tm t {};
    if (localtime_r(&when, &t) == nullptr || t.tm_year < 80) {
        time = 0;
        date = (1 << 5) | 1;
        return;
    }
    if (t.tm_year > 207) {
        time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
        date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        return;
    }
    time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
    date = static_cast<uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

enum class Target : uint8_t {
    Entry,    // the last component names a file or folder to find or make
    Folder,   // every component is a folder
    Pattern,  // the last component is a search pattern
};

// Where a DOS path leads: the folder (as DOS names and on the host) and its last component.
struct Location {
    uint8_t drive = 0;
    std::vector<std::string> folder;      // DOS names from the drive's root
    fs::path host;                        // the host folder of `folder`
    std::vector<FolderEntry> entries;     // what `host` holds
    std::string name;                     // the last component: a DOS name or a pattern
    std::optional<std::string> hostName;  // the host entry named `name`, when there is one
    fs::path entryPath() const { return host / (hostName ? *hostName : name); }
};

// One entry found by a search, ready for the disk transfer area.
struct Found {
    std::string name;
    uint8_t attribute = 0;
    uint16_t time = 0, date = 0;
    uint32_t size = 0;
};

struct Search {
    const uint8_t* dta = nullptr;  // the disk transfer area the search belongs to
    uint8_t drive = 0;
    uint8_t mask = 0;
    std::array<char, 11> pattern{};
    std::vector<Found> found;
    size_t next = 0;
    uint64_t lastUse = 0;
};

struct Fault {
    Call kind;
    uint64_t at;  // the value of that kind's count at which it fails
    uint16_t error;
    bool persistent;
};

}  // namespace

struct Dos::Impl {
    Impl(std::vector<DriveMapping> drives, char current, MemoryConfig memory)
        : arena(kProgramSegment, memory.programParagraphs, memory.freeParagraphs),
          programParagraphs(memory.programParagraphs) {
        for (DriveMapping& d : drives) {
            char letter = upper(d.letter);
            if (letter < 'A' || letter > 'Z') continue;
            std::error_code ignored;
            fs::path root = fs::absolute(d.folder, ignored);
            roots[static_cast<size_t>(letter - 'A')] = root.empty() ? d.folder : root;
        }
        char letter = upper(current);
        currentDrive = (letter >= 'A' && letter <= 'Z') ? static_cast<uint8_t>(letter - 'A') : 2;
        fds.fill(-1);
        dta = defaultDta;
    }
    ~Impl() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }

    // ---- call counting and faults ----
    uint64_t& count(Call kind) { return counts[static_cast<size_t>(kind)]; }

    // Counts a service call; cuts the power at a crash point; the injected error for it, or 0.
    uint16_t enter(Call kind) {
        ++count(Call::Any);
        if (kind != Call::Any) ++count(kind);
        if (crashAt && count(Call::Any) == crashAt->at) {
            PowerCut cut = std::move(crashAt->powerCut);
            crashAt.reset();
            cut();
        }
        uint16_t error = kOk;
        for (size_t i = 0; i < faults.size();) {
            const Fault& f = faults[i];
            bool applies = f.kind == Call::Any || f.kind == kind;
            uint64_t n = count(f.kind);
            if (applies && (f.persistent ? n >= f.at : n == f.at)) {
                if (error == kOk) error = f.error;
                if (!f.persistent) {
                    faults.erase(faults.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
            }
            ++i;
        }
        return error;
    }

    // ---- drives and paths ----
    bool exists(uint8_t drive) const { return drive < 2 || (drive < 26 && roots[drive]); }

    // A drive's root is ready when it is a folder that can be read.
    bool ready(uint8_t drive) const {
        if (!roots[drive]) return false;
        struct stat st {};
        if (::stat(roots[drive]->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        return (st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) != 0;
    }

    // Turns the internal "no disk" into the critical error; other errors pass unchanged. Runs
    // only when the service holds nothing, since the handler may throw.
    uint16_t report(uint8_t drive, uint16_t error) {
        if (error != kNoDisk) return error;
        if (critical) {
            CriticalErrorHandler handler = critical;  // the handler may replace the vector
            handler(CriticalError{drive, kNotReady});
        }
        return kNotReady;
    }

    // Resolves a DOS path. "." and ".." are folded by name before anything is looked up, so no
    // path climbs above the drive's root, and each component must be an entry listed in its
    // folder, so no path names anything outside it. `lenient`: components that are missing
    // are taken as they are written (for hostPath).
    uint16_t resolve(std::string_view path, Target target, Location& loc, bool lenient = false) {
        path = path.substr(0, path.find('\0'));
        uint8_t drive = currentDrive;
        if (path.size() >= 2 && path[1] == ':') {
            char letter = upper(path[0]);
            if (letter < 'A' || letter > 'Z') return kInvalidDrive;
            drive = static_cast<uint8_t>(letter - 'A');
            path.remove_prefix(2);
        }
        loc.drive = drive;
        if (!exists(drive)) return kInvalidDrive;

        std::vector<std::string_view> pieces;
        bool absolute = !path.empty() && isSeparator(path[0]);
        size_t start = 0;
        for (size_t i = 0; i <= path.size(); ++i) {
            if (i == path.size() || isSeparator(path[i])) {
                pieces.push_back(path.substr(start, i - start));
                start = i + 1;
            }
        }
        std::string_view last;
        if (target != Target::Folder) {
            last = pieces.back();
            pieces.pop_back();
        }
        std::vector<std::string> parts = absolute ? std::vector<std::string>{} : folders[drive];
        for (std::string_view piece : pieces) {
            if (piece.empty() || piece == ".") continue;
            if (piece == "..") {
                if (!parts.empty()) parts.pop_back();
                continue;
            }
            auto name = canonicalName(piece);
            if (!name) return kPathNotFound;
            parts.push_back(*name);
        }
        if (target == Target::Entry) {
            auto name = canonicalName(last);
            if (!name) return kFileNotFound;
            loc.name = *name;
        } else if (target == Target::Pattern) {
            for (char c : last)
                loc.name.push_back(upper(c));
        }

        if (!roots[drive]) return kNoDisk;
        fs::path host = *roots[drive];
        bool missing = !ready(drive);
        if (missing && !lenient) return kNoDisk;
        std::vector<FolderEntry> entries;
        if (!missing && cache.list(host, entries) != 0) {
            if (!lenient) return kNoDisk;
            missing = true;
        }
        for (const std::string& part : parts) {
            const FolderEntry* e = missing ? nullptr : findEntry(entries, part);
            if (e && (lenient || isFolder(host / e->hostName))) {
                host /= e->hostName;
                int error = isFolder(host) ? cache.list(host, entries) : ENOTDIR;
                if (error != 0) {
                    if (!lenient) return error == EACCES ? kAccessDenied : kPathNotFound;
                    missing = true;
                }
            } else {
                if (!lenient) return kPathNotFound;
                host /= part;
                missing = true;
            }
        }
        if (missing) entries.clear();
        loc.folder = std::move(parts);
        loc.host = std::move(host);
        loc.entries = std::move(entries);
        if (target == Target::Entry) {
            if (const FolderEntry* e = findEntry(loc.entries, loc.name)) loc.hostName = e->hostName;
        }
        return kOk;
    }

    // The two ends of a rename or a replace: on one drive, with `from` there.
    uint16_t resolveMove(std::string_view from, std::string_view to, Location& src, Location& dst) {
        if (uint16_t e = resolve(from, Target::Entry, src)) return report(src.drive, e);
        if (uint16_t e = resolve(to, Target::Entry, dst)) return report(dst.drive, e);
        if (src.drive != dst.drive) return kNotSameDevice;
        if (!src.hostName) return kFileNotFound;
        return kOk;
    }

    std::string folderText(const std::vector<std::string>& folder) const {
        std::string text;
        for (const std::string& part : folder) {
            if (!text.empty()) text += '\\';
            text += part;
        }
        return text;
    }

    // ---- handles ----
    std::optional<size_t> freeSlot() const {
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i] < 0) return i;
        return std::nullopt;
    }
    std::optional<size_t> slotOf(Handle handle) const {
        if (handle < kFirstHandle || handle >= kFirstHandle + kMaxOpenFiles) return std::nullopt;
        size_t i = handle - kFirstHandle;
        if (fds[i] < 0) return std::nullopt;
        return i;
    }
    Handle install(size_t slot, UniqueFd& fd, Access mode) {
        fds[slot] = fd.release();
        access[slot] = mode;
        return static_cast<Handle>(kFirstHandle + slot);
    }

    // ---- search ----
    Search* searchOf(const uint8_t* key) {
        for (Search& s : searches)
            if (s.dta == key) return &s;
        return nullptr;
    }
    void fill(const Search& s, const Found& f, size_t index) {
        std::fill(dta.begin(), dta.end(), uint8_t{0});
        dta[0] = static_cast<uint8_t>(s.drive + 1);
        for (size_t i = 0; i < s.pattern.size(); ++i)
            dta[1 + i] = static_cast<uint8_t>(s.pattern[i]);
        dta[12] = s.mask;
        le::putWord(dta, 13, static_cast<uint16_t>(index & 0xFFFF));
        dta[kDtaAttribute] = f.attribute;
        le::putWord(dta, kDtaTime, f.time);
        le::putWord(dta, kDtaDate, f.date);
        le::putDword(dta, kDtaSize32, f.size);
        for (size_t i = 0; i < f.name.size() && i < 12; ++i)
            dta[kDtaName + i] = static_cast<uint8_t>(f.name[i]);
    }

    std::array<std::optional<fs::path>, 26> roots;
    std::array<std::vector<std::string>, 26> folders;  // each drive's current folder
    uint8_t currentDrive = 2;

    std::array<int, kMaxOpenFiles> fds{};  // -1 = the handle is free
    std::array<Access, kMaxOpenFiles> access{};

    Arena arena;
    uint16_t programParagraphs;
    FolderCache cache;
    CriticalErrorHandler critical;

    std::array<uint8_t, kDtaSize> defaultDta{};  // the DTA before the program sets its own
    std::span<uint8_t> dta;
    std::vector<Search> searches;
    uint64_t searchClock = 0;
    uint32_t uniqueCounter = 0;

    std::array<uint64_t, kCallKinds> counts{};
    std::vector<Fault> faults;
    struct CrashPoint {
        uint64_t at;  // the value of the Any count at which it crashes
        PowerCut powerCut;
    };
    std::optional<CrashPoint> crashAt;
    std::optional<uint64_t> diskBudget;
};

Dos::Dos(std::vector<DriveMapping> drives, char currentDrive, MemoryConfig memory)
    : impl_(std::make_unique<Impl>(std::move(drives), currentDrive, memory)) {}

Dos::~Dos() = default;

// ---- files ----

Result<Handle> Dos::open(std::string_view path, Access access) {
    Impl& d = *impl_;
    if (uint16_t e = d.enter(Call::Open)) return {0, e};
    auto slot = d.freeSlot();
    if (!slot) return {0, kTooManyOpenFiles};
    Location loc;
    if (uint16_t e = d.resolve(path, Target::Entry, loc)) return {0, d.report(loc.drive, e)};
    if (!loc.hostName) return {0, kFileNotFound};
    fs::path host = loc.entryPath();
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) return {0, fromErrno(errno)};
    if (!S_ISREG(st.st_mode)) return {0, kAccessDenied};
    if (access != Access::Read && readOnlyMode(st.st_mode)) return {0, kAccessDenied};
    int flags = access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
    UniqueFd fd(::open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) return {0, fromErrno(errno)};
    // Checked again on the open file, in case the entry changed since the stat.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {0, kAccessDenied};
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return {d.install(*slot, fd, access), kOk};
}

Result<Handle> Dos::create(std::string_view path, uint8_t attributes) {
    Impl& d = *impl_;
    if (uint16_t e = d.enter(Call::Create)) return {0, e};
    auto slot = d.freeSlot();
    if (!slot) return {0, kTooManyOpenFiles};
    Location loc;
    if (uint16_t e = d.resolve(path, Target::Entry, loc)) return {0, d.report(loc.drive, e)};
    if (attributes & (kAttrVolume | kAttrFolder)) return {0, kAccessDenied};
    fs::path host = loc.entryPath();
    int fdValue = -1;
    if (loc.hostName) {
        struct stat st {};
        if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || readOnlyMode(st.st_mode))
            return {0, kAccessDenied};
        fdValue = ::open(host.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    } else {
        mode_t mode = (attributes & kAttrReadOnly) ? 0444 : 0666;
        fdValue = ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    }
    UniqueFd fd(fdValue);
    if (fd.get() < 0) return {0, fromErrno(errno)};
    return {d.install(*slot, fd, Access::ReadWrite), kOk};
}

uint16_t Dos::close(Handle handle) {
    Impl& d = *impl_;
    // An injected failure still releases the handle, as a close whose last flush failed does.
    uint16_t injected = d.enter(Call::Close);
    auto slot = d.slotOf(handle);
    if (!slot) return kInvalidHandle;
    int fd = std::exchange(d.fds[*slot], -1);
    if (::close(fd) != 0 && injected == kOk) return kWriteFault;
    return injected;
}

Result<uint16_t> Dos::read(Handle handle, std::span<uint8_t> buffer) {
    Impl& d = *impl_;
    if (uint16_t e = d.enter(Call::Read)) return {0, e};
    auto slot = d.slotOf(handle);
    if (!slot) return {0, kInvalidHandle};
    if (d.access[*slot] == Access::Write) return {0, kAccessDenied};
    size_t want = std::min(buffer.size(), kMaxTransfer);
    size_t done = 0;
    while (done < want) {
        ssize_t n = ::read(d.fds[*slot], buffer.data() + done, want - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (done == 0) return {0, kReadFault};
            break;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return {static_cast<uint16_t>(done), kOk};
}

Result<uint16_t> Dos::write(Handle handle, std::span<const uint8_t> data) {
    Impl& d = *impl_;
    if (uint16_t e = d.enter(Call::Write)) return {0, e};
    auto slot = d.slotOf(handle);
    if (!slot) return {0, kInvalidHandle};
    if (d.access[*slot] == Access::Read) return {0, kAccessDenied};
    int fd = d.fds[*slot];
    if (data.empty()) {
        off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at < 0 || ::ftruncate(fd, at) != 0) return {0, kWriteFault};
        return {0, kOk};
    }
    size_t want = std::min(data.size(), kMaxTransfer);
    if (d.diskBudget) want = static_cast<size_t>(std::min<uint64_t>(want, *d.diskBudget));
    size_t done = 0;
    while (done < want) {
        ssize_t n = ::write(fd, data.data() + done, want - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // A full disk shows as a short count, as DOS reports it.
            if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
            if (done == 0) return {0, kWriteFault};
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (d.diskBudget) *d.diskBudget -= done;
    return {static_cast<uint16_t>(done), kOk};
}

Result<uint32_t> Dos::seek(Handle handle, int32_t offset, SeekFrom from) {
    Impl& d = *impl_;
    if (uint16_t e = d.enter(Call::Seek)) return {0, e};
    auto slot = d.slotOf(handle);
    if (!slot) return {0, kInvalidHandle};
    int fd = d.fds[*slot];
    int64_t base = 0;
    if (from == SeekFrom::Current) {
        base = ::lseek(fd, 0, SEEK_CUR);
    } else if (from == SeekFrom::End) {
        struct stat st {};
        base = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    }
    if (base < 0) return {0, kSeekError};
    int64_t target = base + offset;
    if (target < 0 || target > int64_t{UINT32_MAX}) return {0, kSeekError};
    if (::lseek(fd, static_cast<off_t>(target), SEEK_SET) < 0) return {0, kSeekError};
    return {static_cast<uint32_t>(target), kOk};
}

uint16_t Dos::remove(std::string_view path) {
    Impl& d = *impl_;
    if (uint16_t e = d.enter(Call::Delete)) return e;
    Location loc;
    if (uint16_t e = d.resolve(path, Target::Entry, loc)) return d.report(loc.drive, e);
    if (!loc.hostName) return kFileNotFound;
    fs::path host = loc.entryPath();
    struct stat st {};
    if (::stat(host.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || readOnlyMode(st.st_mode)))
        return kAccessDenied;
    if (::unlink(host.c_str()) != 0) return fromErrno(errno);
    return kOk;
}

uint16_t Dos::rename(std::string_view from, std::string_view to) {
    Impl& d = *impl_;
    if (uint16_t e = d.enter(Call::Rename)) return e;
    Location src, dst;
    if (uint16_t e = d.resolveMove(from, to, src, dst)) return e;
    if (dst.hostName) return kAccessDenied;
    fs::path source = src.entryPath();
    // A folder may be renamed where it is but not moved, as in DOS.
    if (isFolder(source) && src.host != dst.host) return kAccessDenied;
    if (::rename(source.c_str(), dst.entryPath().c_str()) != 0) return fromErrno(errno);
    return kOk;
}

uint16_t Dos::commit(Handle handle) {
    Impl& d = *impl_;
    if (uint16_t e = d.enter(Call::Commit)) return e;
    auto slot = d.slotOf(handle);
    if (!slot) return kInvalidHandle;
    if (::fsync(d.fds[*slot]) != 0) return kWriteFault;
    return kOk;
}

Result<Handle> Dos::createUnique(std::string_view folder, std::string& path) {
    Impl& d = *impl_;
    if (uint16_t e = d.enter(Call::CreateUnique)) return {0, e};
    auto slot = d.freeSlot();
    if (!slot) return {0, kTooManyOpenFiles};
    Location loc;
    if (uint16_t e = d.resolve(folder, Target::Folder, loc)) return {0, d.report(loc.drive, e)};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[9];
        std::snprintf(name, sizeof name, "%08X", ++d.uniqueCounter);
        if (findEntry(loc.entries, name)) continue;
        fs::path host = loc.host / name;
        UniqueFd fd(::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        if (fd.get() < 0) {
            if (errno == EEXIST) continue;
            return {0, fromErrno(errno)};
        }
        std::string text = d.folderText(loc.folder);
        path = std::string(1, static_cast<char>('A' + loc.drive)) + ":\\" + text +
               (text.empty() ? "" : "\\") + name;
        return {d.install(*slot, fd, Access::ReadWrite), kOk};
    }
    return {0, kAccessDenied};
}

uint16_t Dos::replace(std::string_view from, std::string_view to) {
    Impl& d = *impl_;
    if (uint16_t e = d.enter(Call::Replace)) return e;
    Location src, dst;
    if (uint16_t e = d.resolveMove(from, to, src, dst)) return e;
    fs::path source = src.entryPath();
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kAccessDenied;

    fs::path target = dst.entryPath();
    if (dst.hostName) {
        // The old file may be reached through symbolic links: the new file goes where the
        // links lead, so the links stay links.
        if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || readOnlyMode(st.st_mode))
            return kAccessDenied;
        char* real = ::realpath(target.c_str(), nullptr);
        if (!real) return fromErrno(errno);
        target = real;
        std::free(real);
        if (::chmod(source.c_str(), st.st_mode & 07777) != 0) return fromErrno(errno);
    }
    {
        UniqueFd fd(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
        if (fd.get() < 0 || ::fsync(fd.get()) != 0) return kWriteFault;
    }
    if (::rename(source.c_str(), target.c_str()) != 0) return fromErrno(errno);
    syncFolder(target.parent_path());
    if (source.parent_path() != target.parent_path()) syncFolder(source.parent_path());
    return kOk;
}

// ---- memory ----

Result<uint16_t> Dos::allocate(uint16_t paragraphs, uint16_t* largest) {
    Impl& d = *impl_;
    if (uint16_t e = d.enter(Call::Allocate)) {
        if (largest) *largest = 0;
        return {0, e};
    }
    return d.arena.allocate(paragraphs, largest);
}

uint16_t Dos::free(uint16_t segment) {
    Impl& d = *impl_;
    if (uint16_t e = d.enter(Call::Free)) return e;
    return d.arena.free(segment);
}

uint16_t Dos::resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest) {
    Impl& d = *impl_;
    if (uint16_t e = d.enter(Call::Resize)) {
        if (largest) *largest = 0;
        return e;
    }
    return d.arena.resize(segment, paragraphs, largest);
}

uint16_t Dos::programSegment() const {
    return impl_->arena.base();
}
uint16_t Dos::programParagraphs() const {
    return impl_->programParagraphs;
}
std::span<uint8_t> Dos::memory(uint16_t segment) {
    return impl_->arena.memory(segment);
}
uint32_t Dos::largestFreeParagraphs() const {
    return impl_->arena.largestFree();
}

// ---- drives and folders ----

uint8_t Dos::currentDrive() const {
    impl_->enter(Call::Any);
    return impl_->currentDrive;
}

uint8_t Dos::selectDrive(uint8_t drive) {
    Impl& d = *impl_;
    if (d.enter(Call::Any) == kOk && d.exists(drive)) d.currentDrive = drive;
    uint8_t highest = 0;
    for (uint8_t i = 0; i < 26; ++i)
        if (d.exists(i)) highest = static_cast<uint8_t>(i + 1);
    return std::max<uint8_t>(highest, 5);
}

uint16_t Dos::currentFolder(uint8_t drive, std::array<char, 64>& folder) {
    Impl& d = *impl_;
    if (uint16_t e = d.enter(Call::Any)) return e;
    uint8_t index = drive == 0 ? d.currentDrive : static_cast<uint8_t>(drive - 1);
    if (drive > 26 || !d.exists(index)) return kInvalidDrive;
    std::string text = d.folderText(d.folders[index]);
    folder.fill('\0');
    std::copy_n(text.begin(), std::min(text.size(), kMaxFolderLength), folder.begin());
    return kOk;
}

uint16_t Dos::changeFolder(std::string_view path) {
    Impl& d = *impl_;
    if (uint16_t e = d.enter(Call::ChangeFolder)) return e;
    if (path.substr(0, path.find('\0')).empty()) return kPathNotFound;
    Location loc;
    if (uint16_t e = d.resolve(path, Target::Folder, loc)) return d.report(loc.drive, e);
    if (d.folderText(loc.folder).size() > kMaxFolderLength) return kPathNotFound;
    d.folders[loc.drive] = std::move(loc.folder);
    return kOk;
}

uint16_t Dos::version() const {
    impl_->enter(Call::Any);
    return 0x0005;
}

uint16_t Dos::probeBlockDevice(uint8_t drive) {
    Impl& d = *impl_;
    if (uint16_t e = d.enter(Call::Any)) return e;
    uint8_t index = drive == 0 ? d.currentDrive : static_cast<uint8_t>(drive - 1);
    if (drive > 26) return kInvalidDrive;
    // A: and B: are always there; from C: on, the drives run up to the first letter not mapped.
    for (uint8_t i = 2; i <= index; ++i)
        if (!d.roots[i]) return kInvalidDrive;
    return kOk;
}

uint16_t Dos::equipmentWord() const {
    Impl& d = *impl_;
    d.enter(Call::Any);
    uint16_t word = 0x0020;  // an 80 x 25 colour display
    unsigned diskettes = d.roots[1] ? 2 : d.roots[0] ? 1 : 0;
    if (diskettes > 0) word = static_cast<uint16_t>(word | 0x0001 | ((diskettes - 1) << 6));
    return word;
}

// ---- directory search ----

void Dos::setDiskTransferArea(std::span<uint8_t, kDtaSize> dta) {
    impl_->enter(Call::Any);
    impl_->dta = dta;
}

uint16_t Dos::findFirst(std::string_view pattern, uint8_t attributeMask) {
    Impl& d = *impl_;
    if (uint16_t e = d.enter(Call::FindFirst)) return e;
    Location loc;
    if (uint16_t e = d.resolve(pattern, Target::Pattern, loc)) return d.report(loc.drive, e);

    Search search;
    search.dta = d.dta.data();
    search.drive = loc.drive;
    search.mask = attributeMask;
    search.pattern = toEntryForm(loc.name);
    bool folders = (attributeMask & kAttrFolder) != 0;
    struct stat st {};
    if (folders && !loc.folder.empty() && ::stat(loc.host.c_str(), &st) == 0) {
        for (const char* dots : {".", ".."}) {
            if (!matchesPattern(dots, loc.name)) continue;
            Found f{dots, kAttrFolder, 0, 0, 0};
            dosTimeDate(st.st_mtime, f.time, f.date);
            search.found.push_back(std::move(f));
        }
    }
    std::vector<const FolderEntry*> matches;
    for (const FolderEntry& e : loc.entries)
        if (matchesPattern(e.dosName, loc.name)) matches.push_back(&e);
    std::sort(matches.begin(), matches.end(),
              [](const FolderEntry* a, const FolderEntry* b) { return a->dosName < b->dosName; });
    for (const FolderEntry* e : matches) {
        if (::stat((loc.host / e->hostName).c_str(), &st) != 0) continue;
        Found f{e->dosName, 0, 0, 0, 0};
        if (S_ISDIR(st.st_mode)) {
            if (!folders) continue;
            f.attribute = kAttrFolder;
        } else if (S_ISREG(st.st_mode)) {
            f.attribute =
                static_cast<uint8_t>(kAttrArchive | (readOnlyMode(st.st_mode) ? kAttrReadOnly : 0));
            f.size = static_cast<uint32_t>(std::min<int64_t>(st.st_size, UINT32_MAX));
        } else {
            continue;  // devices, pipes and sockets are no DOS files
        }
        dosTimeDate(st.st_mtime, f.time, f.date);
        search.found.push_back(std::move(f));
    }

    auto old = std::find_if(d.searches.begin(), d.searches.end(),
                            [&](const Search& s) { return s.dta == search.dta; });
    if (old != d.searches.end()) d.searches.erase(old);
    if (search.found.empty()) return kFileNotFound;
    if (d.searches.size() >= kMaxSearches) {
        d.searches.erase(std::min_element(
            d.searches.begin(), d.searches.end(),
            [](const Search& a, const Search& b) { return a.lastUse < b.lastUse; }));
    }
    search.lastUse = ++d.searchClock;
    search.next = 1;
    d.fill(search, search.found[0], 0);
    d.searches.push_back(std::move(search));
    return kOk;
}

uint16_t Dos::findNext() {
    Impl& d = *impl_;
    if (uint16_t e = d.enter(Call::FindNext)) return e;
    Search* s = d.searchOf(d.dta.data());
    if (!s || s->next >= s->found.size()) return kNoMoreFiles;
    s->lastUse = ++d.searchClock;
    d.fill(*s, s->found[s->next], s->next);
    ++s->next;
    return kOk;
}

CriticalErrorHandler& Dos::criticalErrorVector() {
    return impl_->critical;
}

// ---- host-side helpers ----

std::optional<fs::path> Dos::hostPath(std::string_view path) {
    Location loc;
    if (impl_->resolve(path, Target::Entry, loc, true) != kOk) {
        // A path that names a folder (ending in "\" or a drive's root) has no last name.
        loc = Location{};
        if (impl_->resolve(path, Target::Folder, loc, true) != kOk) return std::nullopt;
        return loc.host;
    }
    return loc.entryPath();
}

bool Dos::isMapped(char letter) const {
    char l = upper(letter);
    return l >= 'A' && l <= 'Z' && impl_->roots[static_cast<size_t>(l - 'A')].has_value();
}

size_t Dos::openHandleCount() const {
    return static_cast<size_t>(
        std::count_if(impl_->fds.begin(), impl_->fds.end(), [](int fd) { return fd >= 0; }));
}

// ---- fault injection ----

void Dos::failCall(Call kind, uint64_t nth, uint16_t error, bool persistent) {
    impl_->faults.push_back(
        Fault{kind, impl_->count(kind) + std::max<uint64_t>(nth, 1), error, persistent});
}

void Dos::diskFullAfter(uint64_t bytes) {
    impl_->diskBudget = bytes;
}

void Dos::crashAtCall(uint64_t nth, PowerCut powerCut) {
    impl_->crashAt =
        Impl::CrashPoint{impl_->count(Call::Any) + std::max<uint64_t>(nth, 1), std::move(powerCut)};
}

void Dos::clearFaults() {
    impl_->faults.clear();
    impl_->crashAt.reset();
    impl_->diskBudget.reset();
}

uint64_t Dos::callCount(Call kind) const {
    return impl_->counts[static_cast<size_t>(kind)];
}

}  // namespace dos
