/*
 * Turns command-line words into options and operands by a table, then judges whether they fit one
 * of the command forms the table describes. The work runs in two passes: the first sorts words and
 * knows nothing of forms, the second starts from the set of all forms, narrows it by each option
 * given and tries those left against the operands and required options. Forms are bits of one
 * byte, so a row of the table can belong to several. A failure travels as the text in the result's
 * `why`.
 */
#include "cli/Arguments.h"

#include <algorithm>

#include "cli/Printable.h"

namespace cli {

namespace {

bool inForm(uint8_t forms, uint8_t form) {
    return (forms & form) != 0;
}

// "A", "A and B", "A, B and C".
std::string joined(const std::vector<std::string_view>& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        // The last word is joined by " and ", the others by a comma: three words give "A, B and
        // C", a single word gets no joint at all.
        if (i > 0) text += i + 1 == words.size() ? " and " : ", ";
        text += words[i];
    }
    return text;
}

// A "-" given for an operand that does not read standard input, if one is: each operand
// against its row of the table, the single ones in order, the many taking what the single ones
// after it leave.
Result<> checkStandardInput(const std::vector<const OperandSpec*>& rows,
                            const std::vector<std::string_view>& given) {
    // `at` is the first operand not yet claimed by a row. With rows one, many, one and five
    // operands, the rows take 1, 5 - 1 - 1 = 3 and 1.
    size_t at = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        const OperandSpec& operand = *rows[k];
        size_t take = at < given.size() ? 1 : 0;
        if (operand.count == Count::Many) {
            // The subtraction below is unsigned, so it relies on the caller having checked the
            // operand count first.
            const auto after = static_cast<size_t>(
                std::count_if(rows.begin() + static_cast<std::ptrdiff_t>(k) + 1, rows.end(),
                              [](const OperandSpec* o) { return o->count == Count::One; }));
            take = given.size() - at - after;
        }
        const auto end = given.begin() + static_cast<std::ptrdiff_t>(at + take);
        if (!operand.standardInput &&
            std::find(given.begin() + static_cast<std::ptrdiff_t>(at), end, "-") != end)
            return {.why = std::string(operand.name) +
                           " cannot be standard input (a file named - is ./-)"};
        at += take;
    }
    return {};
}

// Why the operands do not fit the form's, if they do not.
Result<> checkOperands(const Syntax& syntax, uint8_t form,
                       const std::vector<std::string_view>& given) {
    std::vector<const OperandSpec*> rows;
    for (const OperandSpec& operand : syntax.operands)
        if (inForm(operand.forms, form)) rows.push_back(&operand);
    const auto counted = [&](Count count) {
        return static_cast<size_t>(std::count_if(
            rows.begin(), rows.end(), [&](const OperandSpec* o) { return o->count == count; }));
    };
    // With one single and one optional operand, one or two words fit; a row that takes many needs
    // at least one word and lifts the upper limit.
    const size_t ones = counted(Count::One), optional = counted(Count::Optional);
    const bool many = counted(Count::Many) > 0;  // at most one
    const size_t least = ones + (many ? 1 : 0);
    if (given.size() >= least && (many || given.size() <= ones + optional))
        return checkStandardInput(rows, given);
    // `given[0]` exists here: without rows both limits are zero, so only a non-empty list fails
    // the test above.
    if (rows.empty()) return {.why = "no operand is taken, not " + printable(given[0])};
    if (least <= 1) {
        const std::string first(rows[0]->name);
        return {.why = given.size() < least ? "no " + first + " given"
                                            : "only one " + first + " is taken"};
    }
    // Optional operands are left out, since the message names what must be there.
    std::vector<std::string_view> names;
    for (const OperandSpec* operand : rows)
        if (operand->count != Count::Optional) names.push_back(operand->name);
    return {.why = joined(names) + " are needed"};
}

// Why the options given do not suit the form, if they do not.
Result<> checkNeeds(const Syntax& syntax, uint8_t form, const Arguments& read) {
    // Lone required options are gathered so that one message names them all, whereas a group at
    // fault returns at once and is therefore told before them.
    std::vector<std::string_view> missing;
    for (const OptionSpec& option : syntax.options) {
        if (!inForm(option.forms, form) || option.need != Need::Required) continue;
        if (option.group == 0) {
            if (!read.has(option.name)) missing.push_back(option.name);
            continue;
        }
        // The group is told once, at its first member.
        const OptionSpec* first = &*std::find_if(
            syntax.options.begin(), syntax.options.end(),
            [&](const OptionSpec& o) { return o.group == option.group && inForm(o.forms, form); });
        if (first != &option) continue;
        std::vector<std::string_view> members;
        size_t given = 0;
        for (const OptionSpec& o : syntax.options) {
            if (o.group != option.group || !inForm(o.forms, form)) continue;
            members.push_back(o.name);
            if (read.has(o.name)) ++given;
        }
        // Counts members, not occurrences: none or two different ones fail, but the same one given
        // twice passes.
        if (given != 1) return {.why = "one of " + joined(members) + " is needed"};
    }
    if (missing.size() == 1) return {.why = std::string(missing[0]) + " is needed"};
    if (!missing.empty()) return {.why = joined(missing) + " are needed"};
    return {};
}

}  // namespace

