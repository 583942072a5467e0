// The library with nothing but the operating system's services: no host, no shell. Reading, a
// store, a removal and Remove All Fonts' rewrite each come to a Status, and the MessageTable row
// of each status is the one the dialogs show.
#include <gtest/gtest.h>

#include <cstring>

#include "dos/Dos.h"
#include "dos/TempFolder.h"
#include "library/Directory.h"
#include "library/LibraryBuilder.h"
#include "library/Removal.h"
#include "library/Rewrite.h"
#include "library/Store.h"

namespace {

using library::Status;
using support::BuiltBlock;
using support::LibraryBuilder;

// Drive C: holding LIB.FNT, and a library on it that knows only the Dos.
struct Bare {
    explicit Bare(const LibraryBuilder& b) {
        drive.write("LIB.FNT", b.bytes());
        dos.resize(dos.programSegment(), dos.programParagraphs());  // as at start-up
        library::setPath(lib.state.libraryPath, "C:\\LIB.FNT");
        lib.state.scratchName[0] = 'C';
    }
    support::TempFolder drive;
    dos::Dos dos{{{'C', drive.path()}}, 'C'};
    library::Library lib{dos};
};

TEST(NoScreen, ReadsStoresRemovesAndEmptiesWithADosAlone) {
    LibraryBuilder b;
    b.font("ROMAN").block(1, 3, 0, 40).block(1, 4, 1, 9);
    Bare bare(b);

    dos::Result<dos::Handle> opened = bare.dos.open("C:\\LIB.FNT", dos::Access::Read);
    ASSERT_TRUE(opened.ok());
    EXPECT_FALSE(library::isDamaged(bare.dos, opened.value));
    ASSERT_TRUE(bare.dos.seek(opened.value, 0, dos::SeekFrom::Start).ok());
    ASSERT_EQ(library::readDirectory(bare.lib, opened.value), Status::Done);
    EXPECT_EQ(library::listSizes(bare.lib, 1).sizeCount, 2);
    library::BlockLocation second = library::findBlock(bare.lib, opened.value, 1, 2, 2).value;
    EXPECT_EQ(second.dataOffset, b.blockPosition(1) + 11);
    library::releaseDirectory(bare.lib);
    bare.dos.close(opened.value);

    // A new size of font 1, the answer to the question given as a function.
    const std::vector<uint8_t> data = support::patternData(25, 4);
    bare.drive.write("NEW.FNT", data);
    ASSERT_EQ(library::loadForRewrite(bare.lib, {.askAddMode =
                                                     [&bare] {
                                                         bare.lib.state.addMode = library::kNewSize;
                                                         bare.lib.state.targetFont = 1;
                                                     }}),
              Status::Done);
    library::NewBlock added;
    std::memcpy(added.name.data(), "ROMAN", 5);
    added.sizeIndex = 13;
    added.printFlag = library::kPrintYes;
    dos::Result<dos::Handle> source = bare.dos.open("C:\\NEW.FNT", dos::Access::Read);
    ASSERT_TRUE(source.ok());
    EXPECT_EQ(library::storeFont(bare.lib, added, source.value), Status::Done);
    bare.dos.close(source.value);
    LibraryBuilder stored = b;
    stored.block(BuiltBlock{1, 13, 0, library::kPrintYes, 0, data});
    EXPECT_EQ(bare.drive.read("LIB.FNT"), stored.bytes());

    const library::ChosenBlock first{b.blockPosition(0) + 11, 40, 1};
    EXPECT_EQ(library::removeChosen(bare.lib, first), Status::Done);
    EXPECT_EQ(bare.drive.read("LIB.FNT"), stored.withoutBlock(0).bytes());
    EXPECT_EQ(library::removeChosen(bare.lib, first), Status::Failed) << "the block is gone";

    EXPECT_EQ(library::cutToHeader(bare.lib), Status::Done);
    EXPECT_EQ(bare.drive.read("LIB.FNT"),
              (std::vector<uint8_t>{'M', 'L', 'C', 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bare.drive.list(), (std::vector<std::string>{"LIB.FNT", "NEW.FNT"}));
    EXPECT_EQ(bare.dos.openHandleCount(), 0u);
}

TEST(NoScreen, EveryStatusHasItsRowOfTheMessageTable) {
    const std::pair<Status, std::string_view> rows[] = {
        {Status::Done, ""},
        {Status::NoFonts, ""},
        {Status::Damaged, "*** Error: Font File Damaged ***"},
        {Status::NoMemory, "*** Error: Insufficient Memory ***"},
        {Status::NotFound, "*** Error: Font File Not Found ***"},
        {Status::Failed, "*** Error: Font File Not Written ***"},
    };
    for (const auto& [status, text] : rows)
        EXPECT_EQ(library::kMessageTable[library::messageFor(status)], text)
            << static_cast<int>(status);

    // A library that is not there at all, and one that cannot be written.
    Bare missing{LibraryBuilder()};
    library::setPath(missing.lib.state.libraryPath, "C:\\NOWHERE\\LIB.FNT");
    EXPECT_EQ(library::loadForRewrite(missing.lib), Status::NotFound);
    EXPECT_EQ(library::cutToHeader(missing.lib), Status::NotFound);
    Bare readOnly{LibraryBuilder()};
    std::filesystem::permissions(readOnly.drive / "LIB.FNT", std::filesystem::perms::owner_read);
    EXPECT_EQ(library::loadForRewrite(readOnly.lib), Status::Failed);
    EXPECT_EQ(library::cutToHeader(readOnly.lib), Status::Failed);
}

}  // namespace
