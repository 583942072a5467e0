// Browsing a library: the header and directory in memory, the damaged check, the sizes of a
// font and the block of a font, size and style.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "library/Directory.h"
#include "library/LibraryBuilder.h"
#include "library/LibraryRig.h"

namespace {

using library::Status;
using support::LibraryBuilder;
using support::LibraryRig;

constexpr std::string_view kNoFontsText = "Your Font File has NO fonts in it!";

// Two fonts and three blocks: A holds 10-point Normal and Bold, B 12-point Italic.
LibraryBuilder twoFonts() {
    // The arguments of block are the font (from 1), size index, style index and data length. With
    // the 10-byte header, two 470-byte entries and an 11-byte header before each block's data, the
    // blocks lie at 950, 966 and 984, and the file ends at 995, as the last block has no data.
    LibraryBuilder b;
    b.font("Alpha").font("Beta").block(1, 2, 0, 5).block(2, 3, 2, 7).block(1, 2, 1, 0);
    return b;
}

TEST(ReadDirectory, LoadsTheHeaderAndExactlyTheEntries) {
    LibraryRig r;
    auto file = twoFonts().bytes();
    r.write(file);
    // Taken before the directory is loaded, so that the last check can show that releasing it
    // gives back the whole block.
    const uint32_t freeBefore = r.dos().largestFreeParagraphs();
    dos::Handle h = r.open();
    ASSERT_EQ(library::readDirectory(r.library, h), Status::Done);
    EXPECT_EQ(r.library.state.header.fontCount(), 2);
    EXPECT_TRUE(r.library.state.header.hasSignature("MLC"));
    // 940 bytes ask for 940 / 16 + 1 paragraphs.
    std::span<uint8_t> copy = r.library.state.directory.bytes();
    ASSERT_EQ(copy.size(), 59u * 16);
    // The directory follows the 10-byte header, so entry 1 starts at byte 10 of the file. The copy
    // has 944 bytes, and the four past the two entries are left out of the comparison.
    EXPECT_TRUE(std::equal(copy.begin(), copy.begin() + 940, file.begin() + 10));
    EXPECT_EQ(support::fontNameOf(file, 2), "Beta");
    library::releaseDirectory(r.library);
    EXPECT_EQ(r.library.state.directory.segment(), 0);
    EXPECT_EQ(r.dos().largestFreeParagraphs(), freeBefore);
    r.dos().close(h);
}

// An empty file, a short one and a header that counts no fonts give the same status, and none of
// them may leave a directory block allocated.
TEST(ReadDirectory, NoFontsDrawsNothingAndHoldsNothing) {
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"an empty file", {}},
        {"a file shorter than a header, whose fourth byte would count fonts",
         {'M', 'L', 'C', 2, 0}},
        {"a header with fontCount 0", LibraryBuilder("A&C").bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryRig r("Enter\n");
        r.write(c.bytes);
        dos::Handle h = r.open();
        EXPECT_EQ(library::readDirectory(r.library, h), Status::NoFonts);
        // The Choose a Font list shows the NO-fonts box for this status.
        EXPECT_FALSE(r.shown(kNoFontsText));
        EXPECT_TRUE(r.rig.host.calls().empty());
        EXPECT_EQ(r.library.state.directory.segment(), 0);
        // With fewer than 10 bytes there is no whole header, so the one in memory must stay at its
        // defaults; otherwise the 2 in the five-byte file would pass for a font count.
        if (c.bytes.size() < 10) {
            EXPECT_EQ(r.library.state.header.bytes, library::LibraryHeader{}.bytes);
        }
        r.dos().close(h);
    }
}

TEST(ReadDirectory, DamagedOrWithoutMemoryHoldsNothing) {
    LibraryRig r;
    auto file = twoFonts().bytes();
    const uint32_t freeBefore = r.dos().largestFreeParagraphs();

    file.push_back(0);  // a stray byte after the last block
    // Eleven bytes: a header without fonts and one byte more. The font count of 0 must not hide
    // the damage behind NoFonts.
    std::vector<uint8_t> noFontsAndMore = LibraryBuilder().bytes();
    noFontsAndMore.push_back(0);
    for (const std::vector<uint8_t>& damaged : {file, noFontsAndMore}) {
        r.write(damaged);
        dos::Handle h = r.open();
        EXPECT_EQ(library::readDirectory(r.library, h), Status::Damaged);
        EXPECT_EQ(r.library.state.directory.segment(), 0);
        r.dos().close(h);
    }

    r.write(twoFonts().bytes());
    dos::Handle h = r.open();
    // The file is sound this time and the next allocation is refused, so the failure comes from
    // memory alone.
    r.faults().failCall(dos::Call::Allocate, 1, dos::kInsufficientMemory);
    EXPECT_EQ(library::readDirectory(r.library, h), Status::NoMemory);
    EXPECT_EQ(r.library.state.directory.segment(), 0);
    EXPECT_EQ(r.dos().largestFreeParagraphs(), freeBefore);
    r.dos().close(h);
    EXPECT_FALSE(r.shown(kNoFontsText));
}

