// The launcher's options, run on the real binary with key scripts: refusals before anything
// runs, the exit statuses, the screen file, and which drive is the host's.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Process.h"
#include "dos/TempFolder.h"
#include "library/LibraryBuilder.h"

namespace {

using terminal::ProcessResult;
using terminal::runProcess;

// The list is taken by value so the binary can be put in front of it, as runProcess wants the
// program first. An empty `folder` leaves the child in the tests' own current folder.
ProcessResult glyphary(std::vector<std::string> arguments,
                       const std::filesystem::path& folder = {}) {
    arguments.insert(arguments.begin(), GLYPHARY_BINARY);
    return runProcess(arguments, folder);
}

// A file that cannot be opened reads as an empty text, so a screen file that was never written
// shows up in the callers as 0 rows instead of 25.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A last line counts with or without its newline, and no empty line is added after it: "a\nb\n"
// and "a\nb" both give two. Empty lines in between are kept, and an empty text gives none.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Every refusal: status 2 and a message on stderr, before the program has run (it would have
// made QUENDAL\FONTS.FNT on drive C:, the current folder) or written the screen file.
TEST(Launcher, RefusesBadOptionsAndScriptsBeforeRunning) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Each message is only looked for within stderr, so "bad.keys:3: " pins the file and the line
    // but not the wording of the reason. The --help and --version rows with a second, bad option
    // show that the whole command line is checked before either is answered.
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--drive"}, "--drive needs a value"},
        {{"--drive", "C"}, "--drive needs X=DIR"},
        {{"--drive", "1=here"}, "--drive needs X=DIR"},
        {{"--drive", "C="}, "--drive needs X=DIR"},
        {{"--drive", "C=.", "--drive", "c=other"}, "drive C: is mapped twice"},
        {{"--host-drive", "D"}, "the host drive D: is not mapped"},
        {{"--drive", "D=.", "--host-drive", "C"}, "the host drive C: is not mapped"},
        {{"--host-drive", "CD"}, "--host-drive needs a drive letter"},
        {{"--screen", "out.txt"}, "--screen needs --keys"},
        {{"--keys", "missing.keys"}, "cannot read missing.keys"},
        {{"--keys", "bad.keys", "--screen", "out.txt"}, "bad.keys:3: "},
        {{"--help=yes"}, "--help takes no value"},
        {{"--help", "--bogus"}, "unknown option --bogus"},
        {{"--version", "--drive"}, "--drive needs a value"},
        {{"--keys", "esc.keys", "--screen", "nowhere/out.txt"}, "cannot write nowhere/out.txt"},
        {{"--keys", "/dev/zero"}, "is larger than 1048576 bytes (1 MiB)"},
        {{"--keys", "big.keys"}, "is larger than 1048576 bytes (1 MiB)"},
        {{"--keys", "long.keys"}, "long.keys:2: the line is longer than 4096 bytes"},
        {{"--drive", "C=gone", "--keys", "esc.keys"}, "gone of the host drive C: does not exist"},
        {{"--drive", "C=.", "--drive", "D=esc.keys", "--host-drive", "D", "--keys", "esc.keys"},
         "esc.keys of the host drive D: is not a folder"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += argument + " ";
        SCOPED_TRACE(shown);
        // Each case gets a folder of its own, which becomes the launcher's current folder, so the
        // relative names in the table are found here. QUENDAL has to exist: without it start-up
        // would make no FONTS.FNT, and its absence below would prove nothing.
        support::TempFolder here;
        here.makeFolder("QUENDAL");
        here.write("bad.keys", "# two good lines, then a bad one\nF1\nclick 25 0\n");
        here.write("esc.keys", "Esc\n");
        // One byte more than a key script may hold, in lines that are good one by one.
        std::string big;
        // "Enter\n" is 6 bytes, so the loop stops at 174763 lines, 1048578 bytes. Cutting that to
        // 1048577 takes off just the last newline, which leaves a whole "Enter" at the end and the
        // size as the only thing wrong.
        while (big.size() <= 1024 * 1024)
            big += "Enter\n";
        here.write("big.keys", big.substr(0, 1024 * 1024 + 1));
        // "type " and 4092 letters make 4097 bytes, one over the limit. The good first line makes
        // the expected line number 2.
        here.write("long.keys", "Esc\ntype " + std::string(4092, 'a') + "\n");

        ProcessResult result = glyphary(c.arguments, here.path());
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(here.exists("QUENDAL/FONTS.FNT"));
        EXPECT_FALSE(here.exists("out.txt"));
    }
}

