// Glyphary for scripts: command words that list, check, extract, add, remove, create and
// salvage libraries named by host paths, with no screen. The launcher hands over a first
// argument that is a command word.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

#include "dos/Hook.h"

namespace cli {

// Whether `word` is one of the command words.
bool isCommand(std::string_view word);

// Runs the command that arguments[0] names with the arguments after it; the exit status. A test
// may give the dos layer a hook to watch and to fail its calls; the program gives none.
int runCommand(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err,
               dos::Hook* hook = nullptr);

}  // namespace cli