std::optional<std::string_view> Arguments::value(std::string_view name) const {
    // Searched from the back, so the last occurrence wins: after "--x=1 --x=2" the value is "2".
    // An option that takes no value yields an empty view, not nullopt.
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->first == name) return it->second;
    return std::nullopt;
}

std::vector<std::string_view> Arguments::values(std::string_view name) const {
    std::vector<std::string_view> all;
    for (const auto& [given, value] : options)
        if (given == name) all.push_back(value);
    return all;
}

const OptionSpec* findOption(const Syntax& syntax, std::string_view name) {
    // The command's own options come before the common ones and win if both have the name.
    for (std::span<const OptionSpec> options : {syntax.options, syntax.common})
        for (const OptionSpec& option : options)
            if (option.name == name) return &option;
    return nullptr;
}

Result<Arguments> readWords(std::span<const std::string_view> arguments, const Syntax& syntax) {
    Result<Arguments> words;
    Arguments& read = words.value;
    // Moves the result out, so a call must be followed by an immediate return.
    const auto fault = [&words](std::string why) {
        words.why = std::move(why);
        return std::move(words);
    };
    bool operandsOnly = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A lone "-" is an operand, as for coreutils.
        if (operandsOnly || !argument.starts_with("-") || argument == "-") {
            // The operands are views of the caller's words, which must outlive the result.
            read.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            // Later words all go to the operand branch above, even a second "--".
            operandsOnly = true;
            continue;
        }
        const size_t equals = argument.find('=');
        // Only the first "=" divides: "--x=a=b" is option "--x" with value "a=b". Without one,
        // `equals` is npos and the whole word is the name.
        std::string_view name = argument.substr(0, equals);
        if (name == "-h") name = "--help";
        if (name == "--help") {
            if (equals != std::string_view::npos) return fault("--help takes no value");
            // Reading goes on, so an unknown option after the help request is still reported.
            read.help = true;
            continue;
        }
        const OptionSpec* option = findOption(syntax, name);
        if (option == nullptr) return fault("unknown option " + printable(name));
        if (!option->takesValue()) {
            if (equals != std::string_view::npos)
                return fault(std::string(name) + " takes no value");
            read.options.emplace_back(option->name, std::string_view{});
            continue;
        }
        if (equals != std::string_view::npos) {
            read.options.emplace_back(option->name, argument.substr(equals + 1));
        } else if (i + 1 < arguments.size()) {
            // The next word is taken whatever it looks like, even "--" or another option's name,
            // and the increment keeps it from being read again.
            read.options.emplace_back(option->name, arguments[++i]);
        } else {
            return fault(std::string(name) + " needs a value");
        }
    }
    return words;
}

Result<> checkArguments(const Syntax& syntax, const Arguments& read) {
    // What holds whatever else is asked: an option given only with another, and the forms the
    // options given belong to.
    uint8_t forms = static_cast<uint8_t>((1u << syntax.forms) - 1u);
    // The last option that narrowed the set, for the clash message. With three forms the set
    // starts as 7; an option of forms 3 leaves 3 and is noted, and one of form 4 then has no bit
    // in common and is refused.
    std::string_view formedBy;
    for (const auto& [name, value] : read.options) {
        // Not tested for null: the names must have been read with this same table.
        const OptionSpec* option = findOption(syntax, name);
        if (!option->needs.empty() && !read.has(option->needs))
            return {.why = std::string(name) + " needs " + std::string(option->needs)};
        if ((forms & option->forms) == 0)
            return {.why = std::string(name) + " cannot be given with " + std::string(formedBy)};
        if ((forms & option->forms) != forms) formedBy = name;
        forms = static_cast<uint8_t>(forms & option->forms);
    }
    for (const OptionSpec& option : syntax.options) {
        // Required groups depend on the form and are left to `checkNeeds`.
        if (option.group == 0 || option.need == Need::Required) continue;
        std::vector<std::string_view> given;
        for (const OptionSpec& o : syntax.options)
            if (o.group == option.group && read.has(o.name)) given.push_back(o.name);
        if (given.size() > 1) return {.why = "only one of " + joined(given) + " is taken"};
    }
    // Help is excused from operands and required options, but not from the conflicts checked
    // above.
    if (read.help) return {};
    // The first form that all fits; else what the first one that the options allow lacks.
    std::optional<Result<>> first;
    for (unsigned bit = 0; bit < syntax.forms; ++bit) {
        const auto form = static_cast<uint8_t>(1u << bit);
        if (!inForm(forms, form)) continue;
        Result<> fits = checkOperands(syntax, form, read.operands);
        // Options are looked at only once the operands fit, so an operand complaint comes first.
        if (fits.ok()) fits = checkNeeds(syntax, form, read);
        if (fits.ok()) return {};
        if (!first) first = std::move(fits);
    }
    // Empty only if the table has no forms, and then nothing is refused here.
    return first.value_or(Result<>{});
}

Result<Arguments> readArguments(std::span<const std::string_view> arguments, const Syntax& syntax) {
    Result<Arguments> read = readWords(arguments, syntax);
    // The words read stay in the result even when the check fails, so callers must test it before
    // using them.
    if (read.ok()) read.why = checkArguments(syntax, read.value).why;
    return read;
}

}  // namespace cli
