// What a step of a command gives back, the command line's one shape of "a value or why not":
// its value, or why it could not be had, in the words a person is told (after "glyphary: FILE: "
// for a file, or as a usage error). A lookup that can only miss, and has nothing to say why,
// gives a std::optional instead. The launcher's steps give the platform's Result, of the same
// shape; the layers below give their own (dos::Result, library::Result), which a command puts
// in words.
//
//   Result<OpenLibrary> opened = openForReading(session, path);
//   if (!opened.ok()) return run.fail(path, *opened.why);
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace cli {

template <typename T = std::monostate>
struct Result {
    T value{};
    std::optional<std::string> why{};  // set when there is no value

    bool ok() const { return !why.has_value(); }
};

}  // namespace cli
