/*
 * Stores new blocks in small libraries and compares the resulting file, byte for byte, with one
 * that LibraryBuilder lays out independently. A Store writes the starting library and loads it for
 * a rewrite; its store() then writes a source file, opens it and passes the handle to storeFont,
 * which works on the state the load left in the rig. A successful store also releases that state,
 * so a further one needs a fresh Store, while a refusal leaves it loaded. Expected files are
 * mostly copies of the starting builder with a font or block appended, because new entries go to
 * the end of the directory and new blocks to the end of the file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/LibraryBuilder.h"
#include "library/LibraryRig.h"
#include "library/Rewrite.h"
#include "library/Store.h"

namespace {

using support::BuiltBlock;
using support::LibraryBuilder;

// The same file in two spellings, one for the host folder behind drive C: and one for the Dos, so
// they must change together.
constexpr std::string_view kSource = "SRC/NEW.FNT";
constexpr std::string_view kSourcePath = "C:\\SRC\\NEW.FNT";

// The name is copied without a terminator over the start of the array, so it must not be longer
// than NewBlock's name field.
library::NewBlock block(std::string_view name, uint8_t sizeIndex, uint8_t styleIndex,
                        uint8_t printFlag = 0) {
    library::NewBlock b;
    std::memcpy(b.name.data(), name.data(), name.size());
    b.sizeIndex = sizeIndex;
    b.styleIndex = styleIndex;
    b.printFlag = printFlag;
    return b;
}

// A library loaded for a rewrite, with the question's answer given as the question would.
struct Store {
    // Mode 1 with no target adds a new font, and mode 0 with a target adds a size to that font.
    // For a library without fonts the load never asks, so these two arguments have no effect
    // there.
    explicit Store(const LibraryBuilder& before, uint8_t addMode = 1,
                   uint16_t targetFont = library::kNoFont, std::string_view keys = "")
        : rig(keys) {
        rig.write(before.bytes());
        library::Status load = library::loadForRewrite(
                                   rig.library, {.askAddMode =
                                                     [&] {
                                                         rig.library.state.addMode =
                                                             static_cast<library::AddMode>(addMode);
                                                         rig.library.state.targetFont = targetFont;
                                                     }})
                                   .status;
        // An ASSERT cannot be used in a constructor because it returns from the function, so a
        // failed load is reported and the test runs on.
        EXPECT_EQ(load, library::Status::Done);
    }

    // As the form's Continue: `refusal`, when not 0, is the row the answers' test gives, and then
    // the writer is not called (nothing).
    std::optional<library::Status> store(const library::NewBlock& b,
                                         const std::vector<uint8_t>& data, uint8_t refusal = 0) {
        rig.drive().write(kSource, data);
        dos::Result<dos::Handle> source = rig.dos().open(kSourcePath, dos::Access::Read);
        EXPECT_TRUE(source.ok());
        // Stays empty when the writer is not called, which no Status value could tell apart from a
        // result.
        std::optional<library::Status> status;
        if (refusal == 0) status = library::storeFont(rig.library, b, source.value).status;
        // The handle belongs to the caller: storeFont reads from it but leaves it open.
        rig.dos().close(source.value);
        return status;
    }

    support::LibraryRig rig;
};

// Nothing of the rewrite stays behind but the library and the source.
void expectNothingLeft(Store& s) {
    EXPECT_EQ(s.rig.strayFiles(), std::vector<std::string>{std::string(kSource)});
    // No test calls releaseRewriteState here, so these zeros show that storeFont frees the
    // directory and the record table itself.
    EXPECT_EQ(s.rig.library.state.directory.segment(), 0);
    EXPECT_EQ(s.rig.library.state.recordTable.segment(), 0);
    EXPECT_EQ(s.rig.dos().openHandleCount(), 0u);
}

TEST(StoreFont, NewFontAfterAnOldOneComesOutByteForByte) {
    // One font with one block of 1,000 bytes; a new proportional font of 2,000 bytes as 12-point
    // Bold. Reserved bytes everywhere are kept.
    LibraryBuilder before;
    before.headerReserved({1, 2, 3, 4, 5, 6}).font("ROMAN", 9).block(1, 2, 0, 1000, 7, 0x0102);
    // 10 for the header, 470 for the entry, 11 for the block header and 1000 of data.
    ASSERT_EQ(before.size(), 1491u);
    const std::vector<uint8_t> source = support::patternData(2000, 77);

    Store s(before);
    EXPECT_EQ(s.store(block("SWISS", 3, 1, 8), source), library::Status::Done);
    EXPECT_EQ(s.rig.rig.shell.state.statusCode, 0);

    LibraryBuilder after = before;
    after.font("SWISS").block(BuiltBlock{2, 3, 1, 8, 0, source});
    const std::vector<uint8_t> file = s.rig.read();
    EXPECT_EQ(file, after.bytes());
    // The old 1491 bytes grow by an entry of 470, a block header of 11 and 2000 of data.
    ASSERT_EQ(file.size(), 3972u);
    // The new entry is put in front of the blocks, so the old block moves from 480 to 950, and
    // both its directory offset and the data offset in its header must follow.
    EXPECT_EQ(support::entryOffsetOf(file, 1, 2, 0), 950u);
    EXPECT_EQ(support::blockHeaderAt(file, 950).dataOffset, 961u);
    // The new block starts where the moved one ends: 950 + 11 + 1000.
    EXPECT_EQ(support::entryOffsetOf(file, 2, 3, 1), 1961u);
    // The same offset read straight from the second entry, without the helper. With eight
    // four-byte slots for each size, size 3 and style 1 is slot 25, and 22 + 4 * 25 = 122.
    EXPECT_EQ(le::getDword(file, 10 + 470 + 122), 1961u);
    EXPECT_EQ(support::blockHeaderAt(file, 1961).dataOffset, 1972u);
    EXPECT_TRUE(s.rig.messages().empty());
    expectNothingLeft(s);
}

TEST(StoreFont, LayoutsOfNewFontsAndNewSizes) {
    LibraryBuilder three;
    three.font("A").font("B").font("C");
    // Ten blocks, the fonts' blocks interleaved in file order.
    const uint8_t fontOf[10] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 2};
    // Every block has its own size index and its own length, so a block that ends up in another's
    // place cannot pass unnoticed.
    for (uint8_t i = 0; i < 10; ++i)
        three.block(fontOf[i], i, static_cast<uint8_t>(i % 8), 100u + i);
    const std::vector<uint8_t> data = support::patternData(300, 5);

    struct Case {
        const char* what;
        LibraryBuilder before;
        uint8_t addMode;
        uint16_t target;
        library::NewBlock added;
        LibraryBuilder after;
    };
    LibraryBuilder emptyMlc;
    LibraryBuilder fourth = three;
    fourth.font("D").block(BuiltBlock{4, 0, 0, 0, 0, data});
    LibraryBuilder newSize = three;
    // Size 13 with style 7 is the last slot of an entry, since 22 + 4 * (13 * 8 + 7) = 466 and the
    // entry ends at 470. Font 2 does not hold that size yet, so nothing is replaced.
    newSize.block(BuiltBlock{2, 13, 7, 7, 0, data});
    LibraryBuilder first;
    first.font("FIRST").block(BuiltBlock{1, 0, 0, 0, 0, data});
    LibraryBuilder monospaced("A&C");
    // Reserved bytes that are not zero would show a header written anew instead of kept.
    monospaced.headerReserved({9, 9, 9, 9, 9, 9});
    LibraryBuilder monospacedAfter = monospaced;
    monospacedAfter.font("MONO").block(BuiltBlock{1, 5, 4, 8, 0, data});

    const Case cases[] = {
        {"the first font of an empty library", emptyMlc, 1, library::kNoFont, block("FIRST", 0, 0),
         first},
        {"a fourth font: every old offset moves by 470", three, 1, library::kNoFont,
         block("D", 0, 0), fourth},
        {"a new size of font 2 of 3: no old block moves", three, 0, 2, block("B", 13, 7, 7),
         newSize},
        {"a monospaced library keeps its header", monospaced, 1, library::kNoFont,
         block("MONO", 5, 4, 8), monospacedAfter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store s(c.before, c.addMode, c.target);
        EXPECT_EQ(s.store(c.added, data), library::Status::Done);
        EXPECT_EQ(s.rig.read(), c.after.bytes());
        expectNothingLeft(s);
    }

    // The edge cases by their numbers as well as by the builder's.
    Store s(emptyMlc);
    s.store(block("FIRST", 0, 0), data);
    std::vector<uint8_t> file = s.rig.read();
    EXPECT_EQ(file.size(), 10u + 470 + 11 + 300);
    // With one entry the directory ends at 10 + 470 = 480, where the first block header goes, and
    // its data follows 11 bytes later.
    EXPECT_EQ(support::entryOffsetOf(file, 1, 0, 0), 480u);
    EXPECT_EQ(support::blockHeaderAt(file, 480).dataOffset, 491u);

    Store grown(three);
    grown.store(block("D", 0, 0), data);
    file = grown.rig.read();
    // The blocks belong to different fonts, so this checks offsets in all three old entries. The
    // first, for example, goes from 1420 to 1890.
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(support::entryOffsetOf(file, fontOf[i], static_cast<uint8_t>(i),
                                         static_cast<uint8_t>(i % 8)),
                  three.blockPosition(i) + 470);
    // The new block lands at the old end of the file plus the new entry: 2575 + 470 = 3045.
    EXPECT_EQ(support::entryOffsetOf(file, 4, 0, 0), three.size() + 470);
}

TEST(StoreFont, EmptySourcesNoPrintAnswerAndLargeSources) {
    LibraryBuilder before;
    before.font("ROMAN").block(1, 3, 0, 40);
    // 65536 would become 0 in a 16-bit count and 70001 would become 4465, so a length cut short
    // anywhere on the way shows in the file.
    for (uint32_t length : {0u, 65536u, 70001u}) {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> data = support::patternData(length, 3);
        Store s(before, 0, 1);
        EXPECT_EQ(s.store(block("ROMAN", 4, 2, 0), data), library::Status::Done);
        LibraryBuilder after = before;
        after.block(BuiltBlock{1, 4, 2, 0, 0, data});
        const std::vector<uint8_t> file = s.rig.read();
        EXPECT_EQ(file, after.bytes());
        // The new block is the second in the file, with its header at 10 + 470 + 11 + 40 = 531.
        const library::BlockHeader added = support::blockHeaderAt(file, after.blockPosition(1));
        EXPECT_EQ(added.length, length);
        EXPECT_EQ(added.printFlag, 0);
    }
}

TEST(StoreFont, ASizeAndStyleTheFontHoldsIsReplaced) {
    // ROMAN holds 12-point Bold in the middle of the file; adding 12-point Bold again takes the
    // old block out (later blocks move nearer) and appends the new one.
    LibraryBuilder before;
    before.font("ROMAN").font("SWISS");
    before.block(1, 0, 0, 50).block(1, 3, 1, 120).block(2, 3, 1, 70);
    const std::vector<uint8_t> data = support::patternData(90, 8);
    LibraryBuilder after;
    after.font("ROMAN").font("SWISS");
    // Data is taken from the starting library's own blocks, so the expected file holds the very
    // bytes that must survive the move. SWISS's block goes from 1142 to 1011, nearer by the 11 +
    // 120 removed, and the new block follows at 1092.
    after.block(BuiltBlock{1, 0, 0, 0, 0, before.blocks()[0].data});
    after.block(BuiltBlock{2, 3, 1, 0, 0, before.blocks()[2].data});
    after.block(BuiltBlock{1, 3, 1, 7, 0, data});

    Store s(before, 0, 1);
    EXPECT_EQ(s.store(block("ROMAN", 3, 1, 7), data), library::Status::Done);
    EXPECT_EQ(s.rig.read(), after.bytes());
    expectNothingLeft(s);

    // A font whose one block is replaced keeps its place in the directory.
    LibraryBuilder single;
    // ROMAN is without blocks for a moment. If its entry went with the old block, SWISS would
    // become font 1 and the target number 1 would point at the wrong font.
    single.font("ROMAN").font("SWISS").block(1, 3, 1, 120).block(2, 0, 0, 30);
    LibraryBuilder singleAfter;
    singleAfter.font("ROMAN").font("SWISS");
    singleAfter.block(BuiltBlock{2, 0, 0, 0, 0, single.blocks()[1].data});
    singleAfter.block(BuiltBlock{1, 3, 1, 0, 0, data});
    Store t(single, 0, 1);
    EXPECT_EQ(t.store(block("ROMAN", 3, 1), data), library::Status::Done);
    EXPECT_EQ(t.rig.read(), singleAfter.bytes());
}

TEST(StoreFont, RenamingAFontKeepsTheTailOfItsFormerName) {
    LibraryBuilder before;
    before.font("TIMES ROMAN").block(1, 0, 0, 10);
    const std::vector<uint8_t> data = support::patternData(5, 1);
    LibraryBuilder after;
    // Only the part of the field that the shorter name needs is rewritten: the space after TIMES
    // is lost, but the letters ROMAN behind it stay in the entry.
    after.font("TIMES", 0, {'R', 'O', 'M', 'A', 'N'});
    after.block(BuiltBlock{1, 0, 0, 0, 0, before.blocks()[0].data});
    after.block(BuiltBlock{1, 1, 0, 0, 0, data});
    Store s(before, 0, 1);
    EXPECT_EQ(s.store(block("TIMES", 1, 0), data), library::Status::Done);
    EXPECT_EQ(s.rig.read(), after.bytes());
}

TEST(StoreFont, ARefusalChangesNothingAndTheNextContinueStillStores) {
    LibraryBuilder before;
    before.font("ROMAN").block(1, 0, 0, 10);
    const std::vector<uint8_t> data = support::patternData(25, 2);
    Store s(before);
    // Remembered so that the check after the refusal can tell the same directory from one that was
    // freed and loaded again.
    const uint16_t directory = s.rig.library.state.directory.segment();
    // The 6 only has to differ from 0 here, since store() does not pass it on.
    EXPECT_EQ(s.store(block("NEW", 0, 0), data, 6), std::nullopt);
    EXPECT_EQ(s.rig.read(), before.bytes());
    EXPECT_EQ(s.rig.library.state.header.fontCount(), 1);
    EXPECT_EQ(s.rig.library.state.directory.segment(), directory);
    EXPECT_EQ(s.rig.library.state.blockCount, 1);

    // There is no second load: this store works on the state that the refusal left in memory.
    EXPECT_EQ(s.store(block("NEW", 0, 0), data), library::Status::Done);
    LibraryBuilder after = before;
    after.font("NEW").block(BuiltBlock{2, 0, 0, 0, 0, data});
    EXPECT_EQ(s.rig.read(), after.bytes());
}

}  // namespace
