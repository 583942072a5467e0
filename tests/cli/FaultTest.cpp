// The command line's rewrites under failing calls, a full disk and power cuts, run in this
// process with a fault plan on the command's dos layer: the library is the old one (and the
// command says why it failed) or the new one, the new one is on the disk before it takes the old
// one's place, and nothing of the command's own is left beside the library.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <sstream>

#include "CliRun.h"
#include "cli/Cli.h"
#include "cli/Json.h"
#include "dos/DurableSteps.h"
#include "dos/FaultSweep.h"
#include "dos/TempFolder.h"
#include "library/LibraryBuilder.h"
#include "terminal/Process.h"

namespace {

using support::LibraryBuilder;

struct Scenario {
    std::string name;
    // "LIB" and "SRC" stand for the two files, "MAN" for the manifest (which names "SRC" too),
    // kept in a folder of its own.
    std::vector<std::string> arguments;
    std::vector<uint8_t> before, after;
    std::string manifest = {};
};

struct Outcome {
    std::vector<uint8_t> library;
    std::vector<std::string> files;  // what the library's folder holds
    int status = -1;
    std::string err;
    std::filesystem::path libraryFile;
};

const std::vector<uint8_t> kSource = support::patternData(700, 9);

Outcome runOnce(const Scenario& s, support::FaultPlan& plan) {
    support::TempFolder folder;
    folder.write("lib.fnt", s.before);
    folder.write("src.fnt", kSource);
    Outcome o;
    o.libraryFile = folder / "lib.fnt";
    auto look = [&] {
        o.library = folder.read("lib.fnt");
        o.files = folder.list();
    };
    plan.onPowerCut(look);
    support::TempFolder manifests;
    std::string manifest = s.manifest;
    for (size_t at = manifest.find("SRC"); at != std::string::npos; at = manifest.find("SRC"))
        manifest.replace(at, 3, (folder / "src.fnt").string());
    manifests.write("fonts.tsv", manifest);
    std::vector<std::string> arguments = s.arguments;
    for (std::string& a : arguments) {
        if (a == "LIB") a = (folder / "lib.fnt").string();
        if (a == "SRC") a = (folder / "src.fnt").string();
        if (a == "MAN") a = (manifests / "fonts.tsv").string();
    }
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    std::ostringstream out, err;
    o.status = cli::runCommand(views, out, err, &plan);
    o.err = err.str();
    if (!plan.crashed()) look();
    return o;
}

std::vector<Scenario> scenarios() {
    // Two fonts and three blocks: every kind of call, and few of them.
    LibraryBuilder b;
    b.font("Roman").font("Swiss").block(1, 0, 0, 30).block(2, 2, 1, 40).block(1, 3, 0, 20);
    LibraryBuilder added = b;
    added.font("Gothic").block({3, 2, 1, 0, 0, kSource});
    // A new font, and a block of the library replaced: every old block read from the library.
    LibraryBuilder batch = b.withoutBlock(0);
    batch.font("Gothic").block({3, 2, 1, 0, 0, kSource}).block({1, 0, 0, 7, 0, kSource});
    return {
        {"add --batch",
         {"add", "LIB", "--batch", "MAN"},
         b.bytes(),
         batch.bytes(),
         "SRC\tGothic\t10\tbold\nSRC\tRoman\t8\tnormal\tyes\n"},
        {"add",
         {"add", "LIB", "SRC", "--name", "Gothic", "--size", "10", "--style", "bold",
          "--proportional", "yes"},
         b.bytes(),
         added.bytes()},
        {"remove",
         {"remove", "LIB", "--font", "Swiss", "--size", "10", "--style", "bold"},
         b.bytes(),
         b.withoutBlock(1).bytes()},
        {"remove-all", {"remove-all", "LIB"}, b.bytes(), LibraryBuilder().bytes()},
    };
}

const std::vector<std::string> kJustTheFiles = {"lib.fnt", "src.fnt"};

TEST(CommandLineFaults, TheCleanRunsReplaceTheLibrarySafely) {
    for (const Scenario& s : scenarios()) {
        SCOPED_TRACE(s.name);
        support::FaultSweep<Outcome> sweep(
            [&](support::FaultPlan& plan) { return runOnce(s, plan); });
        const Outcome& o = sweep.clean();
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.library, s.after);
        EXPECT_EQ(o.files, kJustTheFiles);
        EXPECT_TRUE(support::replacedSafely(sweep.trace().steps, o.libraryFile));
    }
}