TEST(Launcher, HelpAndVersionEndAtOnce) {
    ProcessResult help = glyphary({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind from position 0 can only match at the very start, so this is a test for a prefix.
    EXPECT_EQ(help.out.rfind("usage: glyphary [--drive X=DIR]...", 0), 0u) << help.out;
    ProcessResult version = glyphary({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("glyphary ", 0), 0u) << version.out;
    EXPECT_EQ(lines(version.out).size(), 1u);
}

// F1 opens the help box and the script has nothing to close it. The file must therefore show the
// box's text in row 11 with the menu's title still in row 3, rows counted from 0.
TEST(Launcher, AScriptThatRunsOutEndsWithStatus3AndTheScreenAsItWas) {
    support::TempFolder drive;
    drive.write("f1.keys", "F1\n");
    std::string screen = (drive.path() / "screen.txt").string();
    ProcessResult result = glyphary({"--drive", "C=" + drive.path().string(), "--keys",
                                     (drive.path() / "f1.keys").string(), "--screen", screen});
    EXPECT_EQ(result.status, 3) << result.err;
    std::vector<std::string> rows = lines(readText(screen));
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_NE(rows[3].find(" Glyphary "), std::string::npos) << rows[3];
    EXPECT_NE(rows[11].find("Please consult the Help Index"), std::string::npos) << rows[11];
}

// The shut-down runs too: the scratch copy of the library that the form was opened on is gone.
TEST(Launcher, AScriptThatRunsOutInTheFormLeavesNoScratchFile) {
    // C: is the host's drive with the library, D: holds the font file to add.
    support::TempFolder c, d;
    support::LibraryBuilder library;
    library.font("Roman").block(1, 0, 0, 300);
    c.write("QUENDAL/FONTS.FNT", library.bytes());
    d.write("ROMAN.FNT", support::patternData(700, 5));
    // Add A Font, drive D:, ROMAN.FNT, New Font.
    c.write("form.keys", "Down\nEnter\nTab\nEnter\nRight\nEnter\nRight\nEnter\n");
    // The screen file goes to D:, so the listing of C: below holds only the script, the library's
    // folder and whatever the program might have left.
    std::string screen = (d.path() / "screen.txt").string();
    ProcessResult result =
        glyphary({"--drive", "C=" + c.path().string(), "--drive", "D=" + d.path().string(),
                  "--keys", (c.path() / "form.keys").string(), "--screen", screen});
    EXPECT_EQ(result.status, 3) << result.err;
    std::vector<std::string> rows = lines(readText(screen));
    ASSERT_EQ(rows.size(), 25u);
    // Finding the form's title proves that the keys got as far as the form. Without this the
    // checks on the drive would also pass for a script that never left the menu.
    EXPECT_NE(rows[2].find(" Add a Font "), std::string::npos) << readText(screen);
    EXPECT_EQ(c.list(), (std::vector<std::string>{"QUENDAL", "form.keys"}));
    // The form was never confirmed, so the library must be the same byte for byte.
    EXPECT_EQ(c.read("QUENDAL/FONTS.FNT"), library.bytes());
}

TEST(Launcher, AScriptThatQuitsEndsWithStatus0AndTheScreenPutBack) {
    support::TempFolder drive;
    // The menu starts on its first button, and Up goes round from there to the last one, Quit.
    drive.write("quit.keys", "Up   # to Quit\nEnter\n");
    std::string screen = (drive.path() / "screen.txt").string();
    ProcessResult result = glyphary({"--drive", "C=" + drive.path().string(), "--keys",
                                     (drive.path() / "quit.keys").string(), "--screen", screen});
    EXPECT_EQ(result.status, 0) << result.err;
    std::string text = readText(screen);
    // The file still has all 25 rows after the program has quit, but nothing of the menu may be
    // left in them.
    EXPECT_EQ(lines(text).size(), 25u);
    EXPECT_EQ(text.find("Glyphary"), std::string::npos) << text;
}

// Start-up makes the missing library in \QUENDAL\ on the host's drive only, which shows which
// drive that is.
TEST(Launcher, TheHostDriveIsCOrTheFirstMappedUnlessNamed) {
    struct Case {
        const char* name;
        std::vector<char> mapped;  // in the order given
        const char* hostDrive;     // nullptr: the default
        char expected;
    };
    // "no C" maps E before D and expects D: the default is the first by letter, not by place on
    // the command line. "named" gives a small e for drive E:, and the last case shows that a named
    // drive wins even when C: is mapped.
    const std::vector<Case> cases = {
        {"C among others", {'E', 'C', 'D'}, nullptr, 'C'},
        {"no C", {'E', 'D'}, nullptr, 'D'},
        {"named", {'C', 'D', 'E'}, "e", 'E'},
        {"a diskette drive named", {'A', 'C'}, "A", 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempFolder root;
        root.write("esc.keys", "Esc\n");
        std::vector<std::string> arguments;
        for (char letter : c.mapped) {
            std::string folder(1, letter);
            // Every mapped drive gets a QUENDAL folder, so each could receive a library and only
            // the choice of host decides which one does.
            root.makeFolder(folder + "/QUENDAL");
            arguments.insert(arguments.end(), {"--drive", folder + "=" + (root / folder).string()});
        }
        if (c.hostDrive) arguments.insert(arguments.end(), {"--host-drive", c.hostDrive});
        arguments.insert(arguments.end(), {"--keys", (root / "esc.keys").string()});

        ProcessResult result = glyphary(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        for (char letter : c.mapped) {
            // This checks both ways: the library must be on the expected drive and must be missing
            // from each of the others.
            EXPECT_EQ(root.exists(std::string(1, letter) + "/QUENDAL/FONTS.FNT"),
                      letter == c.expected)
                << "drive " << letter;
        }
    }
}

// Only the host's drive must have its folder: another drive without one is a drive with no
// disk in it.
TEST(Launcher, ADriveFolderThatIsNotThereIsNoDiskUnlessTheDriveIsTheHosts) {
    support::TempFolder here;
    here.makeFolder("QUENDAL");
    here.write("esc.keys", "Esc\n");
    // "C=." and "D=gone" are relative to the folder the launcher is run in, and no "gone" is made
    // there.
    ProcessResult result =
        glyphary({"--drive", "C=.", "--drive", "D=gone", "--keys", "esc.keys"}, here.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(here.exists("QUENDAL/FONTS.FNT"));
}

TEST(Launcher, WithoutDrivesCIsTheCurrentFolder) {
    support::TempFolder here;
    here.makeFolder("QUENDAL");
    here.write("esc.keys", "Esc\n");
    // A scratch file from an earlier run is put in the current folder. That it is deleted, and
    // that the library is made beside it, both show that this folder was used as C:.
    here.write("TMP.ZUV", "left over");
    ProcessResult result = glyphary({"--keys", "esc.keys"}, here.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(here.exists("QUENDAL/FONTS.FNT"));
    EXPECT_FALSE(here.exists("TMP.ZUV"));
}

}  // namespace
