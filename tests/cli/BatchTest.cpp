// add --batch against the single adds: the same library and the same sources, added by one
// manifest or by one add a line, must leave the same bytes; where a single add would refuse, the
// batch refuses with the same words, naming the manifest's line, and leaves the library as it
// was.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "cli/Cli.h"
#include "cli/Manifest.h"
#include "dos/Hook.h"
#include "library/LibraryBuilder.h"

namespace {

using cli::ManifestEntry;
using clitest::Cli;
using clitest::fonts;
using support::LibraryBuilder;

// A source file to create, with length bytes of pattern data; a length of 0 gives an empty file.
struct Source {
    std::string file;
    uint32_t length;
};

// The options of the single add that a line stands for.
std::vector<std::string> singleAdd(const ManifestEntry& e) {
    // The library is named relative to the folder the command runs in, so the same arguments suit
    // any test folder.
    std::vector<std::string> arguments = {"add", "lib.fnt", e.file, "--name", e.name};
    // A line without a size gives an add without --size, so the refusal of the single add can be
    // compared with that of the batch.
    if (e.sizeIndex)
        arguments.insert(arguments.end(),
                         {"--size", std::string(library::kSizeLabels[*e.sizeIndex])});
    // The index is a sum of 1 for bold, 2 for italic and 4 for underline, so 5 is bold+underline.
    // The order of these strings must keep to that.
    static const char* kStyles[] = {
        "normal",    "bold",           "italic",           "bold+italic",
        "underline", "bold+underline", "italic+underline", "bold+italic+underline"};
    arguments.insert(arguments.end(), {"--style", kStyles[e.styleIndex]});
    // A flag of 0 leaves the option out, 7 becomes yes and anything else no. The table of cases
    // therefore keeps to 0, 7 and 8; other flag bytes, which yes and no cannot express, are tested
    // through a manifest alone.
    if (e.printFlag != 0)
        arguments.insert(arguments.end(), {"--print", e.printFlag == 7 ? "yes" : "no"});
    if (e.proportional)
        arguments.insert(arguments.end(), {"--proportional", *e.proportional ? "yes" : "no"});
    return arguments;
}

// A negative size leaves sizeIndex unset, which stands for a line that gives no size. The other
// sizes are indexes into the size labels, not point sizes: 3 is 12 points.
ManifestEntry line(std::string file, std::string name, int size, uint8_t style = 0,
                   uint8_t print = 0, std::optional<bool> proportional = std::nullopt) {
    ManifestEntry e;
    e.file = std::move(file);
    e.name = std::move(name);
    if (size >= 0) e.sizeIndex = static_cast<uint8_t>(size);
    e.styleIndex = style;
    e.printFlag = print;
    e.proportional = proportional;
    return e;
}

// The seed depends on a source's place in the list, so two folders written from the same list hold
// the same bytes, while sources within one folder get different seeds.
void writeSources(const Cli& cli, const std::vector<Source>& sources) {
    uint32_t seed = 40;
    for (const Source& s : sources)
        cli.folder.write(s.file, support::patternData(s.length, ++seed));
}

// The table holds no expected results. Each case is run twice from equal folders, first as single
// adds and then as one batch, and what the single adds did decides what the batch must do. A new
// case needs just a library and its lines, whether it is to succeed or be refused.
TEST(AddBatch, EachManifestLeavesWhatTheSingleAddsLeave) {
    struct Case {
        std::string name;
        std::vector<uint8_t> library;
        std::vector<ManifestEntry> lines;
    };
    LibraryBuilder two;
    two.font("Roman").block(1, 3, 0, 120, 7).font("Swiss").block(2, 2, 1, 60).block(1, 4, 0, 30);
    // One byte short of a whole library, so that the library itself is refused rather than a line.
    std::vector<uint8_t> damaged = two.bytes();
    damaged.pop_back();
    const std::vector<Case> cases = {
        {"new fonts into an empty library",
         LibraryBuilder().bytes(),
         {line("a.fnt", "Roman", 3, 0, 7), line("b.fnt", "Swiss", 2, 1),
          line("c.fnt", "Gothic", 13, 7, 8)}},
        {"new sizes and styles of the library's fonts",
         two.bytes(),
         {line("a.fnt", "Swiss", 0, 0), line("b.fnt", "Roman", 13, 5, 8),
          line("c.fnt", "Swiss", 2, 3)}},
        {"new sizes of fonts added earlier in the batch",
         two.bytes(),
         {line("a.fnt", "Times", 3), line("b.fnt", "Gothic", 5), line("c.fnt", "Times", 4, 2),
          line("d.fnt", "Gothic", 0, 1, 7), line("e.fnt", "Roman", 6)}},
        {"a block replaced within the batch, another font's in between",
         two.bytes(),
         {line("a.fnt", "Times", 3), line("b.fnt", "Gothic", 5), line("c.fnt", "Times", 3, 0, 8),
          line("d.fnt", "Times", 3, 0, 7)}},
        {"a new font's only block replaced within the batch",
         LibraryBuilder().bytes(),
         {line("a.fnt", "Times", 3), line("b.fnt", "Gothic", 5), line("c.fnt", "Times", 3)}},
        {"blocks of the library replaced, the first and the last",
         two.bytes(),
         {line("a.fnt", "Roman", 3), line("b.fnt", "Roman", 4, 0, 8),
          line("c.fnt", "Roman", 3, 0, 7)}},
        {"the 7th font at the last line",
         fonts(5).bytes(),
         {line("a.fnt", "F6", 1), line("b.fnt", "F1", 2), line("c.fnt", "F7", 1)}},
        {"the 7-font limit crossed in the middle",
         fonts(5).bytes(),
         {line("a.fnt", "F6", 1), line("b.fnt", "F7", 1), line("c.fnt", "F1", 2),
          line("d.fnt", "F8", 1)}},
        {"a library of 7 fonts", fonts(7).bytes(), {line("a.fnt", "F1", 2)}},
        {"a proportional mismatch at the second line",
         two.bytes(),
         {line("a.fnt", "Times", 3, 0, 0, true), line("b.fnt", "Times", 4, 0, 0, false),
          line("c.fnt", "Times", 5)}},
        {"the library's own kind, monospaced",
         fonts(2, "A&C").bytes(),
         {line("a.fnt", "F1", 5), line("b.fnt", "Mono", 5, 0, 0, false)}},
        {"a file with no signature", {}, {line("a.fnt", "Times", 3)}},
        {"an answer left open", two.bytes(), {line("a.fnt", "Times", 3), line("b.fnt", "", 3)}},
        {"no size", two.bytes(), {line("a.fnt", "Times", 3), line("b.fnt", "Gothic", -1)}},
        {"a source that is not there",
         two.bytes(),
         {line("a.fnt", "Times", 3), line("missing.fnt", "Times", 4)}},
        {"a damaged library", damaged, {line("a.fnt", "Times", 3)}},
        {"names of any bytes",
         LibraryBuilder().bytes(),
         {line("a.fnt", "Gothic #2", 3), line("b.fnt", "tab\there \"q\" \\", 4),
          line("c.fnt", "Caf\xe9 \x82\x01", 5), line("d.fnt", "Gothic #2", 6)}},
        {"a block of 70,000 bytes", two.bytes(), {line("big.fnt", "Big", 12, 5, 7)}},
    };
    // missing.fnt is named by a case but is not created here, and c.fnt is empty, so a block
    // without data is covered too.
    const std::vector<Source> sources = {{"a.fnt", 300}, {"b.fnt", 41}, {"c.fnt", 0},
                                         {"d.fnt", 77},  {"e.fnt", 5},  {"big.fnt", 70000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One add a line, up to the first that is refused.
        Cli singles;
        singles.folder.write("lib.fnt", c.library);
        writeSources(singles, sources);
        size_t refused = 0;  // the line, from 1
        std::string refusal;
        // Stops at the first refusal, as the batch must. The library in this folder then still
        // holds the adds before it, so after a refusal it is no model for the batch's result.
        for (size_t i = 0; i < c.lines.size() && refused == 0; ++i) {
            const terminal::ProcessResult r = singles.run(singleAdd(c.lines[i]));
            if (r.status != 0) {
                // A status other than 1 would be a failure of another kind, whose words are not to
                // be compared.
                ASSERT_EQ(r.status, 1) << r.err;
                ASSERT_TRUE(r.err.starts_with("glyphary: ")) << r.err;
                refused = i + 1;
                // Drops the 10 characters of "glyphary: ", because the batch puts the manifest's
                // name and line between that and the reason.
                refusal = r.err.substr(10);
            }
        }

        // A second folder, so the batch starts from the untouched library and not from what the
        // single adds made of it.
        Cli batch;
        batch.folder.write("lib.fnt", c.library);
        writeSources(batch, sources);
        std::string manifest(cli::kManifestHeading);
        for (const ManifestEntry& e : c.lines)
            manifest += cli::manifestLine(e);
        batch.folder.write("fonts.tsv", manifest);
        const terminal::ProcessResult r = batch.run({"add", "lib.fnt", "--batch", "fonts.tsv"});
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(batch.leftovers());
        if (refused == 0) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(batch.folder.read("lib.fnt"), singles.folder.read("lib.fnt"));
            // Without this, a batch and single adds that both did nothing would pass as equal.
            EXPECT_NE(batch.folder.read("lib.fnt"), c.library);
        } else {
            EXPECT_EQ(r.status, 1);
            // A refusal of the library itself names no line.
            const std::string where = c.name == "a damaged library"
                                          ? ""
                                          : "fonts.tsv:" + std::to_string(refused + 1) + ": ";
            // The damaged library is recognised by its case name, so renaming that case means
            // changing the comparison above as well.
            EXPECT_EQ(r.err, "glyphary: " + where + refusal);
            // Lines before the refused one were good and would have been added singly, yet none of
            // them may reach the library.
            EXPECT_EQ(batch.folder.read("lib.fnt"), c.library);
        }
    }
}

TEST(AddBatch, AManifestOfNoLinesWritesNothing) {
    Cli cli;
    const std::vector<uint8_t> library = support::threeFontSample().bytes();
    cli.folder.write("lib.fnt", library);
    cli.folder.write("empty.tsv", "");
    cli.folder.write("comments.tsv", "# nothing yet\n\n");
    // The time is kept as well as the bytes, because writing the same bytes again would leave the
    // contents equal but not the time.
    const auto before = std::filesystem::last_write_time(cli.folder / "lib.fnt");
    // One manifest has no bytes at all, the other only a comment and a blank line; both hold no
    // entries and count as success.
    for (const std::string manifest : {"empty.tsv", "comments.tsv"}) {
        const terminal::ProcessResult r = cli.run({"add", "lib.fnt", "--batch", manifest});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(cli.folder.read("lib.fnt"), library);
    EXPECT_EQ(std::filesystem::last_write_time(cli.folder / "lib.fnt"), before);
    EXPECT_FALSE(cli.leftovers());
}

// What the manifest itself gets wrong, and a line it cannot take, is told with its line before
// anything is written.
TEST(AddBatch, WhatTheManifestGetsWrongIsToldAndNothingWritten) {
    struct Case {
        std::string name;
        std::string manifest;  // "" for none of that name
        std::string err;
    };
    const std::string good = "a.fnt\tTimes\t12\n";
    const std::vector<Case> cases = {
        {"a bad line", good + "# next\na.fnt\tTimes\t13\n",
         "glyphary: fonts.tsv:3: the size takes one of 8, 9, 10, 12, 14, 16, 18, 24, 30, 36, 48, "
         "60, 72, 96\n"},
        {"a line of too few fields", good + "a.fnt Times 12\n",
         "glyphary: fonts.tsv:2: a line holds FILE, NAME and SIZE, then perhaps STYLE, PRINT and "
         "PROPORTIONAL, separated by tabs\n"},
        {"no such manifest", "", "glyphary: fonts.tsv: No such file or directory\n"},
        {"the library as a source", good + "lib.fnt\tLib\t8\n",
         "glyphary: fonts.tsv:2: lib.fnt: is the library itself, which the batch changes\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cli cli;
        const std::vector<uint8_t> library = LibraryBuilder().bytes();
        cli.folder.write("lib.fnt", library);
        // The source of the good line exists, so the message can come only from the fault under
        // test.
        cli.folder.write("a.fnt", support::patternData(30, 1));
        // No file is made for an empty text, which is how the case of the absent manifest comes
        // about.
        if (!c.manifest.empty()) cli.folder.write("fonts.tsv", c.manifest);
        const terminal::ProcessResult r = cli.run({"add", "lib.fnt", "--batch", "fonts.tsv"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(cli.folder.read("lib.fnt"), library);
        EXPECT_FALSE(cli.leftovers());
    }
    // A folder given as the manifest is refused under the name it was given, without a line
    // number, as nothing was read from it.
    Cli cli;
    cli.folder.write("lib.fnt", LibraryBuilder().bytes());
    const terminal::ProcessResult r = cli.run({"add", "lib.fnt", "--batch", "."});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "glyphary: .: Is a directory\n");
}

TEST(AddBatch, TheManifestFromStandardInputAndAPrintFlagOfAnyByte) {
    Cli cli;
    cli.folder.write("lib.fnt", LibraryBuilder("A&C").bytes());
    // The two sources differ in length and seed, so mixing them up would change the library.
    const std::vector<uint8_t> a = support::patternData(90, 3), dash = support::patternData(12, 4);
    cli.folder.write("a.fnt", a);
    cli.folder.write("-", dash);  // a source named "-" in a manifest is that file
    // The second line leaves STYLE empty but goes on to PRINT, so an empty field has to mean the
    // normal style and not shift the later ones. Its "-" must not be taken for standard input,
    // which is already the manifest.
    cli.folder.write("fonts.tsv", "a.fnt\tMono\t12\tbold\t3\n-\tMono\t8\t\t255\tno\n");
    // A shell is needed for the redirection. The paths are passed as $1 and $2, after an "sh" that
    // fills $0, so the shell does not parse any characters in them.
    const terminal::ProcessResult r =
        terminal::runProcess({"sh", "-c", "TMPDIR=\"$1\" \"$2\" add lib.fnt --batch - < fonts.tsv",
                              "sh", cli.tmp.path().string(), GLYPHARY_BINARY},
                             cli.folder.path());
    EXPECT_EQ(r.status, 0) << r.err;
    LibraryBuilder expected("A&C");
    // The fields follow the manifest: 12 points is size index 3, bold is 1 and the flag 3 is kept
    // as it is; then 8 points is index 0, style 0 and flag 255.
    expected.font("Mono").block({1, 3, 1, 3, 0, a}).block({1, 0, 0, 255, 0, dash});
    EXPECT_EQ(cli.folder.read("lib.fnt"), expected.bytes());

    // 7 is not among the sizes, so the one line piped in is refused.
    const terminal::ProcessResult bad = terminal::runProcess(
        {"sh", "-c", "printf 'a.fnt\\tMono\\t7\\n' | TMPDIR=\"$1\" \"$2\" add lib.fnt --batch -",
         "sh", cli.tmp.path().string(), GLYPHARY_BINARY},
        cli.folder.path());
    EXPECT_EQ(bad.status, 1);
    // The first 32 characters reach just into the reason, enough to show that standard input is
    // named in place of a file, with its line.
    EXPECT_EQ(bad.err.substr(0, 32), "glyphary: (standard input):1: th");
    EXPECT_FALSE(cli.leftovers());
}

// The sources' copy shows how far it is where standard error is a terminal and the run has gone
// on long enough, here for a manifest slow to come.
TEST(AddBatch, ProgressOnATerminalAsTheSourcesAreCopied) {
    // The script command supplies the terminal; without it standard error would be a pipe and no
    // progress would be drawn.
    if (terminal::runProcess({"script", "-V"}).status != 0) GTEST_SKIP() << "script is not here";
    Cli cli;
    cli.folder.write("lib.fnt", LibraryBuilder().bytes());
    cli.folder.write("a.fnt", support::patternData(30, 1));
    cli.folder.write("b.fnt", support::patternData(40, 2));
    cli.folder.write("fonts.tsv", "a.fnt\tTimes\t12\nb.fnt\tTimes\t14\n");
    // The sleep holds back the manifest so that the run is old enough for progress to show by the
    // time the first source is copied. The manifest comes through a pipe, which leaves standard
    // error on the terminal.
    const std::string command = "export TMPDIR='" + cli.tmp.path().string() +
                                "'; (sleep 0.7; cat fonts.tsv) | " GLYPHARY_BINARY
                                " add lib.fnt --batch -";
    const terminal::ProcessResult shown =
        terminal::runProcess({"script", "-qec", command, "/dev/null"}, cli.folder.path());
    EXPECT_EQ(shown.status, 0);
    // Redrawn at most ten times a second: the first source, then the line erased at the end.
    const std::string line = "add 1/2: a.fnt";
    // The line is 14 characters long and is erased by 14 blanks between carriage returns. The
    // second source follows too soon after the first for a redraw, so 2/2 does not appear.
    EXPECT_EQ(shown.out, "\r" + line + "\r\r" + std::string(line.size(), ' ') + "\r");
    // Both lines name Times, in two sizes, so they make one font.
    EXPECT_EQ(support::fontCountOf(cli.folder.read("lib.fnt")), 1);
    // Starts again from an empty library, so the count after the quiet run shows that this run did
    // the adding.
    cli.folder.write("lib.fnt", LibraryBuilder().bytes());
    EXPECT_EQ(terminal::runProcess({"script", "-qec", command + " --quiet", "/dev/null"},
                                   cli.folder.path())
                  .out,
              "");
    EXPECT_EQ(support::fontCountOf(cli.folder.read("lib.fnt")), 1);
    EXPECT_FALSE(cli.leftovers());
}

// A source that changes after its line was tested, before its bytes are copied, would not be
// the block that was placed: the batch then writes nothing.
TEST(AddBatch, ASourceChangedSinceItWasTestedEndsTheBatch) {
    support::TempFolder folder;
    const std::vector<uint8_t> library = support::threeFontSample().bytes();
    folder.write("lib.fnt", library);
    folder.write("a.fnt", support::patternData(50, 1));
    folder.write("b.fnt", support::patternData(60, 2));
    folder.write("fonts.tsv", "a.fnt\tTimes\t12\nb.fnt\tTimes\t14\n");
    // Once the new library is begun, the second source grows.
    struct Grow : dos::Hook {
        // Refers to the test's folder, which has to outlive the hook.
        const support::TempFolder& folder;
        bool done = false;
        explicit Grow(const support::TempFolder& f) : folder(f) {}
        // Acts at the first write call and lets every call go on by returning kOk. The done flag
        // keeps the source from being rewritten at later writes and tells the test that the moment
        // came at all.
        dos::Error enter(dos::Call kind) override {
            if (kind == dos::Call::Write && !done) {
                done = true;
                // The same seed with 61 bytes in place of 60, so the length is sure to differ.
                folder.write("b.fnt", support::patternData(61, 2));
            }
            return dos::kOk;
        }
    } hook(folder);
    const std::string lib = (folder / "lib.fnt").string();
    std::error_code ignored;
    const std::filesystem::path here = std::filesystem::current_path();
    // The manifest and its sources are named relative to the current folder, which belongs to the
    // whole process. It is put back before the assertions, so that a failed one cannot leave later
    // tests in a folder that is gone.
    std::filesystem::current_path(folder.path());
    const std::vector<std::string_view> arguments = {"add", lib, "--batch", "fonts.tsv"};
    std::ostringstream out, err;
    // Runs inside the test process, because the hook could not be handed to a separate program.
    const int status = cli::runCommand(arguments, out, err, &hook);
    std::filesystem::current_path(here);
    // If the hook had never fired, the source would not have changed and the checks below would
    // prove nothing.
    ASSERT_TRUE(hook.done);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.str(), "glyphary: fonts.tsv:2: b.fnt: changed since the batch began\n");
    EXPECT_EQ(folder.read("lib.fnt"), library);
    // The exact list shows that the library begun before the change was found has left no file
    // behind.
    EXPECT_EQ(folder.list(), (std::vector<std::string>{"a.fnt", "b.fnt", "fonts.tsv", "lib.fnt"}));
}

}  // namespace
