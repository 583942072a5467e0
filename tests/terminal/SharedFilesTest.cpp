// Glyphary where it is not alone on the machine, run as real processes on real folders: two
// instances at once on one host drive or on one library, scratch names planted by someone else,
// runs killed in the middle of a rewrite, a library that carries an owner, a mode and extended
// attributes, and a library reached through a link onto another file system.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Process.h"
#include "Tmux.h"
#include "dos/TempFolder.h"
#include "library/LibraryBuilder.h"

namespace {

namespace fs = std::filesystem;
using support::BuiltBlock;
using support::LibraryBuilder;
using support::TempFolder;
using terminal::Process;
using terminal::ProcessResult;

constexpr std::string_view kFonts = "QUENDAL/FONTS.FNT";
constexpr std::string_view kMono = "QUENDAL/MONO.FNT";
constexpr std::string_view kNotWritten = "*** Error: Font File Not Written ***";

// Remove A Font on the block the list opens on (font 1, its first size and style), " Yes".
constexpr std::string_view kRemoveFirst = "Down\nDown\nEnter\nEnter\nRight\nEnter\n";
// The same on the first block of font 2: its name clicked, then Continue.
constexpr std::string_view kRemoveSecondFont =
    "Down\nDown\nEnter\nclick 9 20\nclick 17 55\nRight\nEnter\n";
// Options: MONO.FNT marked and Continue.
constexpr std::string_view kChooseMono = "Up\nUp\nEnter\nDown\nEnter\nDown\nDown\nEnter\n";
// Options and Esc, which takes as long to play as kChooseMono and changes nothing.
constexpr std::string_view kOptionsAndBack = "Up\nUp\nEnter\nEsc\n";
// Options: the alternate library marked and Continue; in the chooser a drive up (C: to D:),
// then the first file there.
constexpr std::string_view kChooseAlternate =
    "Up\nUp\nEnter\nDown\nDown\nEnter\nDown\nEnter\nTab\nEnter\nEnter\n";

// Fonts whose blocks all have one length and data that differs from block to block and from
// library to library (by `seed`), so that a block read from the wrong library shows.
LibraryBuilder sample(std::string_view signature, uint32_t seed, uint16_t fonts = 3,
                      uint8_t blocksPerFont = 24, uint32_t length = 50000) {
    LibraryBuilder b(signature);
    for (uint16_t f = 1; f <= fonts; ++f)
        b.font("Font " + std::to_string(f));
    uint32_t n = 0;
    for (uint8_t k = 0; k < blocksPerFont; ++k)
        for (uint16_t f = 1; f <= fonts; ++f)
            b.block(BuiltBlock{f, static_cast<uint8_t>(k / 8), static_cast<uint8_t>(k % 8), 0, 0,
                               support::patternData(length, seed * 1000 + ++n)});
    return b;
}

std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A run of the program on a key script, its screen at the end kept in a file of `work`.
struct Instance {
    Instance(const TempFolder& work, const std::string& name, std::vector<std::string> drives,
             std::string_view keys)
        : keysFile(work / (name + ".keys")), screenFile(work / (name + ".screen")) {
        work.write(keysFile.filename().string(), keys);
        std::vector<std::string> arguments{GLYPHARY_BINARY};
        for (const std::string& drive : drives)
            arguments.insert(arguments.end(), {"--drive", drive});
        arguments.insert(arguments.end(),
                         {"--keys", keysFile.string(), "--screen", screenFile.string()});
        process = std::make_unique<Process>(arguments);
    }

    // How the run ended: the change made, refused with row 12, or refused at the start.
    enum class End { Changed, NotWritten, AlreadyRunning, Other };
    End end() {
        ProcessResult r = process->wait();
        std::string screen = readText(screenFile);
        if (r.status == 1 &&
            r.err.find("Glyphary is already running with host drive C:") != std::string::npos)
            return End::AlreadyRunning;
        if (r.status != 3) return End::Other;  // every script here stops short of quitting
        if (screen.find(kNotWritten) != std::string::npos) return End::NotWritten;
        if (screen.find("*** Error") != std::string::npos) return End::Other;
        return screen.find("Remove A Font") != std::string::npos ? End::Changed : End::Other;
    }
    // The status, what was said on standard error, and the screen's title and message rows.
    std::string report() {
        ProcessResult r = process->wait();
        std::string text = "status " + std::to_string(r.status) + " " + r.err;
        std::istringstream screen(readText(screenFile));
        int row = 0;
        for (std::string line; std::getline(screen, line); ++row)
            if (row == 3 || line.find("***") != std::string::npos) text += "\n" + line;
        return text + "\n";
    }

