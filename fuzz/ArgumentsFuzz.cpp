// Feeds arbitrary words to the argument reader, against each command's syntax and the
// launcher's. What it takes holds only options of the syntax, each value and operand one of the
// words given (no copy, nothing past them), the last of a repeated option as its value, and it
// reads back the same from the words written out of it; what it refuses is told without a
// control byte, as is a word that is no command.
//
// The input: one byte that chooses the syntax, then the words, each ended by a NUL.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CommandRun.h"
#include "cli/Arguments.h"
#include "cli/Cli.h"
#include "cli/Help.h"
#include "cli/Table.h"

namespace {

using fuzzing::check;

// No byte that drives a terminal: no C0 control but the line feed, no DEL, no C1 control in
// UTF-8.
bool tellable(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return false;
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) >= 0x80 &&
            static_cast<uint8_t>(text[i + 1]) < 0xA0)
            return false;
    }
    return true;
}

// Whether `part` lies within one of `words`.
bool within(std::string_view part, const std::vector<std::string>& words) {
    if (part.empty()) return true;
    for (const std::string& word : words)
        if (part.data() >= word.data() && part.data() + part.size() <= word.data() + word.size())
            return true;
    return false;
}

// The words that say what `read` holds, in the reader's own forms.
std::vector<std::string> writtenOut(const cli::Syntax& syntax, const cli::Arguments& read) {
    std::vector<std::string> words;
    if (read.help) words.emplace_back("--help");
    for (const auto& [name, value] : read.options) {
        const cli::OptionSpec* option = cli::findOption(syntax, name);
        words.push_back(std::string(name) + (option->takesValue() ? "=" + std::string(value) : ""));
    }
    words.emplace_back("--");
    words.insert(words.end(), read.operands.begin(), read.operands.end());
    return words;
}

bool same(const cli::Arguments& a, const cli::Arguments& b) {
    return a.help == b.help && a.operands == b.operands && a.options == b.options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const cli::CommandSpec> commands = cli::commands();
    const cli::CommandSpec& command =
        data[0] < commands.size() ? commands[data[0]] : cli::launcher();
    std::vector<std::string> words;
    std::string word;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (!word.empty()) words.push_back(word);
    const std::vector<std::string_view> views(words.begin(), words.end());

    // A first word that is no command is told as the launcher tells it.
    if (!words.empty() && !cli::isCommand(words[0]))
        check(tellable(cli::notACommand(words[0])), "a word that is no command is told safely");

    const cli::Result<cli::Arguments> given = cli::readArguments(views, command.syntax);
    if (!given.ok()) {
        check(!given.why->empty() && tellable(*given.why), "a refusal is told safely");
        return 0;
    }
    const cli::Arguments& read = given.value;
    for (const auto& [name, value] : read.options) {
        const cli::OptionSpec* option = cli::findOption(command.syntax, name);
        check(option != nullptr && option->name.data() == name.data(),
              "an option taken is one of the syntax, by its own name");
        check(option->takesValue() || value.empty(), "a flag has no value");
        check(within(value, words), "a value is part of a word given");
        check(read.value(name) == read.values(name).back(), "the last of an option counts");
    }
    for (std::string_view operand : read.operands)
        check(std::any_of(words.begin(), words.end(),
                          [&](const std::string& w) {
                              return w.data() == operand.data() && w.size() == operand.size();
                          }),
              "an operand is a whole word given");

    // Written out again in the reader's own forms, the words read back the same.
    const std::vector<std::string> again = writtenOut(command.syntax, read);
    const std::vector<std::string_view> againViews(again.begin(), again.end());
    const cli::Result<cli::Arguments> reread = cli::readArguments(againViews, command.syntax);
    check(reread.ok(), "the words written are taken");
    check(same(read, reread.value), "the words written read back the same");
    return 0;
}
