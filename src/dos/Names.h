// DOS file names: the 8.3 rules, the short aliases that host names without an 8.3 form are
// listed under, and the wildcard match of directory searches. Pure functions on strings.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace dos {

// A character that may stand in a DOS name (letters of either case count).
bool isNameCharacter(char c);

// The character in upper case, as DOS folds names (ASCII letters only).
inline char upperCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The DOS name a host name stands for when it is a valid 8.3 name ("Arial.fnt" -> "ARIAL.FNT");
// nothing for names that need an alias ("Long Name.fnt", "a.b.c", "x.", "ä.fnt").
std::optional<std::string> shortNameOf(std::string_view hostName);

// A name component as a DOS caller writes it, made canonical the way DOS does: upper case, the
// name cut to 8 and the extension to 3 characters, a trailing "." dropped ("fonts.fnt" ->
// "FONTS.FNT", "LONGFILENAME.TEXT" -> "LONGFILE.TEX"). Nothing when it cannot be a name (empty,
// wildcards, blanks, control bytes, two dots, "." and "..").
std::optional<std::string> canonicalName(std::string_view component);

// Alias number `n` (from 1) for a host name that is not an 8.3 name: the first letters of the
// name, "~n", and the first three letters of the extension, upper case, blanks and dots left out
// and other characters that a DOS name cannot hold turned into "_" ("Long Name.fnt", 1 ->
// "LONGNA~1.FNT").
std::string makeAlias(std::string_view hostName, unsigned n);

// A name or pattern in the 11-character form of a DOS directory entry: name padded with blanks
// to 8, extension to 3, "*" turned into "?" up to the end of its part. "." and ".." keep their
// dots.
std::array<char, 11> toEntryForm(std::string_view name);

// Whether a DOS name matches a search pattern by DOS's rules: "?" matches any character or the
// padding, so "*.FNT" takes every name with the extension FNT and "*." every name with none.
// Case-insensitive.
bool matchesPattern(std::string_view name, std::string_view pattern);

}  // namespace dos
