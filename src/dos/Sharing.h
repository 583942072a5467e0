// What keeps Glyphary's files its own where other programs, other users and other instances of
// it share the folders: files made anew that never follow a link, the hold on a folder that
// keeps a second instance away, and the new files of rewrites, each made and locked beside the
// real library and put in its place only under the library's lock, and only while the library
// is still the file that was loaded.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>

#include "dos/Dos.h"
#include "dos/Hook.h"
#include "dos/HostFiles.h"

namespace dos {

FileStamp stampOf(const struct stat& st);
inline bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Holds `folder` with an advisory lock on the folder itself, which leaves nothing behind: the
// descriptor that keeps the hold until it is closed. kAccessDenied when another process holds
// it; none, and kOk, when the folder cannot be opened or locked at all (nothing of ours can be
// made there).
Result<UniqueFd> holdFolder(const std::filesystem::path& folder);

// Makes `path` anew and empty, exclusively and never through a link: an old file or link of
// that name goes as a name, so nothing is written into whatever was there. kAccessDenied for a
// folder, FIFO, device or read-only file there.
Result<UniqueFd> makeAnew(const std::filesystem::path& path, mode_t mode);

// The new files of rewrites that this Dos has made and not yet put in place or deleted. Each is
// hidden beside the real file it is to replace, under a name only Glyphary makes, marked as
// Glyphary's by an extended attribute whose value is that very name, and locked for as long as
// it exists, so that no other run takes it for one left by a crash.
class PendingFiles {
  public:
    // The flush, the rename and the flush of the folder of each commit are told to `hook`.
    explicit PendingFiles(const HookSlot& hook) : hook_(hook) {}
    ~PendingFiles();  // deletes those still pending
    PendingFiles(const PendingFiles&) = delete;
    PendingFiles& operator=(const PendingFiles&) = delete;

    // Makes the new file for `target` (a real path: every link followed), removing first the
    // new files of `target` that a crash left: those of its name and its mark that no live run
    // holds. It carries what `target` carries besides its bytes, as far as the system lets this
    // process: extended attributes (ACLs among them), owner and group, and mode. The new file,
    // and the descriptor that writes it.
    struct Made {
        NewFile file;
        UniqueFd fd;
    };
    Result<Made> make(const std::filesystem::path& target);
    // The new file at `host` (if it is one; nullptr is none) was committed, flushed to the
    // disk whole, or written.
    void committed(const std::filesystem::path* host);
    void written(const std::filesystem::path* host);
    // Renames the new file over `target` and then flushes the folder, if under the target's
    // lock `target` is still exactly the file `expected` describes; the new file is flushed
    // first unless it was committed since it was last written. The mark goes after the rename.
    Result<Replaced> commit(NewFile made, const std::filesystem::path& target,
                            const FileStamp& expected);
    // Deletes the new file if it is still there and still the one made.
    Error discard(NewFile made);
    // Where the new file is (empty when it is not pending).
    std::filesystem::path pathOf(NewFile made) const;

  private:
    struct Pending {
        std::filesystem::path path;    // ".FONTS.FNT." and a random suffix
        std::filesystem::path target;  // the real file it is to replace
        UniqueFd lock;                 // the lock's own descriptor, open while the file exists
        bool flushed = false;          // committed since it was last written
    };
    static void drop(Pending& pending);
    Pending* pendingAt(const std::filesystem::path* host);

    const HookSlot& hook_;
    std::map<uint32_t, Pending> files_;
    uint32_t lastId_ = 0;
};

}  // namespace dos
