// A command's arguments as git and coreutils read them: options and operands in any order,
// "--name VALUE" or "--name=VALUE", "--" before operands that start with "-", and the last of a
// repeated option counting.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

struct OptionSpec {
    std::string_view name;  // with its "--"
    bool takesValue = false;
};

struct Arguments {
    std::vector<std::string_view> operands;
    std::vector<std::pair<std::string_view, std::string_view>> options;  // in the order given
    bool help = false;

    bool has(std::string_view name) const { return value(name).has_value(); }
    // The value of the last `name` given ("" for an option without one).
    std::optional<std::string_view> value(std::string_view name) const;
};

// Reads `arguments` (those after the command word) against the command's `options`; "--help"
// is every command's. The fault, in words, when they cannot be read.
std::optional<std::string> readArguments(std::span<const std::string_view> arguments,
                                         std::span<const OptionSpec> options, Arguments& read);

}  // namespace cli