// Each of these breaks one rule of a well-formed library; the check names the rule and where it
// saw it.
TEST(IsDamaged, EveryBrokenRule) {
    using library::Damage;
    const LibraryBuilder base = twoFonts();
    const std::vector<uint8_t> good = base.bytes();
    // Positions in the sound file: 966 for the second block's header, 984 for the last one's and
    // 995 for the end.
    const uint32_t second = base.blockPosition(1);
    const uint32_t last = base.blockPosition(2);
    const auto end = static_cast<uint32_t>(good.size());
    // File position of an offset in the directory: the header, the entries of the fonts before,
    // then the place inside the entry. For font 2, size 3, style 2 it is 10 + 470 + 22 + 32 * 3 +
    // 4 * 2 = 606.
    auto field = [](uint16_t font, uint8_t p, uint8_t s) {
        return 10 + 470 * (font - 1u) + library::offsetField(p, s);
    };
    auto setOffset = [&](std::vector<uint8_t>& f, uint16_t font, uint8_t p, uint8_t s,
                         uint32_t value) { le::putDword(f, field(font, p, s), value); };
    struct Case {
        std::string name;
        std::function<void(std::vector<uint8_t>&)> damage;
        Damage rule;
        // For a wrong offset this is the position of its directory field, for a bad block that of
        // its header, and for a name that of its first byte.
        uint32_t at;
    };
    // Where two offsets name one block, the later field is reported: font 2's size 0 comes first
    // and takes the block at 966, so the field at 606 is the repeat. A count of 3 needs a
    // directory up to byte 1,420 in a file of 995. With a count of 0 the blocks are expected from
    // byte 10, where the entries lie.
    const std::vector<Case> cases = {
        {"more than eight fonts", [](auto& f) { f[3] = 9; }, Damage::TooManyFonts, 3},
        {"a directory running past the end", [](auto& f) { f[3] = 3; }, Damage::DirectoryCutShort,
         end},
        {"a name without a NUL", [](auto& f) { std::fill_n(f.begin() + 11, 21, 'N'); },
         Damage::NameWithoutNul, 11},
        {"a block header cut short", [&](auto& f) { f.resize(last + 5); }, Damage::HeaderCutShort,
         last},
        {"a length running past the end", [&](auto& f) { le::putDword(f, last + 7, 1); },
         Damage::LengthPastEnd, last},
        {"a dataOffset that is not its position + 11",
         [&](auto& f) { le::putDword(f, second, second + 12); }, Damage::NotABlock, second},
        {"an offset that names no block", [&](auto& f) { setOffset(f, 2, 0, 0, second + 1); },
         Damage::NamesNoBlock, field(2, 0, 0)},
        {"two offsets naming one block", [&](auto& f) { setOffset(f, 2, 0, 0, second); },
         Damage::NamedTwice, field(2, 3, 2)},
        {"a block that no offset names", [&](auto& f) { setOffset(f, 1, 2, 1, 0); },
         Damage::Unnamed, last},
        {"a block after the last one that no offset names",
         [](auto& f) {
             // The old end is where the added header starts. Its dataOffset is right and its
             // length is 0, so the missing name is the one rule broken.
             auto at = static_cast<uint32_t>(f.size());
             f.resize(at + 11);
             le::putDword(f, at, at + 11);
         },
         Damage::Unnamed, end},
        {"a stray byte after the last block", [](auto& f) { f.push_back(0); },
         Damage::HeaderCutShort, end},
        {"an offset beyond the end of the file",
         [&](auto& f) { setOffset(f, 2, 9, 0, static_cast<uint32_t>(f.size()) + 20); },
         Damage::NamesNoBlock, field(2, 9, 0)},
        {"a font without a block",
         [&](auto& f) {
             // Font 1 takes over font 2's block, so that each block is still named once and the
             // empty entry at 480 is what remains to be reported.
             setOffset(f, 2, 3, 2, 0);
             setOffset(f, 1, 3, 2, second);
         },
         Damage::FontWithoutBlock, 480},
        {"blocks after a header that counts no fonts", [](auto& f) { f[3] = 0; }, Damage::NotABlock,
         10},
    };
    LibraryRig r;
    r.write(good);
    dos::Handle h = r.open();
    library::Result<library::DamageReport> checked = library::checkLibrary(r.dos(), h);
    EXPECT_EQ(checked, Status::Done);
    EXPECT_EQ(checked.value.rule, Damage::None);
    r.dos().close(h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy keeps the damage of one case out of the next.
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        r.write(bad);
        h = r.open();
        EXPECT_TRUE(library::isDamaged(r.dos(), h));
        // The same handle again: the check must find the start of the file itself, whatever
        // position the walk before left.
        checked = library::checkLibrary(r.dos(), h);
        EXPECT_EQ(checked, Status::Damaged);
        EXPECT_EQ(checked.value.rule, c.rule);
        EXPECT_EQ(checked.value.at, c.at);
        r.dos().close(h);
    }
}