    fs::path keysFile, screenFile;
    std::unique_ptr<Process> process;
};

std::string drive(char letter, const fs::path& folder) {
    return std::string(1, letter) + "=" + folder.string();
}

// Two instances on one host drive, one removing from FONTS.FNT and one from MONO.FNT, each
// trial at the same moment: each library is the old one or the right new one, and an instance
// that showed no error made its change.
TEST(TwoInstances, OnOneHostDriveNeverMixTheirLibraries) {
    const LibraryBuilder fonts = sample("MLC", 1), mono = sample("A&C", 2);
    const std::vector<uint8_t> fontsBefore = fonts.bytes(), monoBefore = mono.bytes();
    const std::vector<uint8_t> fontsAfter = fonts.withoutBlock(0).bytes();
    const std::vector<uint8_t> monoAfter = mono.withoutBlock(0).bytes();
    int changes = 0;
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        TempFolder c, work;
        c.write(kFonts, fontsBefore);
        c.write(kMono, monoBefore);
        Instance one(work, "fonts", {drive('C', c.path())},
                     std::string(kOptionsAndBack) + std::string(kRemoveFirst));
        Instance two(work, "mono", {drive('C', c.path())},
                     std::string(kChooseMono) + std::string(kRemoveFirst));
        for (auto [run, library, before, after] :
             {std::tuple{&one, kFonts, &fontsBefore, &fontsAfter},
              std::tuple{&two, kMono, &monoBefore, &monoAfter}}) {
            Instance::End end = run->end();
            ASSERT_NE(end, Instance::End::Other) << run->report();
            const std::vector<uint8_t> now = c.read(library);
            if (end == Instance::End::Changed) {
                ++changes;
                EXPECT_TRUE(now == *after) << library << " lost the change\n" << run->report();
            } else {
                EXPECT_TRUE(now == *before) << library << " changed\n" << run->report();
            }
        }
    }
    EXPECT_GT(changes, 0);
}

// While one instance runs in a terminal, others whose host drive is its folder, by another
// letter or through a link, are turned away before they start; once it has quit, the folder is
// free again and nothing of the hold is left.
TEST(TwoInstances, ASecondOnAHeldHostDriveIsTurnedAway) {
    GLYPHARY_REQUIRE_TMUX();
    TempFolder c, work;
    c.makeFolder("QUENDAL");
    fs::create_directory_symlink(c.path(), work / "link");
    terminal::Tmux first({"--drive", drive('C', c.path())});
    ASSERT_TRUE(first.waitForText(" Glyphary ")) << first.dump();
    for (const std::string& second : {drive('C', work / "link"), drive('D', c.path())}) {
        SCOPED_TRACE(second);
        Instance refused(work, "refused", {second}, "Esc\n");
        ProcessResult r = refused.process->wait();
        EXPECT_EQ(r.status, 1);
        const std::string said =
            std::string("glyphary: Glyphary is already running with host drive ") + second[0] +
            ": (";
        EXPECT_EQ(r.err.rfind(said, 0), 0u) << r.err;
    }
    first.keys({"Escape"});
    EXPECT_EQ(first.waitForExit(), 0) << first.dump();
    Instance after(work, "after", {drive('D', c.path())}, "Esc\n");
    EXPECT_EQ(after.process->wait().status, 0) << after.report();
    EXPECT_EQ(c.list(), std::vector<std::string>{"QUENDAL"});
}

// The library without the blocks whose removals were reported done.
std::vector<uint8_t> expectedAfter(const LibraryBuilder& before, bool firstGone, bool secondGone) {
    // Block 0 is font 1's first, block 1 font 2's first.
    if (firstGone && secondGone) return before.withoutBlock(1).withoutBlock(0).bytes();
    if (firstGone) return before.withoutBlock(0).bytes();
    if (secondGone) return before.withoutBlock(1).bytes();
    return before.bytes();
}

