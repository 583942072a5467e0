// The commands, each given its arguments as read and the run's output and signals, each giving
// back the exit status.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Arguments.h"
#include "cli/ExitStatus.h"
#include "cli/Result.h"
#include "cli/Session.h"
#include "cli/Table.h"
#include "dos/Dos.h"
#include "dos/Hook.h"
#include "dos/OpenFile.h"
#include "library/Directory.h"
#include "library/Library.h"

namespace cli {

class Progress;

// What every command is given, and how it tells of what went wrong.
struct Run {
    std::ostream& out;
    std::ostream& err;
    const HeldSignals& signals;
    const CommandSpec& command;             // its row of the command table
    bool quiet = false;                     // --quiet: no progress, no message that is not an error
    dos::Hook* hook = nullptr;              // a test's, for the session's dos layer
    mutable std::ostream nowhere{nullptr};  // a stream without a buffer writes nothing
    mutable Progress* progress = nullptr;   // the one shown, erased before an error

    // "glyphary: WHAT" and the command's usage on standard error; the status of a usage error.
    int usageError(std::string_view what) const;
    // "glyphary: FILE: WHAT" on standard error, FILE printable.
    void error(std::string_view file, std::string_view what) const;
    // The same, and the status of a failure.
    int fail(std::string_view file, std::string_view what) const {
        error(file, what);
        return kFailure;
    }
    // Where a message that is not an error goes: standard output, or nowhere with --quiet.
    std::ostream& say() const;
    // A session for the command; nothing, with the reason told, when it cannot be had.
    std::unique_ptr<Session> session() const;
    // A session for a rewrite of the library at `path`, reached as its current library;
    // nothing, with the reason told, when it cannot be had.
    std::unique_ptr<Session> sessionFor(std::string_view path) const;
};

int listCommand(Run& run, const Arguments& arguments);
int checkCommand(Run& run, const Arguments& arguments);
int extractCommand(Run& run, const Arguments& arguments);
int addCommand(Run& run, const Arguments& arguments);
int removeCommand(Run& run, const Arguments& arguments);
int removeAllCommand(Run& run, const Arguments& arguments);
int createCommand(Run& run, const Arguments& arguments);
int salvageCommand(Run& run, const Arguments& arguments);
int helpCommand(Run& run, const Arguments& arguments);

// ---- what the commands share ----

// The point size that --size gives (nothing when it is not given), or its usage fault.
Result<std::optional<uint8_t>> sizeOption(const Arguments& arguments);
// The style that --style gives (nothing when it is not given), or its usage fault.
Result<std::optional<uint8_t>> styleOption(const Arguments& arguments);

// The words for a DOS error of a file service.
std::string_view dosErrorWords(dos::Error error);

// "cannot be read: WHY", the words for a read of a file that failed with `error`.
std::string notReadWords(dos::Error error);

// Tells what a library operation came to, unless it is a plain Done: "glyphary: FILE: " and
// "cannot be read: WHY" for a failed read, the row and ": WHY" for a library not written (the
// system's reason, or the program that changed or locked it), the row alone for the rest, and
// "replaced, but its folder could not be flushed: WHY" for a library replaced whose rename may
// not outlast a power cut. The exit status: kSuccess for a plain Done, kTryAgain when another
// program changed or locked the library, otherwise kFailure.
int tellResult(const Run& run, std::string_view file, const library::Result<>& result);
// The words tellResult tells after "glyphary: FILE: "; empty for a plain Done.
std::string resultWords(const library::Result<>& result);

// The library at `path`, opened by that host path and read through the session's dos layer;
// closed when it goes.
struct OpenLibrary {
    dos::OpenFile file;
    uint32_t size = 0;
    dos::Handle handle() const { return file.handle(); }
};
// Why not, when it cannot be reached or opened.
Result<OpenLibrary> openForReading(Session& session, std::string_view path);

// One block of a library, as the browsing side finds it.
struct StoredBlock {
    uint16_t font = 0;  // from 1
    uint8_t sizeIndex = 0;
    uint8_t styleIndex = 0;
    uint32_t position = 0;  // of its BlockHeader
    uint32_t length = 0;
    uint8_t printFlag = 0;
};
// Every block of the library whose browsing directory is loaded, font by font, size by size
// and style by style; NotRead, with the read's error, when a block header cannot be read.
library::Result<std::vector<StoredBlock>> storedBlocks(library::Library& library,
                                                       dos::Handle handle);

// What a library holds, as the browsing side reads it.
struct Contents {
    uint32_t size = 0;
    library::LibraryHeader header;            // ten zero bytes for a file under 10 bytes
    library::DamageReport damage;             // rule None when sound
    std::vector<std::vector<uint8_t>> names;  // each font's, as stored
    std::vector<StoredBlock> blocks;          // none when damaged
};
// What the library open as `opened` holds: its header, the damaged check's verdict, and what a
// sound one holds; or why it could not be read.
Result<Contents> readContents(Session& session, const OpenLibrary& opened);
// Whether a file of `size` bytes that starts with `header` can be a library at all: it holds a
// whole header and the first three bytes are "MLC" or "A&C".
bool holdsLibrary(uint32_t size, const library::LibraryHeader& header);
// What a file that does not is told as.
inline constexpr std::string_view kNotALibrary = "not a library";
// "damaged: REASON at byte OFFSET".
std::string damageText(const library::DamageReport& damage);

// The font (from 1) of the loaded directory whose stored name is exactly `name`; 0 for none.
uint16_t fontNamed(const library::LibraryState& state, std::span<const uint8_t> name);

}  // namespace cli
