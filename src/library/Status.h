// What each operation of the library comes to, and the MessageTable row that tells a person of
// it. The library itself draws nothing: the dialogs put the row on the screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/Messages.h"

namespace library {

enum class Status : uint8_t {
    Done,      // loaded, written, copied or checked sound
    NoFonts,   // the library holds no fonts: nothing is held (the NO-fonts box tells of it)
    Damaged,   // the file breaks the library's rules: nothing is held, nothing written
    NoMemory,  // no DirectoryCopy, RecordTable or copy buffer could be had: nothing is held
    NotFound,  // the library cannot be opened, not even for reading: nothing is written
    Failed,    // a file could not be opened, read or written: the library is as it was
};

// The row each status is told with, in the order of Status.
inline constexpr std::array<Message, 6> kStatusMessages = {
    kNoMessage,          kNoMessage,        kFontFileDamaged,
    kInsufficientMemory, kFontFileNotFound, kFontFileNotWritten,
};

constexpr Message messageFor(Status status) {
    return kStatusMessages[static_cast<size_t>(status)];
}

constexpr std::string_view statusText(Status status) {
    return messageText(messageFor(status));
}

}  // namespace library
