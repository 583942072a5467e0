// How the command line writes and reads what a library holds: point sizes, styles, print flags,
// names as stored and the damaged check's rules. Nothing written here ever holds a
// control byte, so no output can drive a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/Printable.h"
#include "library/Directory.h"

namespace cli {

// The SizeIndex of a point size as written ("12" -> 3); nothing for any other text.
std::optional<uint8_t> sizeIndexOf(std::string_view points);
// What a usage error says of a --size or a --style that is none.
std::string sizeFault();  // "--size takes one of 8, 9, 10, ..., 96"
inline constexpr std::string_view kStyleFault =
    "--style takes normal or bold, italic and underline joined by +";

// The StyleIndex of "normal" or a "+"-joined set of bold, italic and underline in any order
// ("italic+bold" -> 3); nothing for any other text.
std::optional<uint8_t> styleIndexOf(std::string_view style);
// A StyleIndex as styleIndexOf reads it, the words in the order bold, italic, underline.
std::string styleName(uint8_t styleIndex);

// "yes" for a printFlag of 7, "no" for 8, "unanswered" for 0, else the number.
std::string printWords(uint8_t printFlag);

// A name field's bytes up to its NUL (all 21 when it has none).
std::span<const uint8_t> storedName(std::span<const uint8_t> field);
// The bytes in double quotes, a byte outside printable ASCII, a quote and a backslash written
// as C writes them ("\x82", "\"", "\\").
std::string quoted(std::span<const uint8_t> bytes);
std::string quoted(std::string_view text);

// The broken rule in words, to be followed by " at byte N".
std::string_view damageWords(library::Damage rule);

inline std::span<const uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace cli
