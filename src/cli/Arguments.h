// Arguments as git and coreutils read them, for the launcher and for every command: options and
// operands in any order, "--name VALUE" or "--name=VALUE", "-h" for "--help", "--" before
// operands that start with "-", and the last of a repeated option counting. What may be given
// is a Syntax: its operands and options, each described once, from which the usage lines, the
// help, the completions and the manual page's checks are made too. Plain data on the standard
// library alone, so the launcher reads its options through it as well.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/Result.h"

namespace cli {

// What a shell offers to complete a value or an operand with (Commands: the command words and
// the help topics).
enum class Complete : uint8_t { Nothing, Files, Folders, Words, Commands };

// What an option's value is: its placeholder in the usage and the help, what it means (told
// once after a command's options, however many take it), and how a shell completes it.
struct ValueSpec {
    std::string_view placeholder;   // "N", "STYLE", "yes|no"
    std::string_view meaning = {};  // "N is a point size: ..."; empty when the option says all
    Complete complete = Complete::Nothing;
    std::span<const std::string_view> words = {};  // for Complete::Words
};

// Whether an option must be given. Expected options are shown as needed but left to the
// command when missing (add leaves an answer open, for the answer test to refuse as the form
// does); Required ones are refused by the reader. In a group, Required means exactly one.
enum class Need : uint8_t { Optional, Required, Expected };

// A command with more than one form ("add LIBRARY SOURCE ..." and "add LIBRARY --batch ...")
// marks each operand and option with the forms it belongs to, as bits.
inline constexpr uint8_t kEveryForm = 0xFF;

struct OptionSpec {
    std::string_view name;             // with its "--"
    const ValueSpec* value = nullptr;  // nothing for an option that takes no value
    std::string_view help = {};        // its row in the help, after the name and placeholder
    Need need = Need::Optional;
    char group = 0;               // options of one group letter are shown and checked as one
    std::string_view needs = {};  // another option it is given only with ("--keys")
    bool repeated = false;        // given once for each of several values (each is kept)
    uint8_t forms = kEveryForm;

    bool takesValue() const { return value != nullptr; }
};

enum class Count : uint8_t { One, Optional, Many };

struct OperandSpec {
    std::string_view name;  // "LIBRARY"
    Count count = Count::One;
    Complete complete = Complete::Files;
    bool standardInput = false;  // "-" reads standard input; elsewhere "-" is refused
    uint8_t forms = kEveryForm;
};

// What a command, or the launcher, may be given.
struct Syntax {
    std::span<const OperandSpec> operands;
    std::span<const OptionSpec> options;
    std::span<const OptionSpec> common = {};  // the options every command takes besides
    uint8_t forms = 1;                        // how many forms (bits 1, 2, 4, ...)
};

struct Arguments {
    std::vector<std::string_view> operands;
    std::vector<std::pair<std::string_view, std::string_view>> options;  // in the order given
    bool help = false;

    bool has(std::string_view name) const { return value(name).has_value(); }
    // The value of the last `name` given ("" for an option without one).
    std::optional<std::string_view> value(std::string_view name) const;
    // Every value of `name`, in the order given.
    std::vector<std::string_view> values(std::string_view name) const;
};

// Reads `arguments` against `syntax`: readWords, then checkArguments. The arguments, or the
// fault, in words, when they cannot be read (the value then holds what was read before it).
Result<Arguments> readArguments(std::span<const std::string_view> arguments, const Syntax& syntax);
// The words alone: options known, the values of those that take one, and operands, whatever
// their number.
Result<Arguments> readWords(std::span<const std::string_view> arguments, const Syntax& syntax);
// What was read against what the syntax asks: an option given only with another, and unless
// --help was given, the operands of one of the forms and the options it needs.
Result<> checkArguments(const Syntax& syntax, const Arguments& read);

// The option of `syntax` (its own, then the common ones) named `name`; nothing for none.
const OptionSpec* findOption(const Syntax& syntax, std::string_view name);

}  // namespace cli