// Two instances with host drives of their own that reach one library, one through a link of
// its folder and one as an alternate library on a drive mapped twice. Each removes a block of
// its own; whatever the order, no removal that was reported done is lost.
TEST(TwoInstances, OnOneLibraryLoseNoUpdate) {
    const LibraryBuilder library = sample("MLC", 3);
    const std::vector<uint8_t> before = library.bytes();
    struct Shape {
        const char* name;
        bool alternate;
    };
    for (Shape shape : {Shape{"\\QUENDAL\\ shared by two host drives", false},
                        Shape{"one alternate library", true}}) {
        SCOPED_TRACE(shape.name);
        int changes = 0;
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE("trial " + std::to_string(trial));
            TempFolder first, second, shared, work;
            fs::path libraryFile;
            std::vector<std::string> drivesOne{drive('C', first.path())};
            std::vector<std::string> drivesTwo{drive('C', second.path())};
            std::string prefix;
            if (shape.alternate) {
                first.makeFolder("QUENDAL");
                second.makeFolder("QUENDAL");
                shared.write("LIB.FNT", before);
                libraryFile = shared / "LIB.FNT";
                fs::create_directory_symlink(shared.path(), work / "shared-link");
                drivesOne.push_back(drive('D', shared.path()));
                drivesTwo.push_back(drive('D', work / "shared-link"));
                prefix = kChooseAlternate;
            } else {
                first.write(kFonts, before);
                fs::create_directory_symlink(first / "QUENDAL", second / "QUENDAL");
                libraryFile = first / kFonts;
                prefix = kOptionsAndBack;
            }
            Instance one(work, "one", drivesOne, prefix + std::string(kRemoveFirst));
            Instance two(work, "two", drivesTwo, prefix + std::string(kRemoveSecondFont));
            Instance::End endOne = one.end(), endTwo = two.end();
            ASSERT_TRUE(endOne == Instance::End::Changed || endOne == Instance::End::NotWritten)
                << one.report();
            ASSERT_TRUE(endTwo == Instance::End::Changed || endTwo == Instance::End::NotWritten)
                << two.report();
            changes += (endOne == Instance::End::Changed) + (endTwo == Instance::End::Changed);
            const std::vector<uint8_t> now = readBytes(libraryFile);
            EXPECT_TRUE(now == expectedAfter(library, endOne == Instance::End::Changed,
                                             endTwo == Instance::End::Changed))
                << "first: " << one.report() << "\nsecond: " << two.report();
        }
        EXPECT_GT(changes, 0);
    }
}

