// Loading a library whole for a rewrite and writing it anew through the safe replace.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "library/Directory.h"
#include "library/LibraryBuilder.h"
#include "library/LibraryRig.h"
#include "library/Rewrite.h"

namespace {

using library::Status;
using support::kScratchFile;
using support::LibraryBuilder;
using support::LibraryRig;

// Two fonts and five blocks, one of them empty, in an order that mixes the fonts.
LibraryBuilder fiveBlocks() {
    // The lengths fix the layout: the directory ends at 950, the blocks start at 950, 991, 1014,
    // 1025 and 1061, and the file is 1073 bytes long with 68 bytes of block data. The disk limits
    // of 40 and 900 in the tests below are chosen against these totals, so a change here can make
    // them miss their mark.
    LibraryBuilder b("A&C");
    b.headerReserved({9, 8, 7, 6, 5, 4})
        .font("First", 3, {'o', 'l', 'd'})
        .font("Second")
        .block(1, 0, 0, 30, 7, 0xBEEF)
        .block(2, 4, 1, 12, 8)
        .block(1, 0, 3, 0)
        .block(2, 13, 7, 25)
        .block(1, 6, 5, 1);
    return b;
}

// What Add A Font passes: the busy notice around the copy, and `ask` for the question.
library::RewriteHooks busyNoticeAnd(std::function<void()> ask, shell::BusyNotice& notice) {
    // The two lambdas hold `notice` by reference, so it must outlive the load that calls them.
    return {.askAddMode = std::move(ask),
            .copyBegins = [&notice] { notice.show(); },
            .copyEnds = [&notice] { notice.hide(); }};
}

TEST(LoadForRewrite, HeadersInTheTableAndDataInTheScratchFile) {
    LibraryRig r;
    const LibraryBuilder b = fiveBlocks();
    const std::vector<uint8_t> file = b.bytes();
    r.write(file);
    // At 5000 bytes it is longer than the 68 that the load writes, so a file merely overwritten
    // from its start would still show a tail of 0xEE.
    r.drive().write(kScratchFile, std::vector<uint8_t>(5000, 0xEE));  // left by an earlier run
    int asked = 0;
    shell::BusyNotice notice(r.rig.shell);
    ASSERT_EQ(library::loadForRewrite(r.library, busyNoticeAnd([&] { ++asked; }, notice)),
              Status::Done);
    const library::LibraryState& s = r.library.state;
    EXPECT_EQ(asked, 1);
    // The hook here only counts its calls, so this 1 is the mode that the load itself leaves.
    EXPECT_EQ(s.addMode, 1);
    EXPECT_EQ(s.header.bytes, (std::array<uint8_t, 10>{'A', '&', 'C', 2, 9, 8, 7, 6, 5, 4}));

    // The directory with a spare entry, all zero.
    std::span<uint8_t> directory = s.directory.bytes();
    // Two entries of 470 bytes are in use, and the third is room for one more font.
    ASSERT_GE(directory.size(), 3u * 470);
    EXPECT_TRUE(std::equal(directory.begin(), directory.begin() + 940, file.begin() + 10));
    EXPECT_TRUE(std::all_of(directory.begin() + 940, directory.begin() + 1410,
                            [](uint8_t v) { return v == 0; }));

    // One row per block, each an exact copy of its header, and a spare row of zeros.
    EXPECT_EQ(s.blockCount, 5);
    ASSERT_GE(s.recordTable.rows(), 6);
    std::vector<uint8_t> data;
    for (uint16_t row = 1; row <= 5; ++row) {
        // Table rows count from 1, the builder's blocks from 0.
        const uint32_t at = b.blockPosition(row - 1u);
        std::span<uint8_t, 11> held = s.recordTable.rowBytes(row);
        EXPECT_TRUE(std::equal(held.begin(), held.end(), file.begin() + at)) << "row " << row;
        const auto& bytes = b.blocks()[row - 1u].data;
        // The scratch file holds data alone, in file order with no headers between the blocks; the
        // empty third block adds nothing.
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    std::span<uint8_t, 11> spare = s.recordTable.rowBytes(6);
    EXPECT_TRUE(std::all_of(spare.begin(), spare.end(), [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(r.drive().read(kScratchFile), data) << "the old scratch file is replaced";
    EXPECT_TRUE(r.shown("One moment please..."));
    EXPECT_EQ(r.dos().openHandleCount(), 0u);

    library::releaseRewriteState(r.library);
    // A segment of 0 stands for memory that is no longer held.
    EXPECT_EQ(s.directory.segment(), 0);
    EXPECT_EQ(s.recordTable.segment(), 0);
}

TEST(LoadForRewrite, AnEmptyLibraryLoadsItsHeaderAlone) {
    // There are two forms of empty: a whole 10-byte header with a font count of 0, and a file of
    // just three letters. Both load, but the short one does not pass hasSignature below.
    for (const std::vector<uint8_t>& file :
         {LibraryBuilder("MLC").bytes(), std::vector<uint8_t>{'M', 'L', 'C'}}) {
        LibraryRig r;
        r.write(file);
        int asked = 0;
        // Set to the other mode first, so that the 1 expected below can only come from the load.
        r.library.state.addMode = library::kNewSize;
        ASSERT_EQ(library::loadForRewrite(r.library, {.askAddMode = [&] { ++asked; }}),
                  Status::Done);
        EXPECT_EQ(asked, 0) << "no question without fonts";
        EXPECT_EQ(r.library.state.addMode, 1);
        EXPECT_EQ(r.library.state.blockCount, 0);
        EXPECT_EQ(r.library.state.directory.segment(), 0);
        EXPECT_EQ(r.library.state.header.hasSignature("MLC"), file.size() == 10);
        EXPECT_TRUE(r.drive().read(kScratchFile).empty());
        EXPECT_EQ(r.read(), file);
        // No directory was allocated, and releasing has to accept that.
        library::releaseRewriteState(r.library);
    }
}

TEST(LoadForRewrite, RefusalsHoldNothingAndLeaveNoScratchFile) {
    struct Case {
        std::string name;
        Status expected;
        // Runs once the good library is written and the free memory measured, just before the
        // load.
        std::function<void(LibraryRig&)> prepare;
    };
    const std::vector<Case> cases = {
        {"a damaged library", Status::Damaged,
         [](LibraryRig& r) {
             // The last block's header promises one byte of data, and this takes that byte away.
             auto f = fiveBlocks().bytes();
             f.pop_back();
             r.write(f);
         }},
        {"a library that cannot be opened for writing", Status::Failed,
         [](LibraryRig& r) {
             std::filesystem::permissions(r.drive() / support::kLibraryFile,
                                          std::filesystem::perms::owner_read);
         }},
        {"no memory for the directory", Status::NoMemory,
         [](LibraryRig& r) {
             // The number counts calls to Allocate. The directory is asked for first and the
             // record table second, so a new order of allocations in the load changes what these
             // cases test.
             r.faults().failCall(dos::Call::Allocate, 1, dos::kInsufficientMemory);
         }},
        {"no memory for the table", Status::NoMemory,
         [](LibraryRig& r) {
             r.faults().failCall(dos::Call::Allocate, 2, dos::kInsufficientMemory);
         }},
        {"no copy buffer", Status::NoMemory,
         [](LibraryRig& r) {
             r.faults().failCall(dos::Call::Allocate, 4, dos::kInsufficientMemory, true);
         }},
        {"a full disk for the scratch file", Status::Failed,
         [](LibraryRig& r) { r.faults().diskFullAfter(40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryRig r;
        const std::vector<uint8_t> file = fiveBlocks().bytes();
        r.write(file);
        const uint32_t freeBefore = r.dos().largestFreeParagraphs();
        c.prepare(r);
        // The hook fails the test if it is called. With the full disk this also shows that the
        // question comes after the copy to the scratch file, since 68 bytes of data do not fit in
        // 40.
        EXPECT_EQ(
            library::loadForRewrite(r.library, {.askAddMode = [] { ADD_FAILURE() << "asked"; }}),
            c.expected);
        // Faults are cleared first, so that the checks below use a working Dos.
        r.faults().clearFaults();
        EXPECT_EQ(r.library.state.directory.segment(), 0);
        EXPECT_EQ(r.library.state.recordTable.segment(), 0);
        EXPECT_EQ(r.dos().largestFreeParagraphs(), freeBefore);
        EXPECT_FALSE(r.drive().exists(kScratchFile));
        EXPECT_EQ(r.dos().openHandleCount(), 0u);
        // This text must match the name in the table, or the check of the open error is silently
        // skipped.
        if (c.name == "a library that cannot be opened for writing") {
            EXPECT_EQ(r.library.state.lastOpenError, dos::kAccessDenied);
        }
        EXPECT_EQ(r.messages(), std::vector<std::string>{}) << "the caller tells the user";
    }
}

TEST(CopyBlock, ThirtyTwoBitCountsAndShortReads) {
    LibraryRig r;
    const std::vector<uint8_t> data = support::patternData(200000, 5);
    r.drive().write("SRC.BIN", data);
    dos::Result<dos::Handle> from = r.dos().open("C:\\SRC.BIN", dos::Access::Read);
    dos::Result<dos::Handle> to = r.dos().create("C:\\DST.BIN");
    ASSERT_TRUE(from.ok() && to.ok());
    const uint32_t freeBefore = r.dos().largestFreeParagraphs();
    // In 16 bits a count of 199999 would shrink to 3391. It also leaves the source one byte before
    // its end, which the next call relies on.
    EXPECT_EQ(library::copyBlock(r.dos(), 199999, from.value, to.value), Status::Done);
    EXPECT_EQ(r.dos().largestFreeParagraphs(), freeBefore) << "the buffer is released";
    // One byte is left in the source: asking for two is a failure to read, not a success.
    EXPECT_EQ(library::copyBlock(r.dos(), 2, from.value, to.value), Status::NotRead);
    r.dos().close(from.value);
    r.dos().close(to.value);
    std::vector<uint8_t> copied = r.drive().read("DST.BIN");
    ASSERT_EQ(copied.size(), 199999u) << "nothing of a short read is written";
    EXPECT_TRUE(std::equal(copied.begin(), copied.end(), data.begin()));
}

TEST(WriteLibraryFile, AnUnchangedLoadWritesTheSameBytesAndKeepsAHugeBlockWhole) {
    LibraryBuilder b = fiveBlocks();
    b.block(2, 2, 2, 130000);  // more than a 16-bit count can copy
    LibraryRig r;
    const std::vector<uint8_t> file = b.bytes();
    r.write(file);
    ASSERT_EQ(library::loadForRewrite(r.library), Status::Done);
    EXPECT_EQ(library::writeLibraryFile(r.library), Status::Done);
    library::releaseRewriteState(r.library);
    EXPECT_EQ(r.read(), file);
    // After a finished write the scratch file is gone too, unlike after a load that is only
    // released.
    EXPECT_EQ(r.strayFiles(), std::vector<std::string>{});
    EXPECT_EQ(r.dos().openHandleCount(), 0u);
}

TEST(WriteLibraryFile, KeepsPermissionsAndWritesThroughASymbolicLink) {
    namespace fs = std::filesystem;
    LibraryRig r;
    const std::vector<uint8_t> file = fiveBlocks().bytes();
    r.drive().write("REAL/LIB.FNT", file);
    // create_symlink fails when the name is taken, so a file already there has to go first. The
    // link's target is relative to the folder that holds the link.
    fs::remove(r.drive() / support::kLibraryFile);
    fs::create_symlink("../REAL/LIB.FNT", r.drive() / support::kLibraryFile);
    // Group read without read for others differs from the 0644 that a new file commonly gets, so a
    // replacement that lost the mode would show.
    fs::permissions(r.drive() / "REAL/LIB.FNT",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    ASSERT_EQ(library::loadForRewrite(r.library), Status::Done);
    // Byte 4 is the first reserved byte, after three signature letters and the font count, so the
    // library stays well formed.
    r.library.state.header.bytes[4] = 0x42;  // a change that shows the file was written
    EXPECT_EQ(library::writeLibraryFile(r.library), Status::Done);
    library::releaseRewriteState(r.library);

    // symlink_status looks at the link itself. A rename onto the link's own name would have left a
    // plain file here.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(r.drive() / support::kLibraryFile)));
    std::vector<uint8_t> expected = file;
    expected[4] = 0x42;
    EXPECT_EQ(r.drive().read("REAL/LIB.FNT"), expected);
    EXPECT_EQ(fs::status(r.drive() / "REAL/LIB.FNT").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A temporary file left in the folder of the link or in that of its target would show in these
    // lists.
    EXPECT_EQ(r.drive().list("QUENDAL"), std::vector<std::string>{"FONTS.FNT"});
    EXPECT_EQ(r.drive().list("REAL"), std::vector<std::string>{"LIB.FNT"});
}

TEST(WriteLibraryFile, ALibraryInTheCurrentFolderOfItsDrive) {
    LibraryRig r;
    const std::vector<uint8_t> file = fiveBlocks().bytes();
    r.drive().write("MY.FNT", file);
    // With no backslash after the colon, the path is relative to the drive's current folder, here
    // its root.
    library::setPath(r.library.state.libraryPath, "C:MY.FNT");
    ASSERT_EQ(library::loadForRewrite(r.library), Status::Done);
    r.library.state.header.bytes[9] = 1;
    EXPECT_EQ(library::writeLibraryFile(r.library), Status::Done);
    library::releaseRewriteState(r.library);
    EXPECT_EQ(r.drive().read("MY.FNT")[9], 1);
    EXPECT_EQ(r.drive().list(), (std::vector<std::string>{"MY.FNT", "QUENDAL"}));
}

TEST(WriteLibraryFile, AFailedWriteLeavesTheLibraryAndNothingElse) {
    LibraryRig r("Enter\n");
    const std::vector<uint8_t> file = fiveBlocks().bytes();
    r.write(file);
    ASSERT_EQ(library::loadForRewrite(r.library), Status::Done);
    r.library.state.header.bytes[4] = 0x42;
    // Set after the load, so that the scratch copy is not affected. The new file needs 1073 bytes,
    // so the write runs out partway.
    r.faults().diskFullAfter(900);
    const Status written = library::writeLibraryFile(r.library).status;
    EXPECT_EQ(written, Status::Failed);
    library::releaseRewriteState(r.library);
    // The old byte 4 is still in the file: the header changed in memory must not reach it when the
    // write fails.
    EXPECT_EQ(r.read(), file);
    // The library tells no one: the dialog shows the status's row.
    EXPECT_EQ(r.messages(), std::vector<std::string>{});
    EXPECT_EQ(library::kMessageTable[library::messageFor(written)],
              "*** Error: Font File Not Written ***");
    EXPECT_EQ(r.strayFiles(), std::vector<std::string>{});
    EXPECT_EQ(r.dos().openHandleCount(), 0u);
}

}  // namespace