TEST(IsDamaged, SoundFilesAtTheEdges) {
    LibraryBuilder eight;
    // Eight is the highest font count that passes; nine is TooManyFonts. Block f holds f bytes, so
    // the lengths differ.
    for (uint16_t f = 1; f <= 8; ++f)
        eight.font("F" + std::to_string(f)).block(f, 0, 0, f);
    LibraryBuilder fullName;
    // Twenty characters and the NUL fill the 21-byte name, and size 13 with style 7 is the last
    // offset of the entry, ending at its byte 470.
    fullName.font("Twenty Characters!!!").block(1, 13, 7, 3);
    const std::vector<std::vector<uint8_t>> sound = {
        {},
        {'M', 'L', 'C', 9, 1, 2, 3, 4, 5},  // shorter than a header: no fonts at all
        LibraryBuilder().bytes(),
        eight.bytes(),
        fullName.bytes(),
    };
    LibraryRig r;
    for (size_t i = 0; i < sound.size(); ++i) {
        SCOPED_TRACE(i);
        r.write(sound[i]);
        dos::Handle h = r.open();
        EXPECT_FALSE(library::isDamaged(r.dos(), h));
        r.dos().close(h);
    }
}

TEST(IsDamaged, ReadsOneBlockHeaderPerBlock) {
    LibraryBuilder b;
    b.font("Big");
    // 14 sizes by 8 styles fill all 112 offsets of the entry.
    for (uint8_t p = 0; p < 14; ++p)
        for (uint8_t s = 0; s < 8; ++s)
            b.block(1, p, s, 100);
    LibraryRig r;
    r.write(b.bytes());
    dos::Handle h = r.open();
    // Counted after opening, so the difference holds the reads of the check alone.
    const uint64_t readsBefore = r.faults().callCount(dos::Call::Read);
    EXPECT_FALSE(library::isDamaged(r.dos(), h));
    // The header, the directory, and one read for each of the 112 blocks.
    EXPECT_EQ(r.faults().callCount(dos::Call::Read) - readsBefore, 2u + 112);
    r.dos().close(h);
}