// One interactive instance removing font 1's first block and one command changing the same
// library, the command started at moments spread over the instance's run so that some trials
// meet in the middle of a rewrite. Each library is the old one or the right new one for the
// changes reported done (the instance by its screen, the command by exit 0), a change refused
// says so with row 12 on either side, and neither leaves anything of its own behind.
TEST(InstanceAndCommand, OnOneLibraryLoseNoUpdate) {
    const LibraryBuilder library = sample("MLC", 9);
    const std::vector<uint8_t> source = support::patternData(30000, 9999);
    struct Case {
        const char* name;
        std::vector<std::string> arguments;  // after the library's path
        // The library after the changes reported done.
        std::function<std::vector<uint8_t>(bool instanceDone, bool commandDone)> expected;
    };
    const std::vector<Case> cases = {
        {"remove",
         {"--font", "Font 2", "--size", "8"},
         [&](bool i, bool c) { return expectedAfter(library, i, c); }},
        // The new font's block follows the others, so both changes in either order leave the
        // same bytes.
        {"add",
         {"SOURCE", "--name", "Font 4", "--size", "10", "--style", "bold+italic", "--proportional",
          "yes"},
         [&](bool i, bool c) {
             if (!c) return expectedAfter(library, i, false);
             LibraryBuilder after = i ? library.withoutBlock(0) : library;
             return after.font("Font 4").block(BuiltBlock{4, 2, 3, 0, 0, source}).bytes();
         }},
    };

    TempFolder timingDrive, timingWork;
    timingDrive.write(kFonts, library.bytes());
    const auto start = std::chrono::steady_clock::now();
    Instance timing(timingWork, "timing", {drive('C', timingDrive.path())}, kRemoveFirst);
    ASSERT_EQ(timing.end(), Instance::End::Changed) << timing.report();
    const auto whole = std::chrono::steady_clock::now() - start;

    constexpr int kTrials = 20;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int both = 0;
        for (int trial = 0; trial < kTrials; ++trial) {
            SCOPED_TRACE("trial " + std::to_string(trial));
            TempFolder c, work;
            c.write(kFonts, library.bytes());
            work.write("SOURCE.FNT", source);
            work.makeFolder("tmp");
            const fs::path libraryFile = c / kFonts;
            std::vector<std::string> command{"env", "TMPDIR=" + (work / "tmp").string(),
                                             GLYPHARY_BINARY, k.name, libraryFile.string()};
            for (const std::string& a : k.arguments)
                command.push_back(a == "SOURCE" ? (work / "SOURCE.FNT").string() : a);

            Instance instance(work, "instance", {drive('C', c.path())}, kRemoveFirst);
            std::this_thread::sleep_for(whole * trial / kTrials);
            Process running(command);
            const ProcessResult r = running.wait();
            const Instance::End end = instance.end();

            ASSERT_TRUE(end == Instance::End::Changed || end == Instance::End::NotWritten)
                << instance.report();
            // A change by the other program is worth trying again, and said so.
            const bool refused =
                r.status == 75 && r.err == "glyphary: " + libraryFile.string() + ": " +
                                               std::string(kNotWritten) +
                                               ": changed by another program since it was read\n";
            ASSERT_TRUE((r.status == 0 && r.err.empty()) || refused)
                << "status " << r.status << " " << r.err;
            const bool instanceDone = end == Instance::End::Changed, commandDone = r.status == 0;
            both += instanceDone && commandDone;
            EXPECT_TRUE(readBytes(libraryFile) == k.expected(instanceDone, commandDone))
                << "instance: " << instance.report() << "command: status " << r.status << " "
                << r.err;
            EXPECT_EQ(c.list(), std::vector<std::string>{"QUENDAL"});
            EXPECT_EQ(c.list("QUENDAL"), std::vector<std::string>{"FONTS.FNT"});
            EXPECT_TRUE(work.list("tmp").empty());
        }
        EXPECT_GT(both, 0) << "the two never both got their change in";
    }
}

