// The command line's usage: every usage error with its status, help, and the launcher left to
// start the screen when no command word comes first.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "CliRun.h"
#include "cli/Table.h"
#include "library/LibraryBuilder.h"

namespace {

using clitest::Cli;

// Runs the command line through a Cli, which returns the exit status, standard output and standard
// error, and compares these and the files in cli.folder with what is expected. Each test makes its
// own Cli and first writes the files its commands are to find. Wrong command lines and repeated
// options are listed by hand in tables of cases, while the help tests walk cli::commands() and
// cli::launcher(), so a command or option added there is tested without a change here. A fault
// after a command word is followed by that command's usage, a fault of the launcher by the whole
// overview.
TEST(Usage, EveryUsageErrorSaysWhatAndShowsTheUsage) {
    struct Case {
        std::vector<std::string> arguments;
        std::string fault;
    };
    // One text for extract, add and remove, so the three must list the same sizes. The cases try
    // 7, below the smallest, and 11 and 13, which fall in the gaps around 12.
    const std::string sizes = "8, 9, 10, 12, 14, 16, 18, 24, 30, 36, 48, 60, 72, 96";
    // The first argument must be the command word, because the expected usage line is built from
    // it. The name in the --name case has 21 characters, one over the limit. Of two options that
    // exclude each other, the one given later is named first: --batch then --name blames --name,
    // --size then --batch blames --batch. The last case expects the escape byte back as the four
    // visible characters \x1b.
    const std::vector<Case> cases = {
        {{"list"}, "no LIBRARY given"},
        {{"list", "--bogus", "a.fnt"}, "unknown option --bogus"},
        {{"list", "--json=yes", "a.fnt"}, "--json takes no value"},
        {{"list", "-j", "a.fnt"}, "unknown option -j"},
        {{"check"}, "no LIBRARY given"},
        {{"check", "--help=me"}, "--help takes no value"},
        {{"extract", "a.fnt", "b.fnt"}, "only one LIBRARY is taken"},
        {{"extract", "a.fnt", "--size", "11"}, "--size takes one of " + sizes},
        {{"extract", "a.fnt", "--style", "bold+bold"},
         "--style takes normal or bold, italic and underline joined by +"},
        {{"extract", "a.fnt", "--style", "Bold"},
         "--style takes normal or bold, italic and underline joined by +"},
        {{"extract", "a.fnt", "--font"}, "--font needs a value"},
        {{"add", "a.fnt"}, "LIBRARY and SOURCE are needed"},
        {{"add", "a.fnt", "s.fnt", "--name", "Twenty-one characters"},
         "--name takes at most 20 characters"},
        {{"add", "a.fnt", "s.fnt", "--name", "N", "--size", "7"}, "--size takes one of " + sizes},
        {{"add", "a.fnt", "s.fnt", "--proportional", "maybe"}, "--proportional takes yes or no"},
        {{"add", "a.fnt", "s.fnt", "--print", "1"}, "--print takes yes or no"},
        {{"add", "a.fnt", "s.fnt", "--style", "normal+bold"},
         "--style takes normal or bold, italic and underline joined by +"},
        {{"remove", "a.fnt", "--size", "12"}, "--font is needed"},
        {{"remove", "a.fnt", "--font", "X", "--style", "bold"}, "--style needs --size"},
        {{"remove", "a.fnt"}, "--font is needed"},
        {{"remove", "a.fnt", "--font", "X", "--size", "12", "--style", "every"},
         "--style takes normal or bold, italic and underline joined by +, or all"},
        {{"remove-all", "-"}, "LIBRARY cannot be standard input (a file named - is ./-)"},
        {{"remove", "a.fnt", "--font", "X", "--size", "13"}, "--size takes one of " + sizes},
        {{"remove-all"}, "no LIBRARY given"},
        {{"remove-all", "a.fnt", "b.fnt"}, "only one LIBRARY is taken"},
        {{"create", "a.fnt"}, "one of --proportional and --monospaced is needed"},
        {{"create", "a.fnt", "--proportional", "--monospaced"},
         "one of --proportional and --monospaced is needed"},
        {{"salvage", "a.fnt"}, "DAMAGED and NEW are needed"},
        {{"add", "a.fnt", "--batch", "m.tsv", "--name", "N"},
         "--name cannot be given with --batch"},
        {{"add", "a.fnt", "--size", "8", "--batch", "m.tsv"},
         "--batch cannot be given with --size"},
        {{"help", "add", "list"}, "only one COMMAND is taken"},
        {{"help", "quit"}, "'quit' is not a command"},
        {{"help", "lsit"}, "'lsit' is not a command\ndid you mean 'list'?"},
        {{"check", "--\x1b[31m"}, "unknown option --\\x1b[31m"},
    };
    // Only a.fnt and s.fnt exist. The cases also name b.fnt and m.tsv, which are never written, so
    // the usage error has to be told before a missing file is.
    Cli cli;
    cli.folder.write("a.fnt", support::LibraryBuilder().bytes());
    cli.folder.write("s.fnt", "font");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.fault);
        const terminal::ProcessResult r = cli.run(c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // rfind with position 0 can match only at the very start, so a result of 0 means the text
        // begins with this prefix. For "list" alone that is "glyphary: no LIBRARY given", then
        // "usage: glyphary list" on the next line; the rest of the usage is left open.
        EXPECT_EQ(r.err.rfind("glyphary: " + c.fault + "\nusage: glyphary " + c.arguments[0], 0),
                  0u)
            << r.err;
    }
    // Nothing was made or changed.
    EXPECT_EQ(cli.folder.list(), (std::vector<std::string>{"a.fnt", "s.fnt"}));
    // The list of names alone would not show a library rewritten in place, so its bytes are
    // compared too.
    EXPECT_EQ(cli.folder.read("a.fnt"), support::LibraryBuilder().bytes());
    EXPECT_FALSE(cli.leftovers());
}

