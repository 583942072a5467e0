// What the command line and the launcher print for people of a path or a word that came from
// outside: escaped where it could drive a terminal. On the standard library alone, for the
// launcher and the argument reader too.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// A path or a word given on the command line, as it is printed for people: as it is but for a
// control byte (C0, DEL, and C1 in UTF-8), a byte that is no part of UTF-8 and a backslash,
// written as names are ("\x1b", "\\"), so that no file name can drive a terminal.
std::string printable(std::string_view text);

}  // namespace cli
