// salvage through the real binary on libraries damaged in the ways a copy or a disk damages
// them: NEW must be sound and hold exactly the intact, named blocks, the intact unnamed ones go
// aside, DAMAGED stays as it was, and the exit status says how it went.
#include <gtest/gtest.h>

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
        {"cut short in the last block", [](auto& f) { f.resize(f.size() - 20); }, {12}, {}},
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
             f.resize(f.size() - 1);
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
    EXPECT_EQ(s.result.status, 2);
    EXPECT_FALSE(cli.folder.exists("new.fnt"));
    s = salvage(cli, {'M', 'L', 'C'});
    EXPECT_EQ(s.result.status, 2);
    EXPECT_FALSE(cli.folder.exists("new.fnt"));

    cli.folder.write("new.fnt", "mine");
    s = salvage(cli, b.bytes());
    EXPECT_EQ(s.result.status, 2);
    EXPECT_EQ(s.result.err, "glyphary: new.fnt: File exists\n");
    EXPECT_EQ(cli.folder.read("new.fnt"), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
}

}  // namespace