TEST(CheckCurrentLibrary, ASoundLibraryIsWalkedAgainOnlyOnceItChanged) {
    namespace fs = std::filesystem;
    const LibraryBuilder b = twoFonts();
    const std::vector<uint8_t> file = b.bytes();
    std::vector<uint8_t> broken = file;  // the same size, a block's dataOffset off by one
    // This is the low byte of the second block's dataOffset: 977 becomes 976.
    broken[b.blockPosition(1)] ^= 1;
    struct Case {
        std::string name;
        std::function<void(LibraryRig&)> change;
        Status expected;
        // Whether the second check has to read the file.
        bool walked;
    };
    const std::vector<Case> cases = {
        {"unchanged", [](LibraryRig&) {}, Status::Done, false},
        {"a byte appended",
         [&](LibraryRig& r) {
             std::vector<uint8_t> longer = file;
             longer.push_back(0);
             r.write(longer);
         },
         Status::Damaged, true},
        {"replaced by a file of the same size",
         [&](LibraryRig& r) {
             // The rename puts another file in the library's place. The sizes match, so a
             // comparison of sizes alone would miss the change.
             r.drive().write("QUENDAL/OTHER", broken);
             fs::rename(r.drive() / "QUENDAL/OTHER", r.drive() / support::kLibraryFile);
         },
         Status::Damaged, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryRig r;
        r.write(file);
        dos::Handle h = r.open();
        ASSERT_EQ(library::checkCurrentLibrary(r.library, h), Status::Done);
        // The library is closed before it changes, and the second check works on a new handle, so
        // what is remembered has to outlive the first one.
        r.dos().close(h);
        c.change(r);
        h = r.open();
        const uint64_t readsBefore = r.faults().callCount(dos::Call::Read);
        EXPECT_EQ(library::checkCurrentLibrary(r.library, h), c.expected);
        // A remembered result must come without a single read, and a changed file must be read
        // again.
        EXPECT_EQ(r.faults().callCount(dos::Call::Read) > readsBefore, c.walked);
        r.dos().close(h);
    }

    // Only a sound library is remembered: a damaged one is walked each time.
    LibraryRig r;
    r.write(broken);
    for (int i = 0; i < 2; ++i) {
        dos::Handle h = r.open();
        const uint64_t readsBefore = r.faults().callCount(dos::Call::Read);
        EXPECT_EQ(library::checkCurrentLibrary(r.library, h), Status::Damaged);
        EXPECT_GT(r.faults().callCount(dos::Call::Read), readsBefore) << "check " << i;
        r.dos().close(h);
    }
}

// Loads `b` and lists the sizes of font `font`.
library::SizeList sizesOf(const LibraryBuilder& b, uint16_t font) {
    LibraryRig r;
    r.write(b.bytes());
    dos::Handle h = r.open();
    // EXPECT, as gtest's ASSERT macros work only in functions that return void.
    EXPECT_EQ(library::readDirectory(r.library, h), Status::Done);
    // The sizes are listed while the directory is loaded, and the list is still used after the
    // directory is released.
    library::SizeList sizes = library::listSizes(r.library, font);
    library::releaseDirectory(r.library);
    r.dos().close(h);
    return sizes;
}

// The size zone holds two items a row and the font zone one font a row, so n sizes take (n + 1) /
// 2 rows: 1 gives 1, 3 gives 2 and 14 gives 7.
TEST(ListSizes, PresentSizesAndTheZoneValues) {
    LibraryBuilder twelve;
    // Two styles of one size count as one size.
    twelve.font("A").block(1, 3, 0, 1).block(1, 3, 1, 1);
    library::SizeList one = sizesOf(twelve, 1);
    EXPECT_EQ(one.sizeCount, 1);
    EXPECT_EQ(one.sizeIndexes[0], 3);
    EXPECT_EQ(one.fontZoneRows, 1);
    EXPECT_EQ(one.sizeZoneRows, 1);
    EXPECT_EQ(one.sizeZoneLastRowItems, 1);

    LibraryBuilder three;
    three.font("A")
        .font("B")
        .block(1, 0, 0, 1)
        .block(2, 13, 4, 1)
        .block(2, 1, 0, 1)
        .block(2, 0, 7, 1);
    // Font 2's blocks were added as sizes 13, 1 and 0, yet the indexes come back in ascending
    // order.
    library::SizeList b = sizesOf(three, 2);
    EXPECT_EQ(b.sizeCount, 3);
    EXPECT_EQ(b.sizeIndexes[0], 0);
    EXPECT_EQ(b.sizeIndexes[1], 1);
    EXPECT_EQ(b.sizeIndexes[2], 13);
    EXPECT_EQ(b.fontZoneRows, 2);
    EXPECT_EQ(b.sizeZoneRows, 2);
    EXPECT_EQ(b.sizeZoneLastRowItems, 1);

    LibraryBuilder all;
    all.font("A");
    for (uint8_t p = 0; p < 14; ++p)
        all.block(1, p, 6, 1);
    library::SizeList full = sizesOf(all, 1);
    EXPECT_EQ(full.sizeCount, 14);
    EXPECT_EQ(full.sizeZoneRows, 7);
    // A full last row counts 2, where the plain remainder of 14 by 2 would give 0.
    EXPECT_EQ(full.sizeZoneLastRowItems, 2);
}

TEST(ListSizes, AnOffsetWithOnlyItsHighHalfSetIsPresent) {
    // The second block lies at exactly 20000h: 480 + 11 + 130,581.
    LibraryBuilder b;
    b.font("A").block(1, 0, 0, 130581).block(1, 5, 3, 1);
    // The test rests on this position: its low 16 bits are 0, so a look at the low word alone
    // would take size 5 for missing.
    ASSERT_EQ(b.blockPosition(1), 0x20000u);
    library::SizeList sizes = sizesOf(b, 1);
    EXPECT_EQ(sizes.sizeCount, 2);
    EXPECT_EQ(sizes.sizeIndexes[1], 5);
}

TEST(FindSizeSlot, CountsPresentSizesFromOne) {
    std::array<uint8_t, library::kEntrySize> bytes{};
    library::FontEntry entry{bytes};
    entry.setBlockOffset(4, 2, 1000);
    entry.setBlockOffset(9, 0, 2000);
    EXPECT_EQ(library::findSizeSlot(entry, 1), 4);
    EXPECT_EQ(library::findSizeSlot(entry, 2), 9);
    // No third size is present, so the answer is one past the last size index.
    EXPECT_EQ(library::findSizeSlot(entry, 3), library::kSizeCount);
}

// The style bits of the list's marked rows: Normal 1, Bold 2, Italic 4, Underline 8.
constexpr uint8_t kNormal = 1, kBold = 2, kItalic = 4, kUnderline = 8;

// The marked bits without Normal, halved, give the first style index tried: Bold 1, Italic 2,
// Underline 4. Bold Italic is (2 + 4) / 2 = 3; with styles 1 and 2 held, the search tries 3 to 7,
// then 0, then finds 1.
TEST(FindBlock, SearchesUpwardsFromTheMarkedStylesAndWrapsAround) {
    struct Case {
        std::string name;
        std::vector<uint8_t> held;  // style indexes held by the size, in file order
        uint8_t styleBits;
        uint8_t answered;  // the style index whose block comes back
    };
    const std::vector<Case> cases = {
        {"the marked style itself", {0, 1, 3}, kBold | kItalic, 3},
        {"Bold Italic missing: 3, then 4 to 7, then 0 and 1", {1, 2}, kBold | kItalic, 1},
        {"Underline alone finds Bold Underline", {5}, kUnderline, 5},
        {"Normal contributes nothing", {0, 6}, kNormal, 0},
        {"after 7 the search goes on from 0", {0, 2}, kBold | kItalic | kUnderline, 0},
        {"Bold alone answers Bold Italic", {3}, kBold, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryBuilder b;
        // Font 1 holds a block too, and a length of 4 would show a search in the wrong font.
        b.font("Other").block(1, 0, 0, 4).font("A");
        // The length 10 + s tells which style's block was found.
        for (uint8_t s : c.held)
            b.block(2, 7, s, 10u + s);
        b.block(2, 2, c.answered, 99);  // another size with the same style is not looked at
        LibraryRig r;
        r.write(b.bytes());
        dos::Handle h = r.open();
        ASSERT_EQ(library::readDirectory(r.library, h), Status::Done);
        // Size 7 is the second present size of font 2.
        library::BlockLocation found = library::findBlock(r.library, h, 2, 2, c.styleBits).value;
        // Block 0 belongs to font Other, and its style 0 would match a case that answers 0, so the
        // search starts at 1. The block of size 2 was added last, so the one of size 7 is met
        // first.
        size_t index = 1;
        while (b.blocks()[index].styleIndex != c.answered)
            ++index;
        EXPECT_EQ(found.dataOffset, b.blockPosition(index) + 11);
        EXPECT_EQ(found.length, 10u + c.answered);
        library::releaseDirectory(r.library);
        r.dos().close(h);
    }
}

TEST(FindBlock, AThirtyTwoBitLengthAndNothingForAMissingSize) {
    LibraryBuilder b;
    b.font("A").block(1, 0, 0, 70000).block(1, 1, 0, 3);
    LibraryRig r;
    r.write(b.bytes());
    dos::Handle h = r.open();
    ASSERT_EQ(library::readDirectory(r.library, h), Status::Done);
    library::BlockLocation first = library::findBlock(r.library, h, 1, 1, kNormal).value;
    EXPECT_EQ(first.dataOffset, 491u);
    // 70,000 does not fit in 16 bits; cut to its low word it would be 4,464.
    EXPECT_EQ(first.length, 70000u);
    library::BlockLocation second = library::findBlock(r.library, h, 1, 2, kNormal).value;
    // The data lies past the first header, its 70,000 bytes and the second header, at 70,502.
    EXPECT_EQ(second.dataOffset, 480u + 11 + 70000 + 11);
    // The font has two sizes, so the third slot names none, and zeros in both values say so.
    library::BlockLocation none = library::findBlock(r.library, h, 1, 3, kNormal).value;
    EXPECT_EQ(none.dataOffset, 0u);
    EXPECT_EQ(none.length, 0u);
    library::releaseDirectory(r.library);
    r.dos().close(h);
}

}  // namespace
