// salvage through the real binary on libraries damaged in the ways a copy or a disk damages
// them: NEW must be sound and hold exactly the intact, named blocks, the intact unnamed ones go
// aside, DAMAGED stays as it was, and the exit status says how it went.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "CliRun.h"
#include "common/LittleEndian.h"
#include "library/LibraryBuilder.h"

namespace {

using clitest::Cli;
using support::LibraryBuilder;

// Four fonts and nine blocks, the large one in the middle.
LibraryBuilder sample() {
    LibraryBuilder b = support::threeFontSample();
    b.font("Big").block(4, 12, 1, 70000, 7).block(3, 5, 0, 60);
    return b;
}

struct Salvaged {
    terminal::ProcessResult result;
    std::vector<uint8_t> after;  // DAMAGED after the run
};

Salvaged salvage(Cli& cli, const std::vector<uint8_t>& damaged) {
    cli.folder.write("bad.fnt", damaged);
    Salvaged s{cli.run({"salvage", "bad.fnt", "new.fnt"}), cli.folder.read("bad.fnt")};
    EXPECT_EQ(s.after, damaged) << "DAMAGED was changed";
    if (cli.folder.exists("new.fnt") && s.result.status <= 1) {  // NEW made by the run
        EXPECT_EQ(cli.run({"check", "new.fnt"}).out, "new.fnt: sound\n");
    }
    EXPECT_FALSE(cli.leftovers());
    return s;
}

TEST(Salvage, ASoundLibraryIsCopiedWhole) {
    Cli cli;
    const LibraryBuilder b = sample();
    const Salvaged s = salvage(cli, b.bytes());
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(cli.folder.read("new.fnt"), b.bytes());
    EXPECT_NE(s.result.out.find("kept \"Big\" 72 points bold: 70000 bytes from byte " +
                                std::to_string(b.blockPosition(11)) + "\n"),
              std::string::npos)
        << s.result.out;
    EXPECT_EQ(cli.folder.list(), (std::vector<std::string>{"bad.fnt", "new.fnt"}));
}

TEST(Salvage, EachDamageLosesOnlyWhatItTouched) {
    const LibraryBuilder b = sample();
    const std::vector<uint8_t> good = b.bytes();
    auto offsetField = [](uint16_t font, uint8_t p, uint8_t s) {
        return 10 + 470 * (font - 1u) + library::offsetField(p, s);
    };
    struct Case {
        std::string name;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::vector<size_t> lost;   // blocks (file order) NEW lacks
        std::vector<size_t> aside;  // of those, the ones written aside, in order
    };
    const std::vector<Case> cases = {
        {"cut short in the last block", [](auto& f) { f.erase(f.end() - 20, f.end()); }, {12}, {}},
        {"cut short in the large block's header",
         [&](auto& f) { f.resize(b.blockPosition(11) + 6); },
         {11, 12},
         {}},
        {"one block's length made longer",
         [&](auto& f) { le::putDword(f, b.blockPosition(5) + 7, 36 + 151); },
         {5},
         {}},
        {"one block's length made shorter",
         [&](auto& f) { le::putDword(f, b.blockPosition(11) + 7, 1000); },
         {11},
         {}},
        {"one directory offset made wild",
         [&](auto& f) { le::putDword(f, offsetField(2, 2, 6), 0x7FFFFF00); },
         {9},
         {9}},
        // Two offsets name one block: neither can be trusted with it.
        {"an offset naming another font's block",
         [&](auto& f) { le::putDword(f, offsetField(1, 3, 0), b.blockPosition(10)); },
         {6, 10},
         {6, 10}},
        {"several at once",
         [&](auto& f) {
             le::putDword(f, offsetField(1, 0, 1), 3);
             le::putDword(f, b.blockPosition(4) + 7, 9);
             f.pop_back();
         },
         {1, 4, 12},
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cli cli;
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        const Salvaged s = salvage(cli, bad);
        EXPECT_EQ(s.result.status, 1) << s.result.err;
        LibraryBuilder expected = b;
        for (auto lost = c.lost.rbegin(); lost != c.lost.rend(); ++lost)
            expected = expected.withoutBlock(*lost);
        EXPECT_EQ(cli.folder.read("new.fnt"), expected.bytes()) << s.result.out;
        for (size_t i = 0; i < c.aside.size(); ++i) {
            const std::string name = "new.fnt.lost-" + std::to_string(i + 1);
            EXPECT_EQ(cli.folder.read(name), b.blocks()[c.aside[i]].data) << name;
            EXPECT_NE(s.result.out.find("aside " + name + ": "), std::string::npos);
        }
        EXPECT_EQ(cli.folder.list().size(), 2 + c.aside.size());
        EXPECT_NE(s.result.out.find("\nlost "), std::string::npos) << s.result.out;
    }
}

TEST(Salvage, AnOverwrittenDirectoryPutsEveryBlockAside) {
    Cli cli;
    const LibraryBuilder b = sample();
    std::vector<uint8_t> bad = b.bytes();
    std::fill(bad.begin() + 10, bad.begin() + b.blockPosition(0), uint8_t{0xA5});
    cli.folder.write("new.fnt.lost-2", "taken");
    const Salvaged s = salvage(cli, bad);
    EXPECT_EQ(s.result.status, 1) << s.result.err;
    // The header alone, its other bytes as they were.
    std::vector<uint8_t> header = b.bytes();
    header.resize(10);
    header[3] = 0;
    EXPECT_EQ(cli.folder.read("new.fnt"), header);
    // Every block aside, in the order they lay in, past a name that was taken.
    for (size_t i = 0, n = 1; i < b.blocks().size(); ++i, ++n) {
        if (n == 2) ++n;
        EXPECT_EQ(cli.folder.read("new.fnt.lost-" + std::to_string(n)), b.blocks()[i].data) << i;
    }
    EXPECT_EQ(cli.folder.read("new.fnt.lost-2"), (std::vector<uint8_t>{'t', 'a', 'k', 'e', 'n'}));
    EXPECT_NE(s.result.out.find("new.fnt: 0 kept, 13 written aside, "), std::string::npos)
        << s.result.out;
}

TEST(Salvage, AFontCountMadeWildFindsTheBlocksByTheirMarks) {
    const LibraryBuilder b = sample();
    for (uint8_t count : {uint8_t{2}, uint8_t{200}}) {
        SCOPED_TRACE(int{count});
        Cli cli;
        std::vector<uint8_t> bad = b.bytes();
        bad[3] = count;
        const Salvaged s = salvage(cli, bad);
        // Too few fonts: the blocks of the other two have no entry to name them.
        if (count == 2) {
            EXPECT_EQ(s.result.status, 1);
            EXPECT_EQ(cli.folder.list().size(), 2 + 2u + 1u) << s.result.out;
        } else {
            EXPECT_EQ(s.result.status, 0) << s.result.out;
            EXPECT_EQ(cli.folder.read("new.fnt"), b.bytes());
        }
    }
}

TEST(Salvage, NothingToSaveAndANameInUse) {
    Cli cli;
    const LibraryBuilder b = sample();
    // Every block's mark gone: nothing can be trusted.
    std::vector<uint8_t> bad = b.bytes();
    for (size_t i = 0; i < b.blocks().size(); ++i)
        le::putDword(bad, b.blockPosition(i), 1);
    Salvaged s = salvage(cli, bad);
    EXPECT_EQ(s.result.status, 3);
    EXPECT_EQ(s.result.out, "");
    EXPECT_EQ(s.result.err, "glyphary: bad.fnt: no block of a library found\n");
    EXPECT_FALSE(cli.folder.exists("new.fnt"));
    s = salvage(cli, {'M', 'L', 'C'});
    EXPECT_EQ(s.result.status, 3);
    EXPECT_FALSE(cli.folder.exists("new.fnt"));

    cli.folder.write("new.fnt", "mine");
    s = salvage(cli, b.bytes());
    EXPECT_EQ(s.result.status, 3);
    EXPECT_EQ(s.result.err, "glyphary: new.fnt: File exists\n");
    EXPECT_EQ(cli.folder.read("new.fnt"), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
}

// The search for the next mark reads 64 KiB at a time: a mark that ends a chunk, straddles its
// edge by one, two or three bytes, or begins the next one is found all the same. Breaking the
// second block's mark makes the first not intact either, so the search starts just after the
// first block's position.
TEST(Salvage, AMarkAtTheEdgeOfARead) {
    for (const uint32_t past : {0u, 1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("the mark begins " + std::to_string(past) + " bytes before the edge");
        LibraryBuilder b;
        b.font("Roman").block(1, 0, 0, 30);
        const uint32_t before = b.blockPosition(1) + 11 - (b.blockPosition(0) + 1);
        b.block(1, 1, 0, 65536 - past - before).block(1, 2, 0, 40, 7);
        ASSERT_EQ(b.blockPosition(2) - (b.blockPosition(0) + 1), 65536 - past);
        std::vector<uint8_t> bad = b.bytes();
        le::putDword(bad, b.blockPosition(1), 1);
        Cli cli;
        const Salvaged s = salvage(cli, bad);
        EXPECT_EQ(s.result.status, 1) << s.result.err;
        EXPECT_EQ(cli.folder.read("new.fnt"), b.withoutBlock(1).withoutBlock(0).bytes())
            << s.result.out;
    }
}

// Losses of one kind past the first three are told in one line.
TEST(Salvage, RepeatedLossesOfAKindAreSummedUp) {
    Cli cli;
    LibraryBuilder b;
    b.font("Roman");
    for (uint8_t p = 0; p < 10; ++p)
        b.block(1, p, 0, 30);
    std::vector<uint8_t> bad = b.bytes();
    for (uint8_t p = 0; p < 10; ++p)
        le::putDword(bad, 10 + library::offsetField(p, 0), b.blockPosition(p) + 1);
    const Salvaged s = salvage(cli, bad);
    EXPECT_EQ(s.result.status, 1);
    EXPECT_EQ(cli.folder.list().size(), 2 + 10u);
    const std::string told = "lost \"Roman\" 8 points normal: no intact block at byte " +
                             std::to_string(b.blockPosition(0) + 1) + "\n";
    EXPECT_NE(s.result.out.find(told), std::string::npos) << s.result.out;
    EXPECT_NE(s.result.out.find("\nlost 7 more directory offsets with no intact block where they "
                                "point\nnew.fnt: 0 kept, 10 written aside, 10 directory offsets "
                                "and 0 bytes lost\n"),
              std::string::npos)
        << s.result.out;
}

// A file of `count` block headers one after another, each holding `data` bytes of its own, and
// none that a directory names.
std::vector<uint8_t> headersOnly(uint32_t count, uint32_t data) {
    std::vector<uint8_t> bytes = LibraryBuilder().bytes();
    for (uint32_t i = 0; i < count; ++i) {
        const auto at = static_cast<uint32_t>(bytes.size());
        std::array<uint8_t, 11> header{};
        library::BlockHeader{at + 11, 0, 0, data}.encode(header);
        bytes.insert(bytes.end(), header.begin(), header.end());
        bytes.insert(bytes.end(), data, uint8_t{'x'});
    }
    return bytes;
}

// The peak memory of a run of the binary, in KiB.
long peakMemoryKiB(const Cli& cli, const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {GLYPHARY_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : command)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string tmp = "TMPDIR=" + cli.tmp.path().string();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        if (::chdir(cli.folder.path().c_str()) == 0) {
            ::putenv(const_cast<char*>(tmp.c_str()));
            ::execv(argv[0], argv.data());
        }
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return -1;
    return usage.ru_maxrss;
}

// Garbage of block headers: nothing that holds no data is set aside, at most as many blocks as a
// library holds are, and the memory does not grow with the file.
TEST(Salvage, HeadersWithoutALibraryAreBoundedInFilesAndMemory) {
    Cli cli;
    // Empty blocks: nothing holds data, so nothing could be saved, said once.
    Salvaged s = salvage(cli, headersOnly(100001, 0));
    EXPECT_EQ(s.result.status, 3);
    EXPECT_EQ(s.result.out, "");
    EXPECT_EQ(s.result.err,
              "glyphary: bad.fnt: no block that holds data found: nothing could be saved\n");
    EXPECT_EQ(cli.folder.list(), std::vector<std::string>{"bad.fnt"});

    // Blocks of one byte: the first 784 aside, the rest told in one line.
    s = salvage(cli, headersOnly(900, 1));
    EXPECT_EQ(s.result.status, 1) << s.result.err;
    EXPECT_EQ(cli.folder.list().size(), 2 + 784u);
    EXPECT_TRUE(cli.folder.exists("new.fnt.lost-784"));
    EXPECT_NE(s.result.out.find("\nlost 113 more blocks named by no sound entry, past the 784 set "
                                "aside, 1356 bytes\n"),
              std::string::npos)
        << s.result.out.substr(s.result.out.size() - 600);
    EXPECT_EQ(std::count(s.result.out.begin(), s.result.out.end(), '\n'), 784 + 3 + 1 + 1);

    // Twenty times the garbage takes no more memory.
    cli.folder.write("small.fnt", headersOnly(20000, 0));
    cli.folder.write("large.fnt", headersOnly(400000, 0));
    const long small = peakMemoryKiB(cli, {"salvage", "small.fnt", "a.fnt"});
    const long large = peakMemoryKiB(cli, {"salvage", "large.fnt", "b.fnt"});
    ASSERT_GT(small, 0);
    EXPECT_LT(large, small + 1024) << small << " KiB for 20,000 headers";
}

}  // namespace
