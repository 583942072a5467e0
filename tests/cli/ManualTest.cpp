// The manual page held against the command table: every command, option and exit status of the
// table is in it, and mandoc finds nothing to say of it.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "cli/ExitStatus.h"
#include "cli/Table.h"
#include "terminal/Process.h"

namespace {

std::string page() {
    std::ifstream in(GLYPHARY_MANUAL);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The section's text, from its heading to the next one.
std::string section(const std::string& text, const std::string& name) {
    const size_t start = text.find("\n.SH " + name + "\n");
    if (start == std::string::npos) return {};
    const size_t end = text.find("\n.SH ", start + 1);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A word as the page writes it, each "-" as "\-".
std::string roff(std::string_view word) {
    std::string text;
    for (char c : word)
        text += c == '-' ? std::string("\\-") : std::string(1, c);
    return text;
}

// The entry of an indented list that starts ".TP\n.B WORD", to the next entry or paragraph.
std::string entry(const std::string& text, const std::string& word) {
    const std::string head = ".TP\n.B " + roff(word);
    size_t start = text.find(head + "\n");
    if (start == std::string::npos) start = text.find(head + " ");
    if (start == std::string::npos) return {};
    const size_t end = std::min(text.find("\n.TP\n", start + 1), text.find("\n.PP\n", start + 1));
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Whether `text` tells `status` as "N when", "N at" or "N for", N a number of its own.
bool tellsStatus(const std::string& text, int status) {
    const std::string number = std::to_string(status);
    for (size_t at = text.find(number); at != std::string::npos; at = text.find(number, at + 1)) {
        if (at > 0 && std::isalnum(static_cast<unsigned char>(text[at - 1]))) continue;
        const std::string after = text.substr(at + number.size(), 6);
        if (after.starts_with(" when") || after.starts_with(" at ") || after.starts_with(" for "))
            return true;
    }
    return false;
}

TEST(Manual, MandocFindsNothingToSay) {
    if (terminal::runProcess({"mandoc", "-V"}).status == -1 ||
        terminal::runProcess({"sh", "-c", "command -v mandoc"}).status != 0)
        GTEST_SKIP() << "mandoc is not here";
    const terminal::ProcessResult lint =
        terminal::runProcess({"mandoc", "-Tlint", GLYPHARY_MANUAL});
    EXPECT_EQ(lint.status, 0);
    EXPECT_EQ(lint.out + lint.err, "");
}

TEST(Manual, TellsEveryCommandOptionAndExitStatusOfTheTable) {
    const std::string text = page();
    ASSERT_FALSE(text.empty());
    for (const std::string name : {"SYNOPSIS", "DESCRIPTION", "COMMANDS", "KEYS", "EXIT STATUS",
                                   "FILES", "EXAMPLES", "SEE ALSO"})
        EXPECT_FALSE(section(text, name).empty()) << name;
    const std::string synopsis = section(text, "SYNOPSIS");
    const std::string described = section(text, "COMMANDS");
    const std::string exits = section(text, "EXIT STATUS");
    for (const cli::OptionSpec& option : cli::launcher().syntax.options)
        EXPECT_NE(synopsis.find(roff(option.name)), std::string::npos) << option.name;
    auto tellsEachStatus = [](const std::string& told, std::span<const cli::ExitRow> rows) {
        for (const cli::ExitRow& row : rows) {
            if (row.status == cli::kSignalled) continue;  // every command's, told once
            EXPECT_TRUE(tellsStatus(told, row.status)) << row.status << " in " << told;
        }
    };
    tellsEachStatus(entry(exits, "glyphary"), cli::launcher().exits);
    for (const cli::CommandSpec& command : cli::commands()) {
        SCOPED_TRACE(command.word);
        EXPECT_NE(synopsis.find(".B glyphary " + roff(command.word) + "\n"), std::string::npos);
        for (const cli::OptionSpec& option : command.syntax.options)
            EXPECT_NE(synopsis.find(roff(option.name)), std::string::npos) << option.name;
        EXPECT_FALSE(entry(described, std::string(command.word)).empty());
        const std::string told = entry(exits, std::string(command.word));
        EXPECT_FALSE(told.empty());
        tellsEachStatus(told, command.exits);
    }
}

}  // namespace
