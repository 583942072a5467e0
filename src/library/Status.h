// What each operation of the library comes to, the MessageTable row that tells a person of it,
// and why, for whoever tells it in more words. The library itself draws nothing: the dialogs put
// the row on the screen, the command line prints the row and the reason.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "dos/Dos.h"
#include "library/Messages.h"

namespace library {

enum class Status : uint8_t {
    Done,      // loaded, written, copied or checked sound
    NoFonts,   // the library holds no fonts: nothing is held (the NO-fonts box tells of it)
    Damaged,   // the file breaks the library's rules: nothing is held, nothing written
    NoMemory,  // no DirectoryCopy, RecordTable or copy buffer could be had: nothing is held
    NotFound,  // the library cannot be opened, not even for reading: nothing is written
    Failed,    // a file could not be opened or written: the library is as it was
    NotRead,   // a read of a font file failed (not its end): nothing is held, nothing written
};

// The row each status is told with, in the order of Status.
inline constexpr std::array<Message, 7> kStatusMessages = {
    kNoMessage,        kNoMessage,          kFontFileDamaged, kInsufficientMemory,
    kFontFileNotFound, kFontFileNotWritten, kFontFileNotRead,
};

constexpr Message messageFor(Status status) {
    return kStatusMessages[static_cast<size_t>(status)];
}

constexpr std::string_view statusText(Status status) {
    return messageText(messageFor(status));
}

// Why an operation came to its status, where the row does not say it all.
enum class Cause : uint8_t {
    None,       // the row says it: a damaged file, no memory, no fonts, or Done
    Service,    // a DOS service failed: `error` is its error
    Changed,    // the library is no longer the file that was read: another program changed it
    Locked,     // another program held the library's lock for as long as a commit waits
    TooLarge,   // the library would pass 4 GiB, the most its 32-bit offsets reach
    Unflushed,  // Done, the library replaced, but its folder could not be flushed (`error`):
                // a power cut may still bring the old library back
};

// What an operation comes to: its value, or its status and why not. One with no value to give
// is a Result<>.
template <typename T = std::monostate>
struct Result {
    T value{};
    Status status = Status::Done;
    Cause cause = Cause::None;
    dos::Error error = dos::kOk;

    bool ok() const { return status == Status::Done; }
    // Whether it came to `wanted`, whatever its reason.
    bool operator==(Status wanted) const { return status == wanted; }
    // The same status and reason, for a caller that gives another value (or none).
    template <typename U = std::monostate>
    Result<U> as() const {
        return {U{}, status, cause, error};
    }
};

// A status that is not Done, and the DOS error that brought it (kOk: none did).
inline Result<> failure(Status status, dos::Error error = dos::kOk) {
    return {{}, status, error == dos::kOk ? Cause::None : Cause::Service, error};
}
inline Result<> failure(Status status, Cause cause) {
    return {{}, status, cause, dos::kOk};
}

}  // namespace library
