/*
 * Turns command specs into plain text that the functions return and never print themselves. For
 * each form of a command, usageLines has usageLine join the operand and option elements, usageText
 * puts "usage: " before them, and helpText and overviewText build their pages on that. Tables of
 * two columns go through rows, and running text through wrapped, which share the limit of kWidth
 * columns. keysText lays out the key table in the same style, and nearestCommand searches the
 * command table by edit distance for notACommand.
 */
#include "cli/Help.h"

#include <algorithm>

#include "cli/ExitStatus.h"
#include "cli/Words.h"
#include "library/Keys.h"

namespace cli {

namespace {

constexpr size_t kWidth = 79;  // an 80-column terminal, the last column left free

// `text` wrapped to kWidth, each line after the first starting with `indent` blanks, the first
// assumed to start at column `column`.
std::string wrapped(std::string_view text, size_t column, size_t indent) {
    // The text is split at single blanks, so two blanks in a row give an empty word between them
    // and both survive inside a line. A line feed in the text is no break here: it would count as
    // one more character of its word.
    std::string out;
    size_t at = column;
    bool lineStart = true;
    while (!text.empty()) {
        const size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
        // A word may end at column 79 but not beyond: with `at` at 70, a word of 8 letters makes
        // 79 and stays, one of 9 makes 80 and moves down. The test of lineStart keeps a word wider
        // than a whole line from leaving an empty line before it; it is put down whole.
        if (!lineStart && at + 1 + word.size() > kWidth) {
            out += '\n';
            out.append(indent, ' ');
            at = indent;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++at;
        }
        out += word;
        at += word.size();
        lineStart = false;
    }
    return out;
}

std::string optionWords(const OptionSpec& option) {
    std::string words(option.name);
    if (option.takesValue()) words += " " + std::string(option.value->placeholder);
    return words;
}

// The usage's words for the options of `form`: groups as one, an option given only with
// another inside that one's brackets.
std::vector<std::string> optionElements(const Syntax& syntax, uint8_t form) {
    std::vector<std::string> elements;
    const std::span<const OptionSpec> all = syntax.options;
    for (size_t i = 0; i < all.size(); ++i) {
        const OptionSpec& option = all[i];
        // `form` is a single bit of the mask in `forms`. An option that names another in `needs`
        // gets no element of its own; the loop over `inner` below puts it behind the option it
        // needs.
        if ((option.forms & form) == 0 || !option.needs.empty()) continue;
        auto sameGroup = [&](const OptionSpec& o) {
            return option.group != 0 && o.group == option.group && (o.forms & form) != 0;
        };
        // Only the entries before `i` are searched, so the first member shown in this form speaks
        // for its group. Group 0 means no group: sameGroup is false for it, and such options each
        // stand alone.
        if (std::any_of(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(i), sameGroup))
            continue;  // told with the first of its group
        std::string words = optionWords(option);
        for (size_t k = i + 1; k < all.size(); ++k)
            if (sameGroup(all[k])) words += "|" + optionWords(all[k]);
        for (const OptionSpec& inner : syntax.options)
            if (inner.needs == option.name && (inner.forms & form) != 0)
                words += " [" + optionWords(inner) + "]";
        const bool optional = option.need == Need::Optional;
        // The first member's need and repeated flags hold for the whole element: optional options
        // --a and --b of one group give "[--a|--b]", and a repeated one has its dots outside the
        // brackets, "[--a]...".
        if (optional) words.insert(0, "[").append("]");
        if (option.repeated) words += "...";
        elements.push_back(words);
    }
    return elements;
}

std::string operandElement(const OperandSpec& operand) {
    switch (operand.count) {
        case Count::One:
            return std::string(operand.name);
        case Count::Optional:
            return "[" + std::string(operand.name) + "]";
        case Count::Many:
            return std::string(operand.name) + "...";
    }
    // Reached only by a value that has no case above; the element is then empty.
    return {};
}

// The elements after "glyphary WORD", wrapped so each line after the first starts at `indent`.
std::string usageLine(const CommandSpec& command, uint8_t form, size_t indent) {
    std::string lead = "glyphary";
    if (!command.word.empty()) lead += " " + std::string(command.word);
    std::string line = lead;
    // For the word "list" `indent` is 21, and "usage: glyphary list" fills 20 columns. The first
    // element follows one blank, at column 21, just where the continuation lines start.
    size_t at = indent - 1;  // the column `line` ends at, after "usage: "
    const size_t continuation = indent;
    // Appends an element whole, on this line or the next. Unlike wrapped, it does not break at the
    // blank inside "--option VALUE", so a name and its placeholder stay together.
    auto add = [&](const std::string& element) {
        if (at + 1 + element.size() > kWidth) {
            line += "\n" + std::string(continuation, ' ');
            at = continuation;
        } else {
            line += ' ';
            ++at;
        }
        line += element;
        at += element.size();
    };
    for (const OperandSpec& operand : command.syntax.operands)
        if ((operand.forms & form) != 0) add(operandElement(operand));
    for (const std::string& element : optionElements(command.syntax, form))
        add(element);
    return line;
}

constexpr std::string_view kUsageLead = "usage: ";

// kSignalled marks a whole range of statuses, one for each signal, so it is told as a formula and
// not as its own number.
std::string exitWords(int status) {
    return status == kSignalled ? "128+n" : std::to_string(status);
}

// Rows of two columns: `left` padded to the widest left (at most 22), then the right wrapped.
std::string rows(const std::vector<std::pair<std::string, std::string_view>>& table) {
    // Left texts of more than 22 characters don't widen the column. With lefts of 5, 10 and 30
    // characters the width is 10 and the right column starts at 14; the one of 30 has a line to
    // itself and its right text starts on the next, at 14 too.
    size_t width = 0;
    for (const auto& [left, right] : table)
        if (left.size() <= 22) width = std::max(width, left.size());
    std::string out;
    for (const auto& [left, right] : table) {
        const size_t column = 2 + width + 2;
        out += "  " + left;
        if (left.size() > width) {
            out += "\n" + std::string(column, ' ');
        } else {
            out += std::string(width - left.size() + 2, ' ');
        }
        out += wrapped(right, column, column) + "\n";
    }
    return out;
}

std::vector<std::pair<std::string, std::string_view>> optionRows(
    std::span<const OptionSpec> options) {
    // The right column holds views, not copies, so the option specs must outlive the table.
    std::vector<std::pair<std::string, std::string_view>> table;
    for (const OptionSpec& option : options)
        table.emplace_back(optionWords(option), option.help);
    return table;
}

// What the values of the options mean, each told once.
std::string meanings(const Syntax& syntax) {
    std::vector<const ValueSpec*> told;
    std::string out;
    for (std::span<const OptionSpec> options : {syntax.options, syntax.common})
        for (const OptionSpec& option : options) {
            // Options that share a value point to the same ValueSpec, so the address tells whether
            // it was told before. Two separate specs with equal texts would both be written.
            if (!option.takesValue() || option.value->meaning.empty() ||
                std::find(told.begin(), told.end(), option.value) != told.end())
                continue;
            told.push_back(option.value);
            out += wrapped(option.value->meaning, 0, 0) + "\n";
        }
    return out;
}

std::string exitRows(const CommandSpec& command) {
    std::vector<ExitRow> all(command.exits.begin(), command.exits.end());
    // The launcher, which has no word, shows only the rows of its own spec. A command gets the
    // signal row added, and the usage row too unless its spec words that status itself.
    if (!command.word.empty()) {
        if (std::none_of(all.begin(), all.end(),
                         [](const ExitRow& row) { return row.status == kUsage; }))
            all.push_back({kUsage, "a usage error"});
        all.push_back({kSignalled, "signal n ended it (SIGHUP, SIGINT, SIGTERM)"});
    }
    // In the order of their numbers, 128+n last.
    std::stable_sort(all.begin(), all.end(), [](const ExitRow& a, const ExitRow& b) {
        // For the comparison 1000 stands in for kSignalled, above the 255 that a process can exit
        // with. Rows of equal status keep the order of the spec.
        return (a.status == kSignalled ? 1000 : a.status) <
               (b.status == kSignalled ? 1000 : b.status);
    });
    std::vector<std::pair<std::string, std::string_view>> table;
    table.reserve(all.size());
    for (const ExitRow& row : all)
        table.emplace_back(exitWords(row.status), row.meaning);
    return "Exit status:\n" + rows(table);
}

// Levenshtein's distance with a swap of two neighbours counting as one step, as git measures it.
size_t distance(std::string_view a, std::string_view b) {
    // d[i][j] is the distance from the first i letters of `a` to the first j of `b`; row 0 and
    // column 0 are pure insertions and deletions.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // The swap: for "lsit" and "list" at i = j = 3 the last two letters are crossed, so
            // d[1][1] + 1 = 1 replaces the 2 that two replacements cost. Both indices must be
            // above 1, or a[i - 2] and b[j - 2] would lie before the start.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

}  // namespace

std::vector<std::string> usageLines(const CommandSpec& command) {
    std::vector<std::string> lines;
    // Form 0 has the mask 1, form 1 the mask 2, and so on. The masks are uint8_t, so a spec can
    // have eight forms at most; the cast would turn a ninth into 0, which matches nothing.
    for (unsigned bit = 0; bit < command.syntax.forms; ++bit) {
        const size_t indent = kUsageLead.size() + std::string_view("glyphary").size() + 1 +
                              (command.word.empty() ? 0 : command.word.size() + 1);
        lines.push_back(usageLine(command, static_cast<uint8_t>(1u << bit), indent));
    }
    return lines;
}

std::string usageText(const CommandSpec& command) {
    std::string text;
    // Only the start of each form is indented here. Continuation lines inside `line` already carry
    // their full indent, in which usageLines counted the seven columns of "usage: ".
    for (const std::string& line : usageLines(command))
        text += (text.empty() ? std::string(kUsageLead) : std::string(kUsageLead.size(), ' ')) +
                line + "\n";
    return text;
}

std::string helpText(const CommandSpec& command) {
    std::string text = usageText(command) + "\n" + wrapped(command.description, 0, 0) + "\n";
    std::vector<std::pair<std::string, std::string_view>> options =
        optionRows(command.syntax.options);
    // The common options join the command's own in one table, so that rows gives both the same
    // column width.
    for (auto& row : optionRows(command.syntax.common))
        options.push_back(row);
    if (!options.empty()) text += "\nOptions:\n" + rows(options);
    if (const std::string told = meanings(command.syntax); !told.empty()) text += "\n" + told;
    return text + "\n" + exitRows(command);
}

std::string overviewText() {
    const CommandSpec& launch = launcher();
    std::string text = usageText(launch);
    // A usage line beyond the launcher's own forms, indented by the width of "usage: " to stand
    // under them.
    text += std::string(kUsageLead.size(), ' ') + "glyphary COMMAND [ARGUMENTS]\n\n";
    text += wrapped(launch.description, 0, 0) + "\n\n" + rows(optionRows(launch.syntax.options));
    text += "\nThe commands work on libraries named by their host paths, with no screen:\n\n";
    std::vector<std::pair<std::string, std::string_view>> table;
    for (const CommandSpec& command : commands())
        table.emplace_back(std::string(command.word), command.summary);
    text += rows(table);
    if (!helpTopics().empty()) {
        table.clear();
        for (const HelpTopic& topic : helpTopics())
            table.emplace_back(std::string(topic.word), topic.summary);
        text += "\n\"glyphary help TOPIC\" tells of:\n\n" + rows(table);
    }
    text += "\n" +
            wrapped(
                "\"glyphary help COMMAND\" or \"glyphary COMMAND --help\" tells more; "
                "glyphary(1) tells all.",
                0, 0) +
            "\n\n";
    return text + exitRows(launch);
}

std::string keysText() {
    // One column for the keys of every window, as wide as the widest that fits.
    constexpr size_t kMostKeys = 26;
    // The layout is that of rows, but the width is taken over all windows before anything is
    // written; calling rows for each window would give each its own column. Keys of more than 26
    // characters don't count and push their text to the next line.
    size_t width = 0;
    for (const library::WindowKeys& window : library::kKeyTable)
        for (const library::KeyUse& use : window.uses)
            if (use.keys.size() <= kMostKeys) width = std::max(width, use.keys.size());
    const size_t column = 2 + width + 2;
    std::string text = wrapped(library::kKeysIntroduction, 0, 0) + "\n";
    for (const library::WindowKeys& window : library::kKeyTable) {
        text += "\n" + std::string(window.window) + "\n";
        for (const library::KeyUse& use : window.uses) {
            text += "  " + std::string(use.keys);
            if (use.keys.size() > width)
                text += "\n" + std::string(column, ' ');
            else
                text += std::string(width - use.keys.size() + 2, ' ');
            text += wrapped(use.does, column, column) + "\n";
        }
    }
    return text;
}

std::optional<std::string_view> nearestCommand(std::string_view word) {
    std::optional<std::string_view> best;
    size_t bestDistance = 3;  // two steps at most
    for (const CommandSpec& command : commands()) {
        const size_t d = distance(word, command.word);
        // The second test refuses a match that would change as many letters as were typed: "xy" is
        // two steps from "ls", which is not below its length of 2. It also leaves an empty word
        // without a suggestion. On a tie the command earlier in the table stays.
        if (d < bestDistance && d < word.size()) {
            best = command.word;
            bestDistance = d;
        }
    }
    return best;
}

std::string notACommand(std::string_view word) {
    // The typed word may hold anything, so it goes through printable; the suggestion comes from
    // the command table and is used as it is.
    std::string text = "'" + printable(word) + "' is not a command";
    if (std::optional<std::string_view> near = nearestCommand(word))
        text += "\ndid you mean '" + std::string(*near) + "'?";
    return text;
}

}  // namespace cli
