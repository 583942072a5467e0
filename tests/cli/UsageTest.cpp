// The command line's usage: every usage error with its status, help, and the launcher left to
// start the screen when no command word comes first.
#include <gtest/gtest.h>

#include "CliRun.h"
#include "library/LibraryBuilder.h"

namespace {

using clitest::Cli;

TEST(Usage, EveryUsageErrorSaysWhatAndShowsTheUsage) {
    struct Case {
        std::vector<std::string> arguments;
        std::string fault;
    };
    const std::string sizes = "8, 9, 10, 12, 14, 16, 18, 24, 30, 36, 48, 60, 72, 96";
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
        {{"remove", "a.fnt", "--size", "12"}, "--font and --size are needed"},
        {{"remove", "a.fnt", "--font", "X"}, "--font and --size are needed"},
        {{"remove", "a.fnt", "--font", "X", "--size", "13"}, "--size takes one of " + sizes},
        {{"remove-all"}, "no LIBRARY given"},
        {{"remove-all", "a.fnt", "b.fnt"}, "only one LIBRARY is taken"},
        {{"create", "a.fnt"}, "one of --proportional and --monospaced is needed"},
        {{"create", "a.fnt", "--proportional", "--monospaced"},
         "one of --proportional and --monospaced is needed"},
        {{"salvage", "a.fnt"}, "DAMAGED and NEW are needed"},
        {{"help", "add", "list"}, "help takes one COMMAND at most"},
        {{"help", "quit"}, "no command quit"},
    };
    Cli cli;
    cli.folder.write("a.fnt", support::LibraryBuilder().bytes());
    cli.folder.write("s.fnt", "font");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.fault);
        const terminal::ProcessResult r = cli.run(c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("glyphary: " + c.fault + "\nusage: glyphary " + c.arguments[0], 0),
                  0u)
            << r.err;
    }
    // Nothing was made or changed.
    EXPECT_EQ(cli.folder.list(), (std::vector<std::string>{"a.fnt", "s.fnt"}));
    EXPECT_EQ(cli.folder.read("a.fnt"), support::LibraryBuilder().bytes());
    EXPECT_FALSE(cli.leftovers());
}

TEST(Usage, HelpForEveryCommand) {
    Cli cli;
    const terminal::ProcessResult overview = cli.run({"help"});
    EXPECT_EQ(overview.status, 0);
    for (const std::string command :
         {"list", "check", "extract", "add", "remove", "remove-all", "create", "salvage", "help"}) {
        SCOPED_TRACE(command);
        EXPECT_NE(overview.out.find("  glyphary " + command + " "), std::string::npos);
        const terminal::ProcessResult help = cli.run({"help", command});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("usage: glyphary " + command + " ", 0), 0u);
        // --help wins over the rest of what is given, as long as that can be read.
        const terminal::ProcessResult asked = cli.run({command, "--help", "missing.fnt"});
        EXPECT_EQ(asked.status, 0);
        EXPECT_EQ(asked.out, help.out);
    }
    EXPECT_EQ(cli.run({"list", "--help", "--nonsense"}).status, 2);
    EXPECT_TRUE(cli.folder.list().empty());
}

TEST(Usage, WithoutACommandWordTheLauncherStartsTheScreen) {
    Cli cli;
    // A first argument that is no command word stays the launcher's.
    EXPECT_EQ(cli.run({"--version"}).out.rfind("glyphary ", 0), 0u);
    const terminal::ProcessResult bad = cli.run({"lists", "a.fnt"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("unknown option lists"), std::string::npos);
    // With the launcher's options alone the screen starts, here on a key script.
    cli.folder.write("keys", "Esc\n");
    const terminal::ProcessResult screen = cli.run(
        {"--drive", "C=" + cli.folder.path().string(), "--keys", "keys", "--screen", "screen"});
    EXPECT_EQ(screen.status, 0) << screen.err;
    EXPECT_TRUE(cli.folder.exists("screen"));
    // "--" lets an operand start with "-".
    cli.folder.write("-odd.fnt", support::LibraryBuilder().bytes());
    EXPECT_EQ(cli.run({"check", "--", "-odd.fnt"}).out, "-odd.fnt: sound\n");
}

}  // namespace
