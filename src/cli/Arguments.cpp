#include "cli/Arguments.h"

#include <algorithm>

namespace cli {

std::optional<std::string_view> Arguments::value(std::string_view name) const {
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->first == name) return it->second;
    return std::nullopt;
}

std::optional<std::string> readArguments(std::span<const std::string_view> arguments,
                                         std::span<const OptionSpec> options, Arguments& read) {
    bool operandsOnly = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A lone "-" is an operand, as for coreutils.
        if (operandsOnly || !argument.starts_with("-") || argument == "-") {
            read.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            operandsOnly = true;
            continue;
        }
        const size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        if (name == "--help") {
            if (equals != std::string_view::npos) return "--help takes no value";
            read.help = true;
            continue;
        }
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&](const OptionSpec& o) { return o.name == name; });
        if (option == options.end()) return "unknown option " + std::string(name);
        if (!option->takesValue) {
            if (equals != std::string_view::npos) return std::string(name) + " takes no value";
            read.options.emplace_back(name, std::string_view{});
            continue;
        }
        if (equals != std::string_view::npos) {
            read.options.emplace_back(name, argument.substr(equals + 1));
        } else if (i + 1 < arguments.size()) {
            read.options.emplace_back(name, arguments[++i]);
        } else {
            return std::string(name) + " needs a value";
        }
    }
    return std::nullopt;
}

}  // namespace cli
