// The key script that the headless backend plays: one action a line.
//
//   # a comment               blank lines and lines starting with '#' are skipped
//   Enter                     a key, by name (case-insensitive): Up Down Left Right Enter Esc
//                             Tab ShiftTab F1 Backspace Delete Home End PageUp PageDown Space
//   type ARIAL.FNT            types each character after "type " (the rest of the line as it
//                             stands, '#' and blanks at its end included; printable ASCII only)
//   click 6 30                a left click on row 6, column 30 (0-based, within 80 x 25)
//   doubleclick 6 30          two left clicks on that cell, 0.1 s apart
//   wheel down 10 30          one step of the pointer's wheel (up or down) over that cell
//
// After a key name, a click or a wheel step, a '#' starts a comment to the end of the line.
//
// Each action comes long after the one before (10 s), so two clicks make no double-click and a
// typed search in the file list starts afresh; the characters of one type line come without a
// pause between them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Backend.h"
#include "platform/Result.h"

namespace platform {

struct KeyScriptError {
    int line = 0;  // from 1
    std::string message;
    bool operator==(const KeyScriptError&) const = default;
};

// The events of a script, or the line that is wrong and what is wrong with it.
using KeyScript = Result<std::vector<host::InputEvent>, KeyScriptError>;

// The most a key script may hold, so that a script read from a device or a FIFO ends: 1 MiB in
// all and 4 KiB a line.
inline constexpr size_t kMaxKeyScriptSize = 1024 * 1024;
inline constexpr size_t kMaxKeyScriptLine = 4 * 1024;

// The times the script's events come at, in milliseconds.
inline constexpr uint64_t kActionGapMs = 10'000;    // from one action to the next
inline constexpr uint64_t kTypedGapMs = 20;         // between the characters of one type line
inline constexpr uint64_t kDoubleClickGapMs = 100;  // between the two clicks of doubleclick

KeyScript parseKeyScript(std::string_view text);

// The event of a named key, as a PC keyboard reports it; nothing for an unknown name.
std::optional<host::InputEvent> namedKey(std::string_view name);

}  // namespace platform