// Every command of the table and every option of each in the overview, the help and the usage
// they show; --help, -h and "help COMMAND" alike.
TEST(Usage, HelpForEveryCommandAndOption) {
    // The folder stays empty throughout: help must need no library, and the last check shows that
    // it made no file.
    Cli cli;
    const terminal::ProcessResult overview = cli.run({"help"});
    EXPECT_EQ(overview.status, 0);
    EXPECT_EQ(cli.run({"--help"}).out, overview.out);
    EXPECT_EQ(cli.run({"-h"}).out, overview.out);
    for (const cli::OptionSpec& option : cli::launcher().syntax.options)
        EXPECT_NE(overview.out.find("  " + std::string(option.name)), std::string::npos)
            << option.name;
    for (const cli::CommandSpec& command : cli::commands()) {
        const std::string word(command.word);
        SCOPED_TRACE(word);
        // The line break, the indent and the space after the word pin a whole entry; without that
        // space "remove" would be satisfied by the line for "remove-all".
        EXPECT_NE(overview.out.find("\n  " + word + " "), std::string::npos);
        const terminal::ProcessResult help = cli.run({"help", word});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("usage: glyphary " + word + " ", 0), 0u);
        // The usage is everything up to the first blank line; the descriptions of the options come
        // after it.
        const std::string usage = help.out.substr(0, help.out.find("\n\n"));
        for (std::span<const cli::OptionSpec> options :
             {command.syntax.options, command.syntax.common}) {
            for (const cli::OptionSpec& option : options) {
                const std::string name(option.name);
                EXPECT_NE(help.out.find("\n  " + name + " "), std::string::npos) << name;
                // The loop runs over the command's own options and then the common ones, and the
                // data pointer tells which. Both must be described in the help, but just the
                // command's own must also stand in the usage.
                if (options.data() == command.syntax.options.data()) {
                    EXPECT_NE(usage.find(name), std::string::npos) << name;
                }
            }
        }
        for (const cli::OperandSpec& operand : command.syntax.operands)
            EXPECT_NE(usage.find(operand.name), std::string::npos) << operand.name;
        // --help wins over the rest of what is given, as long as that can be read.
        for (const std::string asked : {"--help", "-h"}) {
            // missing.fnt does not exist, so status 0 shows that the operand was not opened.
            const terminal::ProcessResult r = cli.run({word, asked, "missing.fnt"});
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, help.out);
        }
    }
    // An option that cannot be read is still an error, even after --help.
    EXPECT_EQ(cli.run({"list", "--help", "--nonsense"}).status, 2);
    EXPECT_TRUE(cli.folder.list().empty());
}

