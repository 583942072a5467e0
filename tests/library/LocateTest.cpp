// Which file is the current library, open-or-create, and the library's memory blocks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "dos/MemoryBlock.h"
#include "library/Library.h"
#include "shell/ShellRig.h"

namespace {

using support::ShellRig;

// A library on drive C: of a rig whose host names `hostDrive`.
struct Located {
    explicit Located(char hostDrive = 'C', dos::MemoryConfig memory = {})
        : rig("", memory, hostDrive) {
        shell::shrinkProgramMemory(rig.shell);
    }
    // Declared before library, which is built on its DOS: members are made in this order and
    // destroyed in reverse, so the DOS outlasts the library.
    ShellRig rig;
    library::Library library{rig.dos};
    // Another name for library.state, so a field set here is one that the library functions see.
    library::LibraryState& state = library.state;
};

// Whether nothing but NULs follows the path's own NUL.
bool cleanTail(const library::PathBuffer& path) {
    // The tail is judged from the first NUL on; a buffer without a NUL fails too.
    auto end = std::find(path.begin(), path.end(), '\0');
    return end != path.end() && std::all_of(end, path.end(), [](char c) { return c == '\0'; });
}

TEST(LocateLibrary, PathsFromTheHostDriveAndTheChoice) {
    Located d('D');
    library::locateLibrary(d.library, d.rig.host.hostDriveLetter());
    EXPECT_EQ(d.state.hostDrive, 'D');
    EXPECT_EQ(library::pathText(d.state.libraryPath), "D:\\QUENDAL\\FONTS.FNT");
    EXPECT_EQ(library::scratchFileName(d.state), "D:TMP.ZUV");
    // The name has nine characters, so its NUL sits at index 9.
    EXPECT_EQ(d.state.scratchName[9], '\0');

    // From the longer name to the shorter one, nothing of the old one is left behind.
    d.state.libraryChoice = library::kMonospaced;
    // A new choice reaches libraryPath through another call of locateLibrary.
    library::locateLibrary(d.library, d.rig.host.hostDriveLetter());
    EXPECT_EQ(library::pathText(d.state.libraryPath), "D:\\QUENDAL\\MONO.FNT");
    EXPECT_TRUE(cleanTail(d.state.libraryPath));

    d.state.libraryChoice = library::kAlternate;
    library::setPath(d.state.alternateName, "A:\\LIB\\MY.FNT");
    library::locateLibrary(d.library, d.rig.host.hostDriveLetter());
    EXPECT_EQ(library::pathText(d.state.libraryPath), "A:\\LIB\\MY.FNT");
    // Thirteen characters now replace nineteen; without clearing, "O.FNT" of the path before would
    // remain from index 14.
    EXPECT_TRUE(cleanTail(d.state.libraryPath));
    // The alternate path is used as given, on drive A:, while the scratch file stays on the host's
    // drive.
    EXPECT_EQ(library::scratchFileName(d.state), "D:TMP.ZUV");
}

TEST(LocateLibrary, CreatesAMissingLibraryEmptyAndLeavesAnExistingOneAlone) {
    Located c;
    // The folder has to be there first, since locating creates the file but no folder.
    c.rig.drive.makeFolder("QUENDAL");
    library::locateLibrary(c.library, c.rig.host.hostDriveLetter());
    ASSERT_TRUE(c.rig.drive.exists("QUENDAL/FONTS.FNT"));
    // The new file does not even have a header; readDirectory answers NoFonts for such a file.
    EXPECT_TRUE(c.rig.drive.read("QUENDAL/FONTS.FNT").empty());
    EXPECT_EQ(c.rig.dos.openHandleCount(), 0u);

    // The length is given because the text holds NULs; without it the view would end after three
    // characters.
    const std::string_view header("A&C\0\0\0\0\0\0\0", 10);
    c.rig.drive.write("QUENDAL/MONO.FNT", header);
    c.state.libraryChoice = library::kMonospaced;
    library::locateLibrary(c.library, c.rig.host.hostDriveLetter());
    std::vector<uint8_t> kept = c.rig.drive.read("QUENDAL/MONO.FNT");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), header);
    EXPECT_EQ(c.rig.dos.openHandleCount(), 0u);
}

TEST(LocateLibrary, CreatesNothingWithoutTheQuendalFolder) {
    Located c;
    library::locateLibrary(c.library, c.rig.host.hostDriveLetter());
    EXPECT_TRUE(c.rig.drive.list().empty());
    EXPECT_EQ(c.rig.dos.openHandleCount(), 0u);
    EXPECT_EQ(c.state.lastOpenError, 0) << "the start-up check is silent";
}

