// The shell completions the build made, asked in real bash and fish (and read by zsh) for every
// command, option and value of the command table.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/Table.h"
#include "terminal/Process.h"

namespace {

// Sorting makes a comparison independent of the order a shell lists its offers in. A line without
// a tab is kept whole, since find then gives npos. Empty text gives no lines, but a lone newline
// gives one empty string, which is what bash's printf leaves when COMPREPLY is empty.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find('\t')));  // fish's description after a tab
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Single quotes keep the shell from expanding anything in the word. A quote inside closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty word becomes
// '', so it still counts as a word of its own.
std::string shQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What `shell` offers after the words of `line` ("glyphary list --"; the last word is the one
// completed, "" for a new one).
std::vector<std::string> offered(const std::string& shell, const std::vector<std::string>& line) {
    std::string script;
    if (shell == "bash") {
        // The completion function is called directly, with the two variables bash would set for
        // it. COMP_CWORD counts from 0, so {"glyphary", "help", ""} gives 2, the empty word.
        // `line` must hold at least one word, or size() - 1 would wrap.
        script = "source " GLYPHARY_COMPLETIONS "/bash/glyphary; COMP_WORDS=(";
        for (const std::string& word : line)
            script += shQuoted(word) + " ";
        script += "); COMP_CWORD=" + std::to_string(line.size() - 1) +
                  "; _glyphary; printf '%s\\n' \"${COMPREPLY[@]}\"";
        return linesOf(terminal::runProcess({"bash", "--norc", "-c", script}).out);
    }
    // fish takes the typed line as one string. A last word of "" leaves a trailing space
    // ("glyphary help "), which is how fish knows that a new word begins. The words are joined
    // unquoted, so none of them may hold a space.
    std::string typed;
    for (const std::string& word : line)
        typed += (typed.empty() ? "" : " ") + word;
    script = "source " GLYPHARY_COMPLETIONS "/fish/glyphary.fish; complete -C " + shQuoted(typed);
    return linesOf(terminal::runProcess({"fish", "--no-config", "-c", script}).out);
}

std::vector<std::string> sorted(std::vector<std::string> words) {
    std::sort(words.begin(), words.end());
    return words;
}

bool have(const std::string& shell) {
    return terminal::runProcess({shell, "-c", "exit 0"}).status == 0;
}

class Completion : public testing::TestWithParam<std::string> {};

TEST_P(Completion, EveryCommandOptionAndValueOfTheTable) {
    const std::string shell = GetParam();
    if (!have(shell)) GTEST_SKIP() << shell << " is not here";
    std::vector<std::string> words;
    for (const cli::CommandSpec& command : cli::commands())
        words.emplace_back(command.word);
    // Equality, not containment: a stray offer such as a file name fails here just as a missing
    // command does.
    EXPECT_EQ(offered(shell, {"glyphary", ""}), sorted(words));
    std::vector<std::string> helped = words;
    for (const cli::HelpTopic& topic : cli::helpTopics())
        helped.emplace_back(topic.word);
    EXPECT_EQ(offered(shell, {"glyphary", "help", ""}), sorted(helped));
    EXPECT_EQ(offered(shell, {"glyphary", "remove-"}), std::vector<std::string>{"remove-all"});

    // Written out by hand so that a launcher option added to or dropped from the table shows up
    // here. The shells are then asked for what the table holds, and may offer more after "--" than
    // these.
    std::vector<std::string> launcher = {"--drive",  "--host-drive", "--keys",
                                         "--screen", "--help",       "--version"};
    std::vector<std::string> launcherOptions;
    for (const cli::OptionSpec& option : cli::launcher().syntax.options)
        launcherOptions.emplace_back(option.name);
    EXPECT_EQ(sorted(launcherOptions), sorted(launcher));
    const std::vector<std::string> atLauncher = offered(shell, {"glyphary", "--"});
    for (const std::string& option : launcherOptions)
        EXPECT_NE(std::find(atLauncher.begin(), atLauncher.end(), option), atLauncher.end())
            << option;

    for (const cli::CommandSpec& command : cli::commands()) {
        const std::string word(command.word);
        SCOPED_TRACE(word);
        const std::vector<std::string> options = offered(shell, {"glyphary", word, "--"});
        for (std::span<const cli::OptionSpec> rows :
             {command.syntax.options, command.syntax.common})
            for (const cli::OptionSpec& option : rows) {
                const std::string name(option.name);
                EXPECT_NE(std::find(options.begin(), options.end(), name), options.end()) << name;
                // takesValue() is tested first because option.value is read straight after it.
                // Values that are not a fixed list of words are not compared.
                if (!option.takesValue() || option.value->complete != cli::Complete::Words)
                    continue;
                std::vector<std::string> values(option.value->words.begin(),
                                                option.value->words.end());
                // "x.fnt" fills the operand's place, so the empty word after the option's name can
                // only be its value.
                EXPECT_EQ(offered(shell, {"glyphary", word, "x.fnt", name, ""}), sorted(values))
                    << name;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Shells, Completion, testing::Values("bash", "fish"));

// zsh is not asked for offers: -n parses the file without running it, and its text is then
// searched. The newline, indent and parentheses around a command keep "remove" from matching
// inside "remove-all". An option is searched with its opening quote but no closing one, so a
// longer name with the same start would match too.
TEST(Completion, ZshReadsItsCompletionAndItNamesEveryCommandAndOption) {
    if (!have("zsh")) GTEST_SKIP() << "zsh is not here";
    const std::string file = GLYPHARY_COMPLETIONS "/zsh/_glyphary";
    EXPECT_EQ(terminal::runProcess({"zsh", "-n", file}).status, 0);
    const terminal::ProcessResult read = terminal::runProcess({"cat", file});
    for (const cli::CommandSpec& command : cli::commands()) {
        EXPECT_NE(read.out.find("\n      (" + std::string(command.word) + ")\n"), std::string::npos)
            << command.word;
        for (const cli::OptionSpec& option : command.syntax.options)
            EXPECT_NE(read.out.find("'" + std::string(option.name)), std::string::npos)
                << option.name;
    }
}

}  // namespace