// Every line of the help fits an 80-column terminal with its last column free, and the exit
// statuses are told in the order of their numbers, 128+n last.
TEST(Usage, TheHelpFitsTheTerminalAndTellsTheExitStatusesInOrder) {
    Cli cli;
    // The overview and the help on keys belong to no entry of the command table, so they are added
    // by hand.
    std::vector<std::vector<std::string>> asked = {{"help"}, {"help", "keys"}};
    for (const cli::CommandSpec& command : cli::commands())
        asked.push_back({"help", std::string(command.word)});
    for (const std::vector<std::string>& arguments : asked) {
        SCOPED_TRACE(arguments.back());
        const terminal::ProcessResult r = cli.run(arguments);
        // ASSERT ends the whole test here, as the text of a failed help is not worth parsing.
        ASSERT_EQ(r.status, 0);
        std::istringstream lines(r.out);
        std::vector<int> statuses;
        bool exits = false;
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 79u) << line;
            if (line == "Exit status:") exits = true;
            // An entry is indented by exactly two spaces; deeper lines continue the one above and
            // are skipped. std::stoi would read "128+n" as 128, so it is given 1000, above any
            // real exit status: entries 0, 2 and 128+n become 0, 2, 1000.
            if (exits && line.starts_with("  ") && line[2] != ' ')
                statuses.push_back(line.starts_with("  128+n") ? 1000 : std::stoi(line.substr(2)));
        }
        // The help on keys has its width checked but is not expected to list exit statuses.
        if (arguments.back() == "keys") continue;
        EXPECT_GE(statuses.size(), 3u);
        EXPECT_TRUE(std::is_sorted(statuses.begin(), statuses.end()));
        EXPECT_EQ(statuses.back(), 1000);
    }
}