// Whatever lies under the scratch file's name is never written through: a link there, to a file
// or to nothing, goes as a name and the rewrite goes on; a folder or a FIFO there is refused
// with row 12. What the names lead to stays as it was.
TEST(PlantedScratchName, IsNeverWrittenThrough) {
    const LibraryBuilder library = sample("MLC", 4, 2, 2, 100);
    struct Case {
        const char* name;
        std::function<int(const fs::path& scratch, const fs::path& outside)> plant;
        bool written;
    };
    const std::vector<Case> cases = {
        {"a link to another user's file",
         [](const fs::path& s, const fs::path& o) {
             return symlink((o / "private").c_str(), s.c_str());
         },
         true},
        {"a link to no file",
         [](const fs::path& s, const fs::path& o) {
             return symlink((o / "missing").c_str(), s.c_str());
         },
         true},
        {"a second name of another file",
         [](const fs::path& s, const fs::path& o) {
             return link((o / "private").c_str(), s.c_str());
         },
         true},
        {"a folder", [](const fs::path& s, const fs::path&) { return mkdir(s.c_str(), 0755); },
         false},
        {"a FIFO", [](const fs::path& s, const fs::path&) { return mkfifo(s.c_str(), 0666); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder drive, outside, work;
        drive.write(kFonts, library.bytes());
        outside.write("private", "someone else's private data");
        ASSERT_EQ(c.plant(drive / "TMP.ZUV", outside.path()), 0) << std::strerror(errno);

        Instance run(work, "run", {::drive('C', drive.path())}, kRemoveFirst);
        EXPECT_EQ(run.end(), c.written ? Instance::End::Changed : Instance::End::NotWritten)
            << run.report();
        EXPECT_TRUE(drive.read(kFonts) ==
                    (c.written ? library.withoutBlock(0).bytes() : library.bytes()));
        EXPECT_EQ(outside.list(), std::vector<std::string>{"private"});
        const std::vector<uint8_t> data = outside.read("private");
        EXPECT_TRUE(std::string(data.begin(), data.end()) == "someone else's private data")
            << "written through the name";
        EXPECT_NE(fs::symlink_status(drive / "TMP.ZUV").type(), fs::file_type::symlink);
    }
}

// Runs killed at moments spread over a rewrite leave the old library or the new one and at most
// one unfinished file beside it; one clean rewrite after them leaves nothing but the library.
TEST(KilledRuns, LeaveAtMostOneUnfinishedFileThatTheNextRewriteRemoves) {
    const LibraryBuilder library = sample("MLC", 5, 7, 40, 60000);
    const std::vector<uint8_t> before = library.bytes(), after = library.withoutBlock(0).bytes();
    TempFolder c, work;
    c.write(kFonts, before);
    const auto start = std::chrono::steady_clock::now();
    Instance timing(work, "timing", {drive('C', c.path())}, kRemoveFirst);
    ASSERT_EQ(timing.end(), Instance::End::Changed) << timing.report();
    const auto whole = std::chrono::steady_clock::now() - start;

    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        c.write(kFonts, before);
        Instance killed(work, "killed", {drive('C', c.path())}, kRemoveFirst);
        std::this_thread::sleep_for(whole * (20 + 5 * k) / 100);
        killed.process->signal(SIGKILL);
        killed.process->wait();
        const std::vector<uint8_t> now = c.read(kFonts);
        EXPECT_TRUE(now == before || now == after);
        EXPECT_LE(c.list("QUENDAL").size(), 2u) << "more than one unfinished file";
    }
    c.write(kFonts, before);
    Instance clean(work, "clean", {drive('C', c.path())}, std::string(kRemoveFirst) + "Esc\n");
    EXPECT_EQ(clean.process->wait().status, 0) << clean.report();
    EXPECT_TRUE(c.read(kFonts) == after);
    EXPECT_EQ(c.list("QUENDAL"), std::vector<std::string>{"FONTS.FNT"});
    EXPECT_EQ(c.list(), std::vector<std::string>{"QUENDAL"});
}

// An access ACL in its stored form: the owner may read and write, one more user and the group
// may read, others nothing (mode 0640).
std::string accessAcl(uint32_t otherUser) {
    std::string acl;
    auto put = [&acl](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    put(2, 4);  // the version
    struct Entry {
        uint16_t tag, permissions;
        uint32_t id;
    };
    for (Entry e :
         {Entry{0x01, 6, 0xFFFFFFFF}, Entry{0x02, 4, otherUser}, Entry{0x04, 4, 0xFFFFFFFF},
          Entry{0x10, 4, 0xFFFFFFFF}, Entry{0x20, 0, 0xFFFFFFFF}}) {
        put(e.tag, 2);
        put(e.permissions, 2);
        put(e.id, 4);
    }
    return acl;
}

std::optional<std::string> attribute(const fs::path& file, const char* name) {
    std::string value(256, '\0');
    ssize_t n = getxattr(file.c_str(), name, value.data(), value.size());
    if (n < 0) return std::nullopt;
    value.resize(static_cast<size_t>(n));
    return value;
}

// A rewrite keeps the library's mode, its owner and group, and its extended attributes, an ACL
// among them. The owner is another user's only where the test runs as root.
TEST(LibraryAttributes, SurviveARewrite) {
    const LibraryBuilder library = sample("MLC", 6, 2, 2, 100);
    TempFolder c, work;
    c.write(kFonts, library.bytes());
    const fs::path file = c / kFonts;
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0) << std::strerror(errno);
    } else {
        std::cout << "[ note ] not root: the library stays the tester's own\n";
    }
    std::vector<std::pair<const char*, std::string>> attributes;
    for (auto [name, value] : {std::pair<const char*, std::string>{"user.glyphary.note", "kept"},
                               {"system.posix_acl_access", accessAcl(65533)}}) {
        if (setxattr(file.c_str(), name, value.data(), value.size(), 0) == 0) {
            attributes.emplace_back(name, *attribute(file, name));
        } else {
            std::cout << "[ note ] " << name << " cannot be set here: " << std::strerror(errno)
                      << "\n";
        }
    }
    struct stat was {};
    ASSERT_EQ(stat(file.c_str(), &was), 0);

    Instance run(work, "run", {drive('C', c.path())}, std::string(kRemoveFirst) + "Esc\n");
    EXPECT_EQ(run.process->wait().status, 0) << run.report();
    EXPECT_TRUE(c.read(kFonts) == library.withoutBlock(0).bytes());
    struct stat now {};
    ASSERT_EQ(stat(file.c_str(), &now), 0);
    EXPECT_EQ(now.st_mode & 07777, 0640u);
    EXPECT_EQ(now.st_uid, was.st_uid);
    EXPECT_EQ(now.st_gid, was.st_gid);
    for (const auto& [name, value] : attributes)
        EXPECT_EQ(attribute(file, name), value) << name;
}

