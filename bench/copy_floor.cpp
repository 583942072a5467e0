// The floor a crash-safe rewrite of a library cannot go below, for the benchmarks to compare a
// rewrite with:
//
//   copy_floor LIBRARY SCRATCH NEW [--commit]
//
// Copies LIBRARY to SCRATCH and SCRATCH to NEW (a new file), each with read and write through one
// 128 KiB buffer, as a plain copy does. With --commit it then flushes NEW to the disk, renames it
// over LIBRARY and flushes LIBRARY's folder: what a rewrite must add to make the new library
// durable. The exit status is 0 when every step succeeded.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool fail(const std::string& what) {
    std::perror(("copy_floor: " + what).c_str());
    return false;
}

bool writeAll(int fd, const char* data, size_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// Copies `from` to the new file `to`; with `keep`, `to` stays open and is returned in `kept`.
bool copy(const std::string& from, const std::string& to, int flags, int* kept = nullptr) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail(from);
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
    if (out < 0) {
        ::close(in);
        return fail(to);
    }
    std::vector<char> buffer(128 * 1024);
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = fail(from);
        if (n <= 0) break;
        if (!writeAll(out, buffer.data(), static_cast<size_t>(n))) {
            ok = fail(to);
            break;
        }
    }
    ::close(in);
    if (kept && ok) {
        *kept = out;
        return true;
    }
    if (::close(out) != 0) ok = fail(to);
    return ok;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes the open file `out`, closes it, renames `fresh` over `library` and flushes the folder.
bool commitOver(int out, const std::string& fresh, const std::string& library) {
    bool ok = ::fsync(out) == 0 || fail(fresh);
    ok = (::close(out) == 0 || fail(fresh)) && ok;
    if (!ok) return false;
    if (::rename(fresh.c_str(), library.c_str()) != 0) return fail(library);
    const std::string folderPath = folderOf(library);
    int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return fail(folderPath);
    ok = ::fsync(folder) == 0 || fail(folderPath);
    ::close(folder);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const bool commit = argc == 5 && std::string_view(argv[4]) == "--commit";
    if (argc != 4 && !commit) {
        std::fprintf(stderr, "usage: copy_floor LIBRARY SCRATCH NEW [--commit]\n");
        return 2;
    }
    const std::string library = argv[1], scratch = argv[2], fresh = argv[3];
    if (!copy(library, scratch, O_TRUNC)) return 1;
    if (!commit) return copy(scratch, fresh, O_EXCL) ? 0 : 1;
    int out = -1;
    return copy(scratch, fresh, O_EXCL, &out) && commitOver(out, fresh, library) ? 0 : 1;
}