// A failure at or before the replace leaves the old library and is told; one after it leaves the
// new one. Whatever fails, nothing stays beside the library.
TEST(CommandLineFaults, AFailedCallOrAFullDiskLeavesTheOldLibraryOrTheNew) {
    for (const Scenario& s : scenarios()) {
        SCOPED_TRACE(s.name);
        support::FaultSweep<Outcome> sweep(
            [&](support::FaultPlan& plan) { return runOnce(s, plan); });
        auto check = [&](const Outcome& o, const support::Planted&, const support::FaultPlan&) {
            const bool old = o.library == s.before && o.status == 1 && !o.err.empty();
            const bool fresh = o.library == s.after && o.status == 0;
            EXPECT_TRUE(old || fresh) << "status " << o.status << ", " << o.err;
            EXPECT_EQ(o.files, kJustTheFiles);
        };
        sweep.failEachCall(
            support::Persist::EveryKind, [](dos::Call) { return dos::kGeneralFailure; }, check);
        sweep.fillTheDiskAtEachWrite(check);
    }
}

// A folder that cannot be flushed after the rename leaves the new library, which a power cut
// may still undo: the command says so and fails.
TEST(CommandLineFaults, AFolderNotFlushedAfterTheRenameIsTold) {
    for (const Scenario& s : scenarios()) {
        SCOPED_TRACE(s.name);
        support::FaultPlan plan;
        plan.failStep(dos::DurableStep::Kind::CommitFolder, dos::kWriteFault);
        const Outcome o = runOnce(s, plan);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, "glyphary: " + o.libraryFile.string() +
                             ": replaced, but its folder could not be flushed: "
                             "Input/output error\n");
        EXPECT_EQ(o.library, s.after);
        EXPECT_EQ(o.files, kJustTheFiles);
    }
}

// The same through the real binary, run as a user who may write the library's folder but not
// read it, so that the folder cannot be opened to be flushed. Needs root and setpriv.
TEST(CommandLineFaults, AFolderItsUserMayNotReadIsToldAsNotFlushed) {
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "needs root and setpriv to run Glyphary as another user";
    constexpr uid_t kUser = 65534;
    support::TempFolder top;
    top.write("lib/lib.fnt", LibraryBuilder().font("Roman").block(1, 0, 0, 30).bytes());
    top.makeFolder("tmp");
    for (const char* p : {"", "lib", "lib/lib.fnt", "tmp"})
        ASSERT_EQ(chown((top / p).c_str(), kUser, kUser), 0) << p;
    ASSERT_EQ(chmod(top.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod((top / "lib").c_str(), 0300), 0);
    const std::string library = (top / "lib/lib.fnt").string();
    const terminal::ProcessResult r = terminal::runProcess(
        {"/usr/bin/setpriv", "--reuid=" + std::to_string(kUser), "--regid=" + std::to_string(kUser),
         "--clear-groups", "env", "TMPDIR=" + (top / "tmp").string(), GLYPHARY_BINARY, "remove-all",
         library});
    ASSERT_EQ(chmod((top / "lib").c_str(), 0700), 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "glyphary: " + library +
                         ": replaced, but its folder could not be flushed: Permission denied\n");
    EXPECT_EQ(top.read("lib/lib.fnt"), LibraryBuilder().bytes());
    EXPECT_EQ(top.list("lib"), std::vector<std::string>{"lib.fnt"});
}

// Why a library was not written, after the row: the system's reason, or the other program's
// change or lock, which are worth trying again (status 75).
TEST(CommandLineFaults, ALibraryNotWrittenSaysWhy) {
    const std::string kRow = "*** Error: Font File Not Written ***";
    struct Case {
        const char* name;
        std::function<void(support::FaultPlan&)> plant;
        std::string why;
        int status;
    };
    const std::vector<Case> cases = {
        {"a full disk", [](support::FaultPlan& p) { p.diskFullAfter(0); },
         "No space left on device", 1},
        {"a flush that fails",
         [](support::FaultPlan& p) {
             p.failStep(dos::DurableStep::Kind::CommitFile, dos::kWriteFault);
         },
         "Input/output error", 1},
        {"a library changed meanwhile",
         [](support::FaultPlan& p) { p.failCall(dos::Call::Replace, 1, dos::kSharingViolation); },
         "changed by another program since it was read", 75},
        {"a library locked throughout",
         [](support::FaultPlan& p) { p.failCall(dos::Call::Replace, 1, dos::kLockViolation); },
         "locked by another program", 75},
    };
    for (const Scenario& s : scenarios()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(s.name + ", " + c.name);
            support::FaultPlan plan;
            c.plant(plan);
            const Outcome o = runOnce(s, plan);
            EXPECT_EQ(o.status, c.status);
            EXPECT_EQ(o.err,
                      "glyphary: " + o.libraryFile.string() + ": " + kRow + ": " + c.why + "\n");
            EXPECT_EQ(o.library, s.before);
            EXPECT_EQ(o.files, kJustTheFiles);
        }
    }
}

