// What a command runs on: one Dos whose only drive, C:, is a private folder made for the run
// under $TMPDIR and removed with it. C: is the host's drive, so a rewrite's scratch file
// (C:TMP.ZUV) never meets an interactive instance's, nor its hold on its host drive. Each file the
// command reads or rewrites is reached through a link in that folder to the host path as given,
// under a DOS name of the command's own: any host name can be reached, and every DOS call looks
// through a folder of two or three entries. A library reached so is the library as the
// interactive program has it: its reads, its checks and its one safe replace.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dos/Dos.h"
#include "dos/Hook.h"
#include "library/Library.h"

namespace cli {

// The links, each a DOS name on C:.
enum class Slot { Library, Source };

class Session {
  public:
    // Nothing, with the reason in `error`, when the private folder cannot be made. `hook`, a
    // test's, watches the dos layer from the start.
    static std::unique_ptr<Session> open(std::string& error, dos::Hook* hook = nullptr);
    // Removes the private folder and all in it (the links, never what they lead to).
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    dos::Dos& dos() { return dos_; }
    // The current library is always the Library slot, C:\LIBRARY.FNT.
    library::Library& library() { return library_; }

    // Makes `slot` lead to the file at `path`, which must be there and be a file (followed
    // through its links); "-" is standard input, read to its end at the first reach and kept
    // in the private folder. The slot's DOS path, or nothing with the reason in `error`.
    std::optional<std::string> reach(Slot slot, const std::filesystem::path& path,
                                     std::string& error);

  private:
    Session(std::filesystem::path folder, dos::Hook* hook);
    // The private copy of standard input, made at the first call.
    std::optional<std::filesystem::path> standardInput(std::string& error);

    bool stdinCopied_ = false;

    std::filesystem::path folder_;
    dos::Dos dos_;
    library::Library library_{dos_};
};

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
