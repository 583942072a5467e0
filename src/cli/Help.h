// The texts made from the command table: usage lines, a command's help, the overview that
// `glyphary --help` and `glyphary help` show, and the nearest command to a word mistyped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Table.h"

namespace cli {

// One usage line for each form, without "usage: ", each wrapped to 80 columns.
std::vector<std::string> usageLines(const CommandSpec& command);
// "usage: LINE\n" and each further form's line after it, indented to match.
std::string usageText(const CommandSpec& command);
// The usage, the description, the options, what their values mean and the exit statuses.
std::string helpText(const CommandSpec& command);
// The launcher's usage and options, and the commands with their summaries.
std::string overviewText();
// `glyphary help keys`: window by window, the keys and clicks of the interactive program.
std::string keysText();

// "'WORD' is not a command", and when a command is close, "\ndid you mean 'list'?".
std::string notACommand(std::string_view word);
// The command nearest to `word` when one is near enough to be what was meant.
std::optional<std::string_view> nearestCommand(std::string_view word);

}  // namespace cli