TEST(OpenOrCreate, ReadOnlyLibraryFailsWithoutANewFile) {
    Located c;
    c.rig.drive.write("QUENDAL/FONTS.FNT", "MLC");
    // Reading is still permitted, so it is the ReadWrite access asked for below that is refused.
    ASSERT_EQ(chmod((c.rig.drive / "QUENDAL/FONTS.FNT").c_str(), 0444), 0);
    dos::Result<dos::Handle> file = library::openOrCreate(
        c.library, "C:\\QUENDAL\\FONTS.FNT", dos::Access::ReadWrite, library::Report::Recording);
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(file.error, dos::kAccessDenied);
    EXPECT_EQ(c.state.lastOpenError, dos::kAccessDenied);
    // The refused open must not lead to a create: there is no second file, and the three bytes are
    // still in the first.
    EXPECT_EQ(c.rig.drive.list("QUENDAL"), std::vector<std::string>{"FONTS.FNT"});
    EXPECT_EQ(c.rig.drive.read("QUENDAL/FONTS.FNT").size(), 3u);
}

TEST(OpenOrCreate, RecordingVariantKeepsTheLastErrorAndSilentLeavesItAlone) {
    Located c;
    auto open = [&](std::string_view path, library::Report report) {
        dos::Result<dos::Handle> file =
            library::openOrCreate(c.library, path, dos::Access::ReadWrite, report);
        // Closed at once, as the checks need the error and not the handle.
        if (file.ok()) c.rig.dos.close(file.value);
        return file.error;
    };
    using library::Report;
    EXPECT_EQ(open("C:\\NOWHERE\\X.FNT", Report::Recording), dos::kPathNotFound);
    EXPECT_EQ(c.state.lastOpenError, dos::kPathNotFound);
    EXPECT_EQ(open("C:TMP.ZUV", Report::Silent), dos::kOk);  // created
    // A silent success leaves the old error in place, while the recording open below sets it back
    // to 0.
    EXPECT_EQ(c.state.lastOpenError, dos::kPathNotFound);
    EXPECT_EQ(open("C:TMP.ZUV", Report::Recording), dos::kOk);  // opened
    EXPECT_EQ(c.state.lastOpenError, 0);
    EXPECT_TRUE(c.rig.drive.exists("TMP.ZUV"));

    // A failing create reports its own error.
    c.rig.faults.failCall(dos::Call::Create, 1, dos::kAccessDenied);
    // The file does not exist, so the open fails first and the create after it is refused; the
    // create's error is the one returned and kept.
    EXPECT_EQ(open("C:NEW.FNT", Report::Recording), dos::kAccessDenied);
    EXPECT_EQ(c.state.lastOpenError, dos::kAccessDenied);
    EXPECT_FALSE(c.rig.drive.exists("NEW.FNT"));
}

TEST(SetPath, CutsATooLongTextToFitWithItsNul) {
    library::PathBuffer path;
    // With no NUL in the buffer beforehand, the one found below must come from setPath.
    path.fill('x');
    std::string longer(100, 'A');
    library::setPath(path, longer);
    // The buffer's 80 bytes hold 79 characters and the NUL.
    EXPECT_EQ(library::pathText(path), std::string(79, 'A'));
    EXPECT_TRUE(cleanTail(path));
}

TEST(MemoryBlocks, ParagraphsForTheBytesZeroFilledWhenAsked) {
    Located c('C', {.freeParagraphs = 100, .programParagraphs = 16});
    dos::Dos& d = c.rig.dos;
    dos::MemoryBlock block = dos::MemoryBlock::forBytes(d, 470).value;
    ASSERT_NE(block.segment(), 0);
    EXPECT_EQ(block.bytes().size(), 30u * 16);  // 470 / 16 + 1
    std::span<uint8_t> bytes = block.bytes();
    // The memory is dirtied so that zeros in the next block can be put down to the fill.
    std::fill(bytes.begin(), bytes.end(), uint8_t{0xAA});
    block.reset();
    EXPECT_EQ(block.segment(), 0);

    // The same memory again, now cleared; an exact multiple of 16 still gets a spare paragraph.
    block = dos::MemoryBlock::forBytes(d, 480, dos::Fill::Zero).value;
    ASSERT_NE(block.segment(), 0);
    bytes = block.bytes();
    EXPECT_EQ(bytes.size(), 31u * 16);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }));

    // 31 of the 100 paragraphs are taken, so 69 are left, and 70 * 16 bytes ask for 71.
    EXPECT_EQ(dos::MemoryBlock::forBytes(d, 70 * 16, dos::Fill::Zero).value.segment(), 0)
        << "more than is left";
    // This asks for 65,537 paragraphs, more than a 16-bit count can hold.
    EXPECT_EQ(dos::MemoryBlock::forBytes(d, 0x10000u * 16).value.segment(), 0)
        << "beyond one block";
    block.reset();
    dos::MemoryBlock none;
    none.reset();
    // Two blocks were obtained and two freed; the failed requests and the empty block lead to no
    // Free call.
    EXPECT_EQ(c.rig.faults.callCount(dos::Call::Free), 2u);
    EXPECT_EQ(c.rig.dos.largestFreeParagraphs(), 100u);
}

}  // namespace
