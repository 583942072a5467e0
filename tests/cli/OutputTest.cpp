// What the commands print, as it reaches its reader: a write that fails is a failure told as
// such, a reader that goes away ends the run without a word, standard input serves as a library
// or a source, and a path from outside never reaches a terminal with its control bytes.
#include <gtest/gtest.h>

#include "CliRun.h"
#include "cli/Json.h"
#include "library/LibraryBuilder.h"

namespace {

using clitest::Cli;
using support::LibraryBuilder;

// Runs glyphary in `cli`'s folder through sh, `redirect` after it ("> /dev/full").
terminal::ProcessResult runShell(const Cli& cli, const std::vector<std::string>& arguments,
                                 const std::string& redirect, const std::string& before = "") {
    std::vector<std::string> command = {
        "sh", "-c", before + "TMPDIR=\"$0\" exec " GLYPHARY_BINARY " \"$@\" " + redirect,
        cli.tmp.path().string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return terminal::runProcess(command, cli.folder.path());
}

TEST(Output, AWriteThatFailsIsAFailureToldOnStandardError) {
    Cli cli;
    cli.folder.write("lib.fnt", support::threeFontSample().bytes());
    // What extract and salvage made goes before each run.
    const std::string fresh = "rm -rf out new.fnt; mkdir out; ";
    const std::vector<std::vector<std::string>> printing = {
        {"list", "lib.fnt"},
        {"list", "--json", "lib.fnt"},
        {"check", "lib.fnt"},
        {"extract", "lib.fnt", "--into", "out"},
        {"salvage", "lib.fnt", "new.fnt"},
        {"help"},
        {"help", "add"},
        {"remove", "--help"},
        {"--help"},
        {"--version"},
    };
    for (const std::vector<std::string>& arguments : printing) {
        SCOPED_TRACE(arguments[0] + " " + (arguments.size() > 1 ? arguments[1] : ""));
        const terminal::ProcessResult full = runShell(cli, arguments, "> /dev/full", fresh);
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err, "glyphary: write error: No space left on device\n");
        const terminal::ProcessResult closed = runShell(cli, arguments, ">&-", fresh);
        EXPECT_EQ(closed.status, 1);
        EXPECT_EQ(closed.err, "glyphary: write error: Bad file descriptor\n");
    }
    // A command that prints nothing does not mind a closed standard output.
    EXPECT_EQ(runShell(cli, {"create", "new2.fnt", "--monospaced"}, ">&-").status, 0);
    EXPECT_FALSE(cli.leftovers());
}

TEST(Output, AReaderThatGoesAwayEndsTheRunQuietly) {
    Cli cli;
    LibraryBuilder b;
    for (int f = 1; f <= 7; ++f)
        b.font("Font " + std::to_string(f));
    for (uint16_t f = 1; f <= 7; ++f)
        for (uint8_t p = 0; p < 14; ++p)
            b.block(f, p, 0, 1);
    cli.folder.write("lib.fnt", b.bytes());
    // Far more than a pipe holds, so that writing goes on after the reader has gone.
    std::vector<std::string> arguments = {"list"};
    for (int i = 0; i < 100; ++i)
        arguments.push_back("lib.fnt");
    for (const std::string sigpipe : {"", "trap '' PIPE; "}) {
        SCOPED_TRACE(sigpipe);
        // glyphary's own status, then what it said: killed by SIGPIPE, or 1 where SIGPIPE is
        // ignored, and nothing on standard error.
        std::vector<std::string> command = {"bash", "-c",
                                            sigpipe + "TMPDIR=\"$0\" " GLYPHARY_BINARY
                                                      " \"$@\" 2>err | head -c 10 >/dev/null; "
                                                      "echo ${PIPESTATUS[0]}; cat err",
                                            cli.tmp.path().string()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const terminal::ProcessResult piped = terminal::runProcess(command, cli.folder.path());
        EXPECT_EQ(piped.out, sigpipe.empty() ? "141\n" : "1\n");
    }
    EXPECT_FALSE(cli.leftovers());
}

TEST(Output, StandardInputIsALibraryOrASource) {
    Cli cli;
    const LibraryBuilder b = support::threeFontSample();
    cli.folder.write("lib.fnt", b.bytes());
    cli.folder.write("src.fnt", "FONTDATA");
    const std::string listed = cli.run({"list", "lib.fnt"}).out;
    ASSERT_EQ(listed.rfind("lib.fnt: ", 0), 0u);
    // From a pipe and from a file alike.
    for (const std::string feed : {"cat lib.fnt | ", "exec < lib.fnt; "}) {
        SCOPED_TRACE(feed);
        const terminal::ProcessResult list = runShell(cli, {"list", "-"}, "", feed);
        EXPECT_EQ(list.status, 0) << list.err;
        EXPECT_EQ(list.out, "-" + listed.substr(7));
        EXPECT_EQ(runShell(cli, {"check", "-", "lib.fnt", "-"}, "", feed).out,
                  "-: sound\nlib.fnt: sound\n-: sound\n");
    }
    ASSERT_EQ(cli.run({"create", "new.fnt", "--proportional"}).status, 0);
    const terminal::ProcessResult added = runShell(
        cli, {"add", "new.fnt", "-", "--name", "Piped", "--size", "12", "--proportional", "yes"},
        "", "cat src.fnt | ");
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_NE(cli.run({"list", "new.fnt"}).out.find("normal: 8 bytes"), std::string::npos);
    // A file named - is ./-; as a library to be written, - is refused.
    cli.folder.write("-", b.bytes());
    EXPECT_EQ(cli.run({"check", "./-"}).out, "./-: sound\n");
    EXPECT_EQ(cli.run({"remove-all", "-"}).status, 2);
    EXPECT_EQ(cli.folder.read("-"), b.bytes());
    EXPECT_FALSE(cli.leftovers());
}

}  // namespace

// No control byte of a path reaches the terminal: ESC and BEL are written as names write them.
TEST(Output, APathIsPrintedWithItsControlBytesEscaped) {
    Cli cli;
    const std::string lib = "bad\x1b[31m.fnt", shownLib = "bad\\x1b[31m.fnt";
    cli.folder.write(lib, support::threeFontSample().bytes());
    cli.folder.makeFolder("out\x1b");
    auto noControlByte = [](const terminal::ProcessResult& r) {
        for (const std::string& text : {r.out, r.err})
            for (char c : text)
                if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == '\x7f')
                    return false;
        return true;
    };
    struct Case {
        std::vector<std::string> arguments;
        std::string out;  // a line the output starts with
        std::string err;  // standard error, whole
    };
    const std::vector<Case> cases = {
        {{"list", lib}, shownLib + ": proportional (\"MLC\"), 3 fonts\n", ""},
        {{"check", lib, "gone\a.fnt"},
         shownLib + ": sound\n",
         "glyphary: gone\\x07.fnt: No such file or directory\n"},
        {{"list", "--json", lib}, "[", ""},
        {{"extract", lib, "--into", "out\x1b", "--font", "Roman", "--size", "8", "--style", "bold"},
         "out\\x1b/Roman-8-bold.fnt\n",
         ""},
        {{"extract", lib, "--into", "out\x1b", "--font", "Roman", "--size", "8", "--style", "bold"},
         "",
         "glyphary: out\\x1b/Roman-8-bold.fnt: File exists\n"},
        {{"salvage", lib, "new\a.fnt"}, "kept ", ""},
        {{"add", lib, "src\x1b.fnt", "--name", "N", "--size", "8", "--proportional", "yes"},
         "",
         "glyphary: src\\x1b.fnt: *** Error: Font File Not Found ***\n"},
        {{"--keys", "k\x1b"}, "", "glyphary: cannot read k\\x1b\n"},
        {{"lis\x1b"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + (c.arguments.size() > 1 ? c.arguments[1] : ""));
        const terminal::ProcessResult r = cli.run(c.arguments);
        EXPECT_TRUE(noControlByte(r)) << r.out << r.err;
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        if (!c.err.empty()) {
            EXPECT_EQ(r.err, c.err);
        }
    }
    // UTF-8 stays; a C1 control (CSI as U+009B), a byte of no character and a backslash do not.
    const terminal::ProcessResult utf8 = cli.run({"check", "caf\xc3\xa9 \xe2\x82\xac.fnt",
                                                  "a\xc2\x9b"
                                                  "1m\xff\xc3.fnt",
                                                  "b\\x.fnt"});
    EXPECT_EQ(utf8.err,
              "glyphary: caf\xc3\xa9 \xe2\x82\xac.fnt: No such file or directory\n"
              "glyphary: a\\xc2\\x9b1m\\xff\\xc3.fnt: No such file or directory\n"
              "glyphary: b\\\\x.fnt: No such file or directory\n");
    EXPECT_NE(cli.run({"salvage", lib, "new2\a.fnt"}).out.find("\nnew2\\x07.fnt: "),
              std::string::npos);
    EXPECT_EQ(cli::Json::parse(cli.run({"list", "--json", lib}).out).at(0).at("path"), lib);
    // TMPDIR too, where a rewrite's private folder cannot be made.
    const terminal::ProcessResult noTmp = terminal::runProcess(
        {"env", "TMPDIR=/nonexistent\x1b", GLYPHARY_BINARY, "remove-all", lib}, cli.folder.path());
    EXPECT_EQ(noTmp.err.rfind("glyphary: cannot make a private folder in /nonexistent\\x1b: ", 0),
              0u)
        << noTmp.err;
}

// Progress on a terminal: shown once the work has run past half a second (here the library on
// standard input comes 0.7 s late), erased at the end, and never without a terminal, with
// --quiet, in a short run, or where the output itself goes to the terminal as it is made.
TEST(Output, ProgressOnlyOnATerminalOnceTheWorkRunsLong) {
    if (terminal::runProcess({"script", "-V"}).status != 0) GTEST_SKIP() << "script is not here";
    Cli cli;
    cli.folder.write("a.fnt", support::threeFontSample().bytes());
    // What the terminal showed while the run's standard error was the terminal.
    auto onTerminal = [&](const std::string& run) {
        const std::string command = "export TMPDIR='" + cli.tmp.path().string() + "'; " + run;
        return terminal::runProcess({"script", "-qec", command, "/dev/null"}, cli.folder.path());
    };
    const std::string slow = "(sleep 0.7; cat a.fnt) | ";
    const std::string check = GLYPHARY_BINARY " check a.fnt - a.fnt a.fnt";
    const terminal::ProcessResult shown = onTerminal(slow + check + " > out");
    EXPECT_EQ(shown.status, 0);
    const std::string line = "check 3/4: a.fnt";
    EXPECT_EQ(shown.out, "\r" + line + "\r\r" + std::string(line.size(), ' ') + "\r");
    const std::vector<uint8_t> out = cli.folder.read("out");
    EXPECT_EQ(std::string(out.begin(), out.end()),
              "a.fnt: sound\n-: sound\na.fnt: sound\na.fnt: sound\n");
    for (const std::string& quiet :
         {slow + check + " --quiet > out", slow + check + " > out 2> err", check + " > out"}) {
        SCOPED_TRACE(quiet);
        EXPECT_EQ(onTerminal(quiet).out, "");
    }
    EXPECT_EQ(cli.folder.read("err").size(), 0u);
    // list --json prints at its end, so it shows progress; list's text goes out as it is made.
    EXPECT_NE(onTerminal(slow + GLYPHARY_BINARY " list --json a.fnt - a.fnt a.fnt > out")
                  .out.find("\rlist 3/4: a.fnt\r"),
              std::string::npos);
    const std::string listed = onTerminal(slow + GLYPHARY_BINARY " list a.fnt - a.fnt a.fnt").out;
    EXPECT_EQ(listed.find("list 3/4"), std::string::npos) << listed;
    EXPECT_FALSE(cli.leftovers());
}
