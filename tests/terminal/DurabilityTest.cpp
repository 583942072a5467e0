// The order in which the real binary puts a rewritten library, or a file the command line makes,
// on the disk, seen in its system calls: the new file flushed, then given its name (renamed over
// the library, or linked), then its folder flushed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Process.h"
#include "dos/TempFolder.h"
#include "library/LibraryBuilder.h"

namespace {

namespace fs = std::filesystem;

// One traced call: a flush of `path` (of every file of its file system, for syncfs), or a
// rename or link of `path` to `to`.
struct Traced {
    bool rename = false;
    std::string path;
    std::string to;
    bool everything = false;
};

// The flushes and renames that succeeded, in order, from strace's output with -y (each
// descriptor shown with its path): "fsync(5</d/QUENDAL>) = 0", "syncfs(3</d>) = 0",
// "rename("/d/a", "/d/b") = 0", renameat, renameat2 and linkat with a folder before each path
// ("3</d>, "a""); with -f a process number first.
std::vector<Traced> parse(const std::string& trace) {
    std::vector<Traced> calls;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const size_t name = line.find_first_not_of("0123456789 ");
        if (name == std::string::npos || !line.ends_with("= 0")) continue;
        const std::string_view call = std::string_view(line).substr(name);
        const bool syncfs = call.starts_with("syncfs(");
        if (syncfs || call.starts_with("fsync(") || call.starts_with("fdatasync(")) {
            // A file not yet named shows as "<FOLDER/#INODE>(deleted)".
            const size_t open = line.find('<');
            const size_t close = open == std::string::npos ? open : line.find('>', open);
            if (close == std::string::npos) continue;
            std::string path = line.substr(open + 1, close - open - 1);
            if (std::string_view(line).substr(close + 1).starts_with("(deleted)"))
                path += "(deleted)";
            calls.push_back({false, path, "", syncfs});
        } else if (call.starts_with("rename") || call.starts_with("linkat(")) {
            std::vector<std::string> quoted;
            for (size_t at = line.find('"'); at != std::string::npos && quoted.size() < 2;) {
                const size_t end = line.find('"', at + 1);
                if (end == std::string::npos) break;
                std::string path = line.substr(at + 1, end - at - 1);
                // A relative path after a folder's descriptor is in that folder.
                if (!path.starts_with("/") && at >= 3 && line.compare(at - 3, 3, ">, ") == 0) {
                    const size_t folder = line.rfind('<', at - 3);
                    if (folder != std::string::npos)
                        path = line.substr(folder + 1, at - 4 - folder) + "/" + path;
                }
                quoted.push_back(path);
                at = line.find('"', end + 1);
            }
            if (quoted.size() == 2) calls.push_back({true, quoted[0], quoted[1]});
        }
    }
    return calls;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool canTrace() {
    return terminal::runProcess({"strace", "-qq", "-o", "/dev/null", "true"}).status == 0;
}

// Runs the binary with `arguments` under strace and gives back the flushes and namings it made.
std::vector<Traced> traced(const fs::path& trace, std::vector<std::string> arguments) {
    std::vector<std::string> command = {
        // A sanitized build's leak check cannot run under a tracer.
        "strace",       "-f",
        "-y",           "-qq",
        "-E",           "ASAN_OPTIONS=detect_leaks=0",
        "-o",           trace.string(),
        "-e",           "trace=fsync,fdatasync,syncfs,rename,renameat,renameat2,linkat",
        GLYPHARY_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    terminal::ProcessResult run = terminal::runProcess(command);
    EXPECT_EQ(run.status, 0) << run.err;
    return parse(readText(trace));
}

// Checks that `file` got its name from a file flushed before, and that `folder` was flushed
// after. A file made under its own name (where the file system has no unnamed files) is named
// when it is made: its own flush stands for the naming.
void expectSafeOrder(const std::vector<Traced>& calls, const std::string& file,
                     const std::string& folder, const std::string& trace) {
    std::optional<size_t> named;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].rename ? calls[i].to == file : calls[i].path == file) named = i;
    ASSERT_TRUE(named) << file << " was neither named nor flushed:\n" << trace;
    const std::string flushed = calls[*named].rename ? calls[*named].path : file;
    bool flushedBefore = !calls[*named].rename, folderAfter = false;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].rename) continue;
        if (i < *named && (calls[i].path == flushed || calls[i].path.ends_with("(deleted)") ||
                           calls[i].everything))
            flushedBefore = true;
        if (i > *named && calls[i].path == folder) folderAfter = true;
    }
    EXPECT_TRUE(flushedBefore) << flushed << " was not flushed before it was named:\n" << trace;
    EXPECT_TRUE(folderAfter) << folder << " was not flushed after " << file << " was named:\n"
                             << trace;
}

