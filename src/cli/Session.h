// What a command runs on: one Dos, and the current library on it. A command that only reads
// needs no drive: it opens each library by its host path, as given (standard input by a copy of
// no name), and reads it through the dos layer's handles and memory, just as the interactive
// program reads a library. A command that rewrites runs on a Dos whose only drive, C:, is a
// private folder made for the run under $TMPDIR and removed with it (or, when the run is killed,
// by the next command). C: is the host's drive, so a rewrite's scratch file (C:TMP.ZUV) never
// meets an interactive instance's, nor its hold on its host drive. Each file the command rewrites
// or adds from is reached through a link in that folder to the host path as given, under a DOS
// name of the command's own: any host name can be reached, and every DOS call looks through a
// folder of two or three entries. A library reached so is the library as the interactive program
// has it: its reads, its checks and its one safe replace.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/Result.h"
#include "common/UniqueFd.h"
#include "dos/Dos.h"
#include "dos/Hook.h"
#include "library/Library.h"

namespace cli {

// The links, each a DOS name on C:.
enum class Slot { Library, Source };

class Session {
  public:
    // A session for reading, with no drive. `hook`, a test's, watches the dos layer from the
    // start.
    explicit Session(dos::Hook* hook = nullptr);
    // A session for a rewrite, on its private drive, or why not: the private folder cannot be
    // made.
    static Result<std::unique_ptr<Session>> open(dos::Hook* hook = nullptr);
    // Removes the private folder, if there is one, and all in it (the links, never what they
    // lead to).
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    dos::Dos& dos() { return dos_; }
    // The current library is always the Library slot, C:\LIBRARY.FNT.
    library::Library& library() { return library_; }

    // In a session for a rewrite, makes `slot` lead to the file at `path`, which must be there
    // and be a file (followed through its links); "-" is standard input, read to its end at the
    // first reach and kept in the private folder. The slot's DOS path, or why not.
    Result<std::string> reach(Slot slot, const std::filesystem::path& path);

    // A descriptor of its own of standard input, read to its end at the first call into a file
    // of no name under $TMPDIR, so that a pipe is read by position as a library is; or why it
    // cannot be had.
    Result<posix::UniqueFd> standardInputCopy();

  private:
    Session(std::filesystem::path folder, dos::Hook* hook);
    // The private copy of standard input, made at the first call, or why not.
    Result<std::filesystem::path> standardInput();

    bool stdinCopied_ = false;
    posix::UniqueFd stdinCopy_;  // standard input as read, for reading

    std::filesystem::path folder_;  // the private folder; empty in a session for reading
    posix::UniqueFd mark_;          // its mark, held locked while the run lives
    dos::Dos dos_;
    library::Library library_{dos_};
};

// Removes what runs that were killed left under $TMPDIR: each private folder of this user's
// whose mark no live run holds. The folder of a live run, and anything without the mark, stay.
void removeDeadRuns();

// SIGHUP, SIGINT, SIGTERM and SIGPIPE, held back while a command runs, so that a rewrite always
// ends committed or abandoned and the private folder is always removed. A command asks
// stopRequested() between its steps and ends early when one came; once the hold goes, the
// signal takes effect as it would have (a signal the caller ignored stays ignored).
class HeldSignals {
  public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

    bool stopRequested() const;
};

}  // namespace cli