// The reasons that real files give: a library nobody may write, and a source past 4 GiB (a
// sparse file), which no 32-bit offset of a library reaches.
TEST(CommandLineFaults, TheReasonsOfRealFilesAreTold) {
    clitest::Cli cli;
    const std::vector<uint8_t> bytes = LibraryBuilder().font("Roman").block(1, 0, 0, 30).bytes();
    cli.folder.write("lib.fnt", bytes);
    ASSERT_EQ(chmod((cli.folder / "lib.fnt").c_str(), 0444), 0);
    terminal::ProcessResult r = cli.run({"remove-all", "lib.fnt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "glyphary: lib.fnt: *** Error: Font File Not Written ***: Permission denied\n");
    ASSERT_EQ(chmod((cli.folder / "lib.fnt").c_str(), 0644), 0);
    cli.folder.write("big.fnt", "");
    std::filesystem::resize_file(cli.folder / "big.fnt", (uint64_t{1} << 32) + 1);
    r = cli.run({"add", "lib.fnt", "big.fnt", "--name", "Big", "--size", "12"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "glyphary: lib.fnt: *** Error: Font File Not Written ***: the library would pass "
              "4 GiB\n");
    EXPECT_EQ(cli.folder.read("lib.fnt"), bytes);
    EXPECT_FALSE(cli.leftovers());
}

// A read of the library that fails as it is loaded is told as such, with the system's reason:
// the second read (the directory, after the header), or remove-all's only one (the header).
TEST(CommandLineFaults, AFailedReadOfTheLibraryIsToldAsNotRead) {
    for (const Scenario& s : scenarios()) {
        SCOPED_TRACE(s.name);
        support::FaultPlan plan;
        plan.failCall(dos::Call::Read, s.name == "remove-all" ? 1 : 2, dos::kReadFault);
        const Outcome o = runOnce(s, plan);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err,
                  "glyphary: " + o.libraryFile.string() + ": cannot be read: Input/output error\n");
        EXPECT_EQ(o.library, s.before);
        EXPECT_EQ(o.files, kJustTheFiles);
    }
}

// The read commands tell a failed read with the system's reason too, wherever it falls, before
// the damaged check, in it or after it: no listing of what could not be read, never a success.
TEST(CommandLineFaults, TheReadCommandsTellAFailedReadWithItsReason) {
    LibraryBuilder b;
    b.font("Roman").font("Swiss").block(1, 0, 0, 30).block(2, 2, 1, 40).block(1, 3, 0, 20);
    support::TempFolder folder;
    folder.write("lib.fnt", b.bytes());
    folder.makeFolder("out");
    const std::string library = (folder / "lib.fnt").string();
    const std::vector<std::vector<std::string>> commands = {
        {"list", library},
        {"list", "--json", library},
        {"check", library},
        {"extract", library, "--into", (folder / "out").string()},
    };
    auto run = [](const std::vector<std::string>& arguments, support::FaultPlan& plan,
                  std::string& out, std::string& err) {
        const std::vector<std::string_view> views(arguments.begin(), arguments.end());
        std::ostringstream output, errors;
        const int status = cli::runCommand(views, output, errors, &plan);
        out = output.str();
        err = errors.str();
        return status;
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0] + " " + command[1]);
        support::FaultPlan clean;
        std::string out, err;
        ASSERT_EQ(run(command, clean, out, err), 0) << err;
        const uint64_t reads = clean.callCount(dos::Call::Read);
        for (uint64_t nth = 1; nth <= reads; ++nth) {
            SCOPED_TRACE("read " + std::to_string(nth) + " of " + std::to_string(reads));
            for (const std::string& file : folder.list("out"))
                std::filesystem::remove(folder / "out" / file);
            support::FaultPlan plan;
            plan.failCall(dos::Call::Read, nth, dos::kReadFault);
            EXPECT_EQ(run(command, plan, out, err), 1);
            EXPECT_NE(err.find("cannot be read: Input/output error"), std::string::npos) << err;
            if (command[0] == "list" && command[1] == "--json") {
                EXPECT_EQ(cli::Json::parse(out).at(0).at("error"),
                          "cannot be read: Input/output error");
            } else if (command[0] == "list") {
                EXPECT_EQ(out, "");
            }
        }
    }
}

TEST(CommandLineFaults, APowerCutAnywhereLeavesTheOldLibraryOrTheNew) {
    for (const Scenario& s : scenarios()) {
        SCOPED_TRACE(s.name);
        support::FaultSweep<Outcome> sweep(
            [&](support::FaultPlan& plan) { return runOnce(s, plan); });
        sweep.crashAtEachCall(
            [&](const Outcome& o, const support::Planted&, const support::FaultPlan&) {
                EXPECT_TRUE(o.library == s.before || o.library == s.after);
            });
    }
}

}  // namespace
