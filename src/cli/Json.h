// JSON as the command line writes and reads it, through nlohmann's JSON library. Names, paths
// and signatures are byte strings: each byte is the character of that number, U+0000 to U+00FF,
// so that any name comes back byte for byte.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace cli {

// Members keep the order they were given in, which the manual page shows.
using Json = nlohmann::ordered_json;

// The bytes as a JSON string, each the character of its number.
Json byteString(std::span<const uint8_t> bytes);
Json byteString(std::string_view bytes);
// A JSON string's bytes, as byteString made them; nothing for a value that is no string or holds
// a character above U+00FF.
std::optional<std::string> jsonBytes(const Json& value);

// `document` in ASCII alone, every control character escaped (DEL too), so the output can drive
// no terminal; `indent` blanks a level, or all on one line for -1. No newline after it.
std::string jsonText(const Json& document, int indent = 2);

}  // namespace cli