TEST(Durability, ARewriteFlushesTheNewFileThenRenamesItThenFlushesTheFolder) {
    if (!canTrace())
        GTEST_SKIP() << "strace cannot be had here, so the real binary's order is not checked";
    support::TempFolder c;
    support::LibraryBuilder library;
    library.font("Roman").block(1, 0, 0, 300);
    c.write("QUENDAL/FONTS.FNT", library.bytes());
    // Remove All Fonts, " Yes", then Esc ends the program.
    c.write("empty.keys", "Down\nDown\nDown\nEnter\nRight\nEnter\nEsc\n");
    const fs::path trace = c / "trace.txt";
    const std::vector<Traced> calls =
        traced(trace, {"--drive", "C=" + c.path().string(), "--keys", (c / "empty.keys").string()});
    ASSERT_EQ(c.read("QUENDAL/FONTS.FNT").size(), 10u) << "the library was not rewritten";
    // Only a rename puts a rewritten library in place.
    const std::string libraryFile = fs::canonical(c / "QUENDAL/FONTS.FNT").string();
    bool renamed = false;
    for (const Traced& call : calls)
        renamed = renamed || (call.rename && call.to == libraryFile);
    EXPECT_TRUE(renamed) << "no rename onto the library:\n" << readText(trace);
    expectSafeOrder(calls, libraryFile, fs::canonical(c / "QUENDAL").string(), readText(trace));
    // The new file is flushed once, by its writer: the commit does not flush it again. (A file
    // made unnamed shows as deleted, whatever name it has since taken.)
    const auto rename = std::find_if(calls.begin(), calls.end(), [&](const Traced& call) {
        return call.rename && call.to == libraryFile;
    });
    ASSERT_NE(rename, calls.end());
    const auto flushes = std::count_if(calls.begin(), rename, [&](const Traced& call) {
        return !call.rename && (call.path == rename->path || call.path.ends_with("(deleted)"));
    });
    EXPECT_EQ(flushes, 1) << readText(trace);
}

// The files the command line makes under a name of the user's (create's library, salvage's new
// library and extract's fonts) come through one maker; create shows its order.
TEST(Durability, ANewFileOfTheCommandLineIsFlushedThenNamedThenItsFolderFlushed) {
    if (!canTrace())
        GTEST_SKIP() << "strace cannot be had here, so the real binary's order is not checked";
    support::TempFolder c;
    const fs::path trace = c / "trace.txt";
    const std::string folder = fs::canonical(c.path()).string();
    const std::vector<Traced> calls =
        traced(trace, {"create", (c / "new.fnt").string(), "--proportional"});
    ASSERT_EQ(c.read("new.fnt").size(), 10u);
    expectSafeOrder(calls, folder + "/new.fnt", folder, readText(trace));
}

}  // namespace

// extract puts its files on the disk together: every file flushed before any is named, then
// each named, then the folder flushed once, however many files there are.
TEST(Durability, ExtractFlushesItsFilesTogetherThenNamesThemThenFlushesTheFolderOnce) {
    if (!canTrace())
        GTEST_SKIP() << "strace cannot be had here, so the real binary's order is not checked";
    support::TempFolder c;
    support::LibraryBuilder library;
    library.font("Roman").font("Swiss");
    for (uint8_t p = 0; p < 14; ++p)
        library.block(1, p, 0, 100 + p).block(2, p, 3, 7000 + p);
    c.write("lib.fnt", library.bytes());
    c.makeFolder("out");
    const fs::path trace = c / "trace.txt";
    const std::vector<Traced> calls =
        traced(trace, {"extract", (c / "lib.fnt").string(), "--into", (c / "out").string()});
    const std::vector<std::string> files = c.list("out");
    ASSERT_EQ(files.size(), library.blocks().size());
    const std::string folder = fs::canonical(c / "out").string();
    for (const std::string& file : files)
        expectSafeOrder(calls, folder + "/" + file, folder, readText(trace));
    size_t flushes = 0, firstName = calls.size(), lastFlush = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].rename) {
            firstName = std::min(firstName, i);
        } else {
            ++flushes;
            if (calls[i].path != folder) lastFlush = i;
        }
    }
    EXPECT_LT(lastFlush, firstName) << "a file was flushed after one was named:\n"
                                    << readText(trace);
    const bool together =
        std::any_of(calls.begin(), calls.end(), [](const Traced& call) { return call.everything; });
    // One flush for all the files where the file system allows it, else one a file; one for
    // the folder.
    EXPECT_EQ(flushes, together ? 2u : files.size() + 1) << readText(trace);
}
