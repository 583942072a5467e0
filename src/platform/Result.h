// What a step of the platform gives back, the one shape of "a value or why not" here and in the
// launcher: its value, or why it could not be had, in words for the person who started the
// program (the launcher prints them after "glyphary: "). A lookup that can only miss, and has
// nothing to say why, gives a std::optional instead.
//
//   Result<TerminalInfo> info = readTerminalInfo();
//   if (!info.ok()) return {.why = info.why};
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace platform {

template <typename T = std::monostate, typename Why = std::string>
struct Result {
    T value{};
    std::optional<Why> why{};  // set when there is no value

    bool ok() const { return !why.has_value(); }
};

}  // namespace platform
