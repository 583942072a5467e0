// The private folder of a rewrite under TMPDIR: gone at the end of its run, and, when the run
// was killed, removed by the next command of any kind, which leaves the folder of a live run and
// everything that is not a dead run's own alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "CliRun.h"
#include "library/LibraryBuilder.h"

namespace {

namespace fs = std::filesystem;
using clitest::Cli;

// The private folder in TMPDIR, once the add writes its new library beside the library.
std::optional<fs::path> folderOfARewrite(const Cli& cli) {
    const std::vector<std::string> beside = cli.folder.list();
    if (std::none_of(beside.begin(), beside.end(),
                     [](const std::string& name) { return name.starts_with(".big.fnt."); }))
        return std::nullopt;
    const std::vector<std::string> folders = cli.tmp.list();
    if (folders.empty()) return std::nullopt;
    return cli.tmp / folders.front();
}

TEST(PrivateFolder, AKilledAddLeavesItsFolderForTheNextCommandToRemove) {
    Cli cli;
    clitest::writeLargeLibrary(cli.folder / "big.fnt", 6);
    cli.folder.write("src.fnt", support::patternData(700, 3));
    cli.folder.write("lib.fnt", support::LibraryBuilder().bytes());
    terminal::Process add(
        {"env", "TMPDIR=" + cli.tmp.path().string(), GLYPHARY_BINARY, "add", "big.fnt", "src.fnt",
         "--name", "Font 1", "--size", "8", "--style", "bold", "--proportional", "yes"},
        cli.folder.path());
    ASSERT_TRUE(add.started());
    // Stopped while it writes the new library.
    std::optional<fs::path> folder;
    for (int polls = 0; !folder && polls < 600000; ++polls)
        folder = folderOfARewrite(cli);
    ASSERT_TRUE(folder) << "the add was never seen rewriting";
    add.signal(SIGSTOP);

    // A live run's folder stays, whatever runs beside it.
    ASSERT_EQ(cli.run({"check", "lib.fnt"}).status, 0);
    ASSERT_EQ(cli.run({"remove-all", "lib.fnt"}).status, 0);
    EXPECT_TRUE(fs::exists(*folder / ".glyphary-run"));

    add.signal(SIGKILL);
    ASSERT_EQ(add.wait().status, 128 + SIGKILL);
    EXPECT_TRUE(fs::exists(*folder)) << "nothing was left to remove: the test shows nothing";
    const terminal::ProcessResult next = cli.run({"check", "lib.fnt"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_FALSE(cli.leftovers()) << cli.tmp.list().front();
}

// Only a folder named as a private folder is, of this user, holding the mark as a file of its
// own that no run holds, is a dead run's.
TEST(PrivateFolder, WhatIsNotADeadRunsOwnStays) {
    Cli cli;
    cli.folder.write("lib.fnt", support::LibraryBuilder().bytes());
    // An add whose source is standard input, killed while it waits for the first byte: its
    // folder, the mark and the library's link are made by then.
    ASSERT_EQ(::mkfifo((cli.folder / "input").c_str(), 0600), 0);
    const int writer = ::open((cli.folder / "input").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    terminal::Process add({"sh", "-c",
                           "TMPDIR=\"$1\" exec \"$0\" add lib.fnt - --name N --size 8 "
                           "--proportional yes <input",
                           GLYPHARY_BINARY, cli.tmp.path().string()},
                          cli.folder.path());
    std::optional<fs::path> dead;
    for (int polls = 0; !dead && polls < 60000; ++polls) {
        for (const std::string& name : cli.tmp.list())
            if (fs::is_symlink(cli.tmp / name / "LIBRARY.FNT")) dead = cli.tmp / name;
        if (!dead) ::usleep(1000);
    }
    ASSERT_TRUE(dead) << "the add never made its folder";
    add.signal(SIGKILL);
    add.wait();
    ::close(writer);
    const std::vector<uint8_t> markBytes =
        cli.tmp.read(dead->filename().string() + "/.glyphary-run");
    const std::string mark(markBytes.begin(), markBytes.end());
    ASSERT_FALSE(mark.empty());

    // Shapes a dead run's folder can be mistaken for.
    cli.tmp.write("glyphary-noMark/kept", "a user's");
    cli.tmp.write("glyphary-other1/.glyphary-run", "not the mark");
    cli.tmp.write("glyphary-file01", mark);
    cli.tmp.write("glyphary-longer1/.glyphary-run", mark);
    cli.tmp.makeFolder("glyphary-markD/.glyphary-run");
    support::TempFolder elsewhere;
    elsewhere.write("deadrun/.glyphary-run", mark);
    fs::create_directory_symlink(elsewhere / "deadrun", cli.tmp / "glyphary-link01");
    fs::create_directory(cli.tmp / "glyphary-markL");
    fs::create_symlink(elsewhere / "deadrun/.glyphary-run",
                       cli.tmp / "glyphary-markL/.glyphary-run");

    EXPECT_EQ(cli.run({"help"}).status, 0);
    EXPECT_FALSE(fs::exists(*dead));
    EXPECT_EQ(cli.tmp.list(),
              (std::vector<std::string>{"glyphary-file01", "glyphary-link01", "glyphary-longer1",
                                        "glyphary-markD", "glyphary-markL", "glyphary-noMark",
                                        "glyphary-other1"}));
    EXPECT_TRUE(elsewhere.exists("deadrun/.glyphary-run"));
    EXPECT_TRUE(cli.tmp.exists("glyphary-markL/.glyphary-run"));
}

}  // namespace
