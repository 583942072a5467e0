// The order in which the real binary puts a rewritten library on the disk, seen in its system
// calls: the new file flushed, then renamed over the library, then the library's folder flushed.
#include <gtest/gtest.h>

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

// One traced call: a flush of `path`, or a rename of `path` to `to`.
struct Traced {
    bool rename = false;
    std::string path;
    std::string to;
};

// The flushes and renames that succeeded, in order, from strace's output with -y (each
// descriptor shown with its path): "fsync(5</d/QUENDAL>) = 0", "rename("/d/a", "/d/b") = 0",
// renameat and renameat2 with a folder before each path; with -f a process number first.
std::vector<Traced> parse(const std::string& trace) {
    std::vector<Traced> calls;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const size_t name = line.find_first_not_of("0123456789 ");
        if (name == std::string::npos || !line.ends_with("= 0")) continue;
        const std::string_view call = std::string_view(line).substr(name);
        if (call.starts_with("fsync(") || call.starts_with("fdatasync(")) {
            const size_t open = line.find('<'), close = line.rfind(">)");
            if (open != std::string::npos && close != std::string::npos && open < close)
                calls.push_back({false, line.substr(open + 1, close - open - 1), ""});
        } else if (call.starts_with("rename")) {
            std::vector<std::string> quoted;
            for (size_t at = line.find('"'); at != std::string::npos && quoted.size() < 2;) {
                const size_t end = line.find('"', at + 1);
                if (end == std::string::npos) break;
                quoted.push_back(line.substr(at + 1, end - at - 1));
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

TEST(Durability, ARewriteFlushesTheNewFileThenRenamesItThenFlushesTheFolder) {
    if (terminal::runProcess({"strace", "-qq", "-o", "/dev/null", "true"}).status != 0)
        GTEST_SKIP() << "strace cannot be had here, so the real binary's order is not checked";
    support::TempFolder c;
    support::LibraryBuilder library;
    library.font("Roman").block(1, 0, 0, 300);
    c.write("QUENDAL/FONTS.FNT", library.bytes());
    // Remove All Fonts, " Yes", then Esc ends the program.
    c.write("empty.keys", "Down\nDown\nDown\nEnter\nRight\nEnter\nEsc\n");
    const fs::path trace = c / "trace.txt";
    terminal::ProcessResult run = terminal::runProcess(
        // A sanitized build's leak check cannot run under a tracer.
        {"strace", "-f", "-y", "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0", "-o", trace.string(),
         "-e", "trace=fsync,fdatasync,rename,renameat,renameat2", GLYPHARY_BINARY, "--drive",
         "C=" + c.path().string(), "--keys", (c / "empty.keys").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(c.read("QUENDAL/FONTS.FNT").size(), 10u) << "the library was not rewritten";

    const std::vector<Traced> calls = parse(readText(trace));
    const std::string libraryFile = fs::canonical(c / "QUENDAL/FONTS.FNT").string();
    const std::string folder = fs::canonical(c / "QUENDAL").string();
    std::optional<size_t> renamed;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].rename && calls[i].to == libraryFile) renamed = i;
    ASSERT_TRUE(renamed) << "no rename onto the library:\n" << readText(trace);
    const std::string newFile = calls[*renamed].path;
    bool flushedBefore = false, folderAfter = false;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].rename) continue;
        if (i < *renamed && calls[i].path == newFile) flushedBefore = true;
        if (i > *renamed && calls[i].path == folder) folderAfter = true;
    }
    EXPECT_TRUE(flushedBefore) << newFile << " was not flushed before the rename:\n"
                               << readText(trace);
    EXPECT_TRUE(folderAfter) << folder << " was not flushed after the rename:\n" << readText(trace);
}

}  // namespace