// Given twice, an option counts as given last, as for git and coreutils: in each command that
// takes options, in both of their forms, and in the launcher.
TEST(Usage, TheLastOfARepeatedOptionCounts) {
    const support::LibraryBuilder sample = support::threeFontSample();
    Cli cli;
    cli.folder.write("src.fnt", support::patternData(25, 3));
    cli.folder.makeFolder("out");
    cli.folder.write("keys", "Esc\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
        std::vector<uint8_t> library;  // what lib.fnt holds after, for the commands that write
    };
    // The earlier values are chosen to show if they win. Extract must settle on Roman, 12, normal
    // and out, add on Gothic, 10, italic and yes twice, remove on Swiss, 10 and bold. "gone" is
    // never made, neither as folder nor as key script, so using it could not give the expected
    // result. Extract and add mix "--size 9" with "--size=12" forms to show that both count as the
    // same option.
    const std::vector<Case> cases = {
        {{"extract", "lib.fnt", "--font", "Swiss", "--font", "Roman", "--size", "9", "--size=12",
          "--style", "bold", "--style=normal", "--into", "gone", "--into", "out"},
         "out/Roman-12-normal.fnt\n",
         sample.bytes()},
        {{"add",
          "lib.fnt",
          "src.fnt",
          "--name",
          "First",
          "--name=Gothic",
          "--size",
          "8",
          "--size",
          "10",
          "--style",
          "bold",
          "--style",
          "italic",
          "--print",
          "no",
          "--print",
          "yes",
          "--proportional",
          "no",
          "--proportional",
          "yes"},
         "",
         support::LibraryBuilder(sample)
             .font("Gothic")
             .block({4, 2, 2, 7, 0, support::patternData(25, 3)})
             .bytes()},
        {{"remove", "lib.fnt", "--font", "Script", "--font", "Swiss", "--size", "14", "--size",
          "10", "--style", "bold+italic", "--style", "bold"},
         "",
         sample.withoutBlock(8).bytes()},
        {{"--keys", "gone", "--keys", "keys"}, "", sample.bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        // Written afresh for each case, so that the font added by one does not reach the library
        // the next one expects.
        cli.folder.write("lib.fnt", sample.bytes());
        const terminal::ProcessResult r = cli.run(c.arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(cli.folder.read("lib.fnt"), c.library);
    }
    // One file alone shows that the overridden font, size and style were not extracted as well.
    EXPECT_EQ(cli.folder.list("out"), std::vector<std::string>{"Roman-12-normal.fnt"});
    EXPECT_FALSE(cli.leftovers());
}

TEST(Usage, WithoutACommandWordTheLauncherStartsTheScreen) {
    Cli cli;
    // A first argument that is no command word stays the launcher's.
    EXPECT_EQ(cli.run({"--version"}).out.rfind("glyphary ", 0), 0u);
    // A word that is no command is told, with the nearest command when one is close, and the
    // commands and the launcher's options are listed.
    const std::string overview = cli.run({"--help"}).out;
    struct Case {
        std::vector<std::string> arguments;
        std::string said;
    };
    // In the --drive case "C=." is taken as the option's value, which makes the next argument the
    // first word. The last case shows that --help does not excuse --screen without --keys.
    for (const Case& c : std::vector<Case>{
             {{"lists", "a.fnt"}, "'lists' is not a command\ndid you mean 'list'?\n"},
             {{"chekc"}, "'chekc' is not a command\ndid you mean 'check'?\n"},
             {{"lsits"}, "'lsits' is not a command\ndid you mean 'list'?\n"},  // two steps
             {{"remove_all"}, "'remove_all' is not a command\ndid you mean 'remove-all'?\n"},
             {{"frobnicate"}, "'frobnicate' is not a command\n"},
             {{"--drive", "C=.", "x\x1b"}, "'x\\x1b' is not a command\n"},
             {{"--bogus"}, "unknown option --bogus\n"},
             {{"-h", "list"}, "the command word 'list' comes first\n"},
             {{"--drive="}, "--drive needs a value\n"},
             {{"--screen", "s"}, "--screen needs --keys\n"},
             {{"--help", "--screen", "s"}, "--screen needs --keys\n"},
         }) {
        SCOPED_TRACE(c.said);
        const terminal::ProcessResult bad = cli.run(c.arguments);
        EXPECT_EQ(bad.status, 2);
        EXPECT_EQ(bad.out, "");
        // Here the whole text is compared, not just its start. c.said already ends its line, so
        // the added line break leaves one blank line before the overview.
        EXPECT_EQ(bad.err, "glyphary: " + c.said + "\n" + overview);
    }
    // With the launcher's options alone the screen starts, here on a key script.
    cli.folder.write("keys", "Esc\n");
    const terminal::ProcessResult screen = cli.run(
        {"--drive", "C=" + cli.folder.path().string(), "--keys", "keys", "--screen", "screen"});
    EXPECT_EQ(screen.status, 0) << screen.err;
    // The file named by --screen is the evidence that the screen ran, since status 0 alone would
    // not tell it from help.
    EXPECT_TRUE(cli.folder.exists("screen"));
    // "--" lets an operand start with "-".
    cli.folder.write("-odd.fnt", support::LibraryBuilder().bytes());
    // Without "--" the name would be read as an option, as -j is in the first test. The library
    // holds no fonts and still counts as sound.
    EXPECT_EQ(cli.run({"check", "--", "-odd.fnt"}).out, "-odd.fnt: sound\n");
}

}  // namespace