// A user who may not give the library to its owner keeps its group, where they belong to it, and
// its mode. Needs root and setpriv, to run Glyphary as another user.
TEST(LibraryAttributes, AUserKeepsTheGroupTheyBelongTo) {
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "needs root and setpriv to run Glyphary as another user";
    constexpr gid_t kShared = 4242;
    constexpr uid_t kUser = 65534;
    const LibraryBuilder library = sample("MLC", 8, 2, 2, 100);
    TempFolder c, work;
    c.write(kFonts, library.bytes());
    work.write("remove.keys", std::string(kRemoveFirst) + "Esc\n");
    // A drive that the group may write to, and a library of root's that the group may write.
    for (const fs::path& p : {c.path(), c / "QUENDAL", c / kFonts}) {
        ASSERT_EQ(chown(p.c_str(), 0, kShared), 0);
        ASSERT_EQ(chmod(p.c_str(), p == c / kFonts ? 0664 : 0775), 0);
    }
    ASSERT_EQ(chmod(work.path().c_str(), 0755), 0);

    ProcessResult r = terminal::runProcess(
        {"/usr/bin/setpriv", "--reuid=" + std::to_string(kUser), "--regid=" + std::to_string(kUser),
         "--groups=" + std::to_string(kShared), GLYPHARY_BINARY, "--drive", drive('C', c.path()),
         "--keys", (work / "remove.keys").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(c.read(kFonts) == library.withoutBlock(0).bytes());
    struct stat now {};
    ASSERT_EQ(stat((c / kFonts).c_str(), &now), 0);
    EXPECT_EQ(now.st_uid, kUser) << "the user may not give it away";
    EXPECT_EQ(now.st_gid, kShared);
    EXPECT_EQ(now.st_mode & 07777, 0664u);
    EXPECT_EQ(c.list("QUENDAL"), std::vector<std::string>{"FONTS.FNT"});
}

// A library that is a link onto another file system is rewritten where the link leads, and the
// link stays a link. Needs a tmpfs mount, which only some machines allow.
TEST(LinkedLibrary, OnAnotherFileSystemIsRewrittenThroughItsLink) {
    const LibraryBuilder library = sample("MLC", 7, 2, 3, 1000);
    TempFolder c, elsewhere, work;
    if (mount("tmpfs", elsewhere.path().c_str(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    struct Unmount {
        fs::path at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{elsewhere.path()};
    elsewhere.write("LIB.FNT", library.bytes());
    c.makeFolder("QUENDAL");
    fs::create_symlink(elsewhere / "LIB.FNT", c / kFonts);

    Instance run(work, "run", {drive('C', c.path())}, std::string(kRemoveFirst) + "Esc\n");
    EXPECT_EQ(run.process->wait().status, 0) << run.report();
    EXPECT_TRUE(fs::is_symlink(c / kFonts));
    EXPECT_TRUE(elsewhere.read("LIB.FNT") == library.withoutBlock(0).bytes());
    EXPECT_EQ(elsewhere.list(), std::vector<std::string>{"LIB.FNT"});
    EXPECT_EQ(c.list("QUENDAL"), std::vector<std::string>{"FONTS.FNT"});
}

}  // namespace
