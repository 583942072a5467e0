// Files the command line makes under the exact names a person gave (create's library, salvage's
// NEW and its .lost files, extract's fonts, standard input's copy): never in the place of
// anything of that name, file or link (unless replacing is asked for, and then by a rename,
// never through a link), and on the disk before they take their names, so a name shows the whole
// file or none.
//
// Many files in one folder pay for that once: each is written into a file of no name (or, where
// the file system has none, a hidden one), then all of them are put on the disk together, then
// each is given its name, and then the folder's entries are put on the disk once. A test's hook
// is told of every step (the file begun as Create, each write, the flush as Commit, each naming
// as Rename) and may fail any of them.
//
//   Result<std::unique_ptr<NewFiles>> files = NewFiles::in("out", Naming::Exclusive, hook);
//   const Result<size_t> f = files.value->begin("Roman-8-bold.fnt");
//   files.value->write(f.value, bytes);
//   for (const Result<>& outcome : files.value->finish()) ...  // ok where the file stands
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/Result.h"
#include "common/UniqueFd.h"
#include "dos/Hook.h"

namespace cli {

// Whether a file may take the place of one of its name.
enum class Naming : uint8_t {
    Exclusive,  // a name taken is refused, at the begin or at the naming
    Replacing,  // a file, or a link, of that name is replaced by a rename
};

class NewFiles {
  public:
    // Files to be made in `folder` (empty: the current folder), opened here once; why not, when
    // it cannot be opened. `hook`, a test's, may be nullptr.
    static Result<std::unique_ptr<NewFiles>> in(const std::filesystem::path& folder, Naming naming,
                                                dos::Hook* hook);
    // Every file begun and not yet named goes with it: nothing of it stays.
    ~NewFiles();
    NewFiles(const NewFiles&) = delete;
    NewFiles& operator=(const NewFiles&) = delete;

    // How many more files may be begun before finish() is due: one for each descriptor free.
    size_t room() const;
    // Begins a file to be named `name` in the folder; its number for write and drop, or why not:
    // the name is taken (Exclusive) or no file can be made.
    Result<size_t> begin(const std::string& name);
    Result<> write(size_t file, std::span<const uint8_t> bytes);
    // Gives up a file begun: nothing of it stays, and finish() passes it over.
    void drop(size_t file);
    // Puts every file begun since the last finish (and not dropped) on the disk, names each, and
    // puts the folder's entries on the disk. What came of each of them, in the order begun: done
    // where it stands under its name, else why not (and nothing of it stays under its name).
    std::vector<Result<>> finish();

  private:
    struct Pending {
        std::string name;
        posix::UniqueFd fd;
        std::filesystem::path seen;  // as the hook sees it before it is named
        std::string hidden;          // its hidden name, where it has one
        Result<> outcome;            // why it will not stand, once that is known
        bool dropped = false;

        bool live() const { return !dropped && outcome.ok(); }
    };

    NewFiles(std::filesystem::path folder, posix::UniqueFd folderFd, Naming naming,
             dos::Hook* hook);
    // Flushes the files to the disk; each one that could not be is given why.
    void flushFiles(std::vector<Pending>& files);
    // Gives `file` its name, or why not.
    Result<> name(Pending& file);
    // Flushes the folder's entries, once the files are named; where it cannot be, each new name
    // is taken back and given why.
    void flushFolder(std::vector<Pending>& files);
    // The hook's path of `name` in the folder.
    std::filesystem::path pathOf(std::string_view name) const;
    // Removes the name `name` in the folder, only while it names the file open as `fd`.
    void removeName(const std::string& name, int fd) const;

    std::filesystem::path folder_;
    posix::UniqueFd folderFd_;
    Naming naming_;
    dos::HookSlot hook_;
    bool unnamed_ = true;  // the file system makes files of no name
    bool flushAll_;        // one flush of the file system puts its files on the disk
    bool watched_;         // a hook sees the steps
    size_t free_;          // descriptors free for files when the batch began
    std::vector<Pending> pending_;
    // The host is asked to start writing the files out as each stretch of this many bytes has
    // been written to them, so that the flush waits for the last stretch only.
    static constexpr uint64_t kWriteback = 8 * 1024 * 1024;
    uint64_t unstarted_ = 0;  // bytes written since the host was last asked
    size_t started_ = 0;      // the files it was asked for, from the first
};

// One file made so: create's library, extract's manifest.
class NewFile {
  public:
    // A file to be named `path`, empty and not yet named; or why not: the name is taken or the
    // folder cannot take a file.
    static Result<std::unique_ptr<NewFile>> begin(const std::filesystem::path& path,
                                                  dos::Hook* hook = nullptr,
                                                  Naming naming = Naming::Exclusive);
    // An unfinished file is gone with it: nothing stays under its name.
    ~NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    Result<> write(std::span<const uint8_t> bytes);
    // Puts the file on the disk, gives it its name (failing if the name was taken meanwhile)
    // and puts the folder's new entry on the disk.
    Result<> finish();

  private:
    NewFile(std::unique_ptr<NewFiles> files, size_t file) : files_(std::move(files)), file_(file) {}

    std::unique_ptr<NewFiles> files_;
    size_t file_;
};

// The words for an errno, as coreutils write them ("No such file or directory").
std::string errnoWords(int error);

}  // namespace cli
