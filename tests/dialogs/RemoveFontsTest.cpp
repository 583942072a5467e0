// Remove A Font and Remove All Fonts: the question, the files they leave, and their refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "dialogs/RemoveFonts.h"
#include "library/LibraryBuilder.h"
#include "library/LibraryRig.h"

namespace {

using support::LibraryBuilder;
using support::LibraryRig;

// " No" is highlighted first, so Right moves to " Yes" and Enter takes it. Tests that expect a
// message box append one more Enter to close it.
constexpr std::string_view kYes = "Right\nEnter\n";
constexpr std::string_view kNotWritten = "*** Error: Font File Not Written ***";

// What View File would leave for block `index` (file order) of `b`.
library::ChosenBlock chosen(const LibraryBuilder& b, size_t index) {
    // The data of a block starts 11 bytes after the block's position, past its header. In a
    // two-font library the first block stands at 950, so its dataOffset is 961.
    return {b.blockPosition(index) + 11, static_cast<uint32_t>(b.blocks()[index].data.size()),
            b.blocks()[index].font};
}

// Runs Remove A Font on `b` with `keys`, choosing block `index`; the rig afterwards.
void removeFrom(LibraryRig& r, const LibraryBuilder& b, size_t index) {
    // The library has to be on the drive before the command runs. The block is handed over through
    // a callback, the way the command gets its choice, and capturing by reference is enough
    // because `b` and `index` outlive the call.
    r.write(b.bytes());
    dialogs::removeFont(r.rig.shell, r.library, [&] { return chosen(b, index); });
}

// Checks the sizes and offsets by hand-worked numbers as well as against the builder, so that a
// mistake in the builder's own layout would show too.
TEST(RemoveFont, TheWorkedExample) {
    LibraryBuilder b;
    b.font("A").font("B").block(1, 0, 0, 100).block(2, 0, 0, 200);
    // 10 bytes of header, two font entries of 470 bytes each, then blocks of 11 + 100 and 11 + 200
    // bytes: 10 + 940 + 111 + 211 = 1272.
    ASSERT_EQ(b.size(), 1272u);

    LibraryRig withoutB(kYes);
    removeFrom(withoutB, b, 1);
    std::vector<uint8_t> file = withoutB.read();
    // B loses its only block, so its entry goes as well: 1272 - 470 - 211 = 591.
    EXPECT_EQ(file.size(), 591u);
    EXPECT_EQ(support::fontCountOf(file), 1);
    // With one entry left the first block starts at 10 + 470 = 480, where it stood at 950 before.
    // The offset kept in A's entry must follow it, and so must the dataOffset in the block's own
    // header, now 480 + 11 = 491.
    EXPECT_EQ(support::entryOffsetOf(file, 1, 0, 0), 480u);
    EXPECT_EQ(support::blockHeaderAt(file, 480).dataOffset, 491u);
    EXPECT_EQ(file, b.withoutBlock(1).bytes());

    // A second rig starts again from the full library, since the first one's file has already lost
    // B.
    LibraryRig withoutA(kYes);
    removeFrom(withoutA, b, 0);
    file = withoutA.read();
    // This time A's entry and block go: 1272 - 470 - 111 = 691. B becomes font 1, and its block
    // moves to the same 480 that A's had in the other half.
    EXPECT_EQ(file.size(), 691u);
    EXPECT_EQ(support::fontNameOf(file, 1), "B");
    EXPECT_EQ(support::entryOffsetOf(file, 1, 0, 0), 480u);
    EXPECT_EQ(support::blockHeaderAt(file, 480).dataOffset, 491u);
    EXPECT_EQ(file, b.withoutBlock(0).bytes());
}

TEST(RemoveFont, LeavesExactlyTheLibraryWithoutTheBlock) {
    struct Case {
        std::string name;
        LibraryBuilder library;
        // An index in file order, counted from 0 over the blocks of every font, not within one
        // font.
        size_t removed;
    };
    LibraryBuilder only("A&C");
    only.headerReserved({1, 2, 3, 4, 5, 6}).font("Solo").block(1, 4, 4, 50);
    LibraryBuilder sizes;
    // A keeps two other sizes, so its entry has to stay and the directory keeps its length. Only
    // the 11 + 20 bytes of the block go, and the two blocks after it move nearer.
    sizes.font("A")
        .font("B")
        .block(1, 0, 0, 10)
        .block(1, 5, 2, 20)
        .block(2, 1, 1, 30)
        .block(1, 9, 0, 40);
    LibraryBuilder lastOfAFont;
    // B's entry goes from between the other two. The blocks after B's belong to C and then to A,
    // so offsets change both in an entry that moves and in one that stays.
    lastOfAFont.font("A", 7, {'x'})
        .font("B", 0, {'t', 'a', 'i', 'l'})
        .font("C")
        .block(1, 0, 0, 11, 7, 0x0102)
        .block(2, 3, 3, 22, 8)
        .block(3, 13, 7, 33)
        .block(1, 1, 0, 44);
    LibraryBuilder empty;
    // The block removed has no data, so the file shrinks by its 11 header bytes alone. A length of
    // 0 must not be taken for "nothing chosen".
    empty.font("A").block(1, 0, 0, 5).block(1, 0, 1, 0).block(1, 0, 2, 6);
    LibraryBuilder huge;
    // Removing A's 7-byte block moves the 130,000 and 70,000 byte blocks 18 bytes nearer. Both
    // exceed what a 16-bit length can count, so a cut-off length would show as a wrong file.
    huge.font("A").font("B").block(1, 0, 0, 7).block(2, 0, 0, 130000).block(1, 1, 0, 70000);
    // C's 96-point Bold Italic Underline block lies beyond 16 MiB, so the top byte of its offset,
    // the last of C's entry, is not zero when that entry moves up.
    LibraryBuilder farLast;
    farLast.font("A")
        .font("B")
        .font("C")
        .block(1, 0, 0, 16u << 20)
        .block(2, 3, 3, 22)
        .block(3, 13, 7, 33);
    const std::vector<Case> cases = {
        {"the only block of the only font leaves the header", only, 0},
        {"one size of a font with other sizes", sizes, 1},
        {"the last block of a font that is not the last", lastOfAFont, 1},
        {"a block of length 0", empty, 1},
        {"blocks of 65,536 bytes and more move whole", huge, 0},
        {"the entry that moves up, to its last byte", farLast, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryRig r(kYes);
        r.write(c.library.bytes());
        // Read after the library is written and just before the command, so that the comparison
        // below shows DOS memory the command did not give back.
        const uint32_t freeBefore = r.dos().largestFreeParagraphs();
        dialogs::removeFont(r.rig.shell, r.library, [&] { return chosen(c.library, c.removed); });
        EXPECT_EQ(r.read(), c.library.withoutBlock(c.removed).bytes());
        EXPECT_EQ(r.messages(), std::vector<std::string>{});
        EXPECT_EQ(r.strayFiles(), std::vector<std::string>{});
        EXPECT_EQ(r.dos().openHandleCount(), 0u);
        EXPECT_EQ(r.dos().largestFreeParagraphs(), freeBefore);
        // A segment of 0 means the state no longer refers to a memory block. The amount of free
        // memory alone would not show a segment number left behind.
        EXPECT_EQ(r.library.state.directory.segment(), 0);
        EXPECT_EQ(r.library.state.recordTable.segment(), 0);
    }
    // Checks the premise of the last case on the expected file, not the command's work. With two
    // entries left A's block starts at 950, so C's is at 950 + 11 + 16,777,216 = 16,778,177, or
    // 0x010003C1, whose top byte is 0x01.
    const std::vector<uint8_t> far = farLast.withoutBlock(1).bytes();
    EXPECT_EQ(far[10 + 2 * 470 - 1], 0x01) << "C's entry, now the second, ends in a non-zero byte";
    // The first case must come down to the bare 10-byte header: the signature, a font count of 0
    // and the six reserved bytes unchanged.
    std::vector<uint8_t> header = only.withoutBlock(0).bytes();
    EXPECT_EQ(header, (std::vector<uint8_t>{'A', '&', 'C', 0, 1, 2, 3, 4, 5, 6}));
}

TEST(RemoveFont, TheQuestionWindow) {
    LibraryBuilder b;
    b.font("A").block(1, 0, 0, 3).block(1, 1, 0, 3);
    LibraryRig r("Esc\n");
    removeFrom(r, b, 0);
    std::string window;
    // Keeps only the calls listed here, in the order they were made, so the expected text fixes
    // their sequence as well as their arguments. The 1Dh call at the end repeats the four values
    // of the 1Fh call at the start.
    for (const host::HostCall& call : r.rig.host.calls()) {
        if (call.fn == 0x1F || call.fn == 0x47 || call.fn == 0xC2 || call.fn == 0x68 ||
            call.fn == 0x22 || call.fn == 0x1D)
            window += call.toString() + "\n";
    }
    EXPECT_EQ(window,
              "1Fh BH=8 BL=17 CX=49 DX=9\n"
              "47h BH=10 BL=28 DH=0 \"Are you sure you want to delete this\r\nfont from the "
              "file?\"\n"
              "C2h BH=14 BL=31 AL=5 DL=0 \" No\"\n"
              "C2h BH=14 BL=44 AL=5 DL=0 \" Yes\"\n"
              "68h BH=59 BL=1 CH=1 CL=1 DH=1 DL=1\n"
              "22h AL=2 BL=0 BH=2 SI=2 DI=7 DH=14 DL=31 CH=0 CL=6 BP=0 -> AL=1 DH=1 BH=14 BL=31\n"
              "1Dh BH=8 BL=17 CX=49 DX=9\n");
    EXPECT_EQ(r.rig.shell.state.saveBuffers.depth, 1) << "the window's buffer is gone";
    EXPECT_EQ(r.rig.shell.state.origins.pushed, 0u);
    EXPECT_EQ(r.read(), b.bytes());
}

TEST(RemoveFont, OnlyYesRemoves) {
    LibraryBuilder b;
    // Two sizes, so that A still has a block once the second is removed.
    b.font("A").block(1, 0, 0, 3).block(1, 1, 0, 3);
    struct Case {
        std::string keys;
        bool removed;
        size_t questions;
    };
    const std::vector<Case> cases = {
        {"Esc\n", false, 1},
        {"Right\nEsc\n", false, 1},  // Esc with " Yes" highlighted
        {"Enter\n", false, 1},       // " No" is highlighted first
        {"Right\nLeft\nEnter\n", false, 1},
        {"click 14 45\n", true, 1},              // " Yes" by the pointer
        {"F1\nEnter\nRight\nEnter\n", true, 2},  // the help box, then the same question again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        LibraryRig r(c.keys);
        removeFrom(r, b, 1);
        EXPECT_EQ(r.read(), c.removed ? b.withoutBlock(1).bytes() : b.bytes());
        // The help box makes a 47h call of its own between two askings: one question gives 1 call,
        // two questions give 3.
        EXPECT_EQ(r.rig.host.callsTo(0x47).size(), 2 * c.questions - 1);
        EXPECT_EQ(r.strayFiles(), std::vector<std::string>{});
    }
}

TEST(RemoveFont, NothingChosenAsksNothing) {
    LibraryBuilder b;
    b.font("A").block(1, 0, 0, 3);
    LibraryRig r;
    r.write(b.bytes());
    // The offset of 0 is what says that nothing was chosen. Font 1 exists and a length of 0 is
    // valid for a block, but data can never start at 0, where the header is.
    dialogs::removeFont(r.rig.shell, r.library, [] { return library::ChosenBlock{0, 0, 1}; });
    EXPECT_TRUE(r.rig.host.calls().empty());
    EXPECT_EQ(r.read(), b.bytes());
}

TEST(RemoveFont, RefusalsShowTheirMessageAndChangeNothing) {
    LibraryBuilder b;
    b.font("A").font("B").block(1, 0, 0, 8).block(2, 0, 0, 9);
    struct Case {
        std::string name;
        std::string message;
        std::function<void(LibraryRig&)> prepare;
        library::ChosenBlock block;
    };
    const std::vector<Case> cases = {
        {"a library that cannot be written", std::string(kNotWritten),
         [](LibraryRig& r) {
             // Only reading is left, so the command cannot open the file for writing while the
             // test can still read it back to compare.
             std::filesystem::permissions(r.drive() / support::kLibraryFile,
                                          std::filesystem::perms::owner_read);
         },
         chosen(b, 0)},
        {"a library damaged since it was viewed", "*** Error: Font File Damaged ***",
         [&](LibraryRig& r) {
             // One byte beyond the last block is enough to count as damage, though each entry and
             // block in the file is still whole.
             auto f = b.bytes();
             f.push_back(1);
             r.write(f);
         },
         chosen(b, 0)},
        {"no memory for the directory", "*** Error: Insufficient Memory ***",
         [](LibraryRig& r) {
             // The question's save buffer, then the directory.
             r.faults().failCall(dos::Call::Allocate, 2, dos::kInsufficientMemory);
         },
         chosen(b, 0)},
        {"a block the library no longer holds",
         std::string(kNotWritten),
         [](LibraryRig&) {},
         {chosen(b, 1).dataOffset, 9, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryRig r(std::string(kYes) + "Enter\n");
        r.write(b.bytes());
        // Comes after the write because permissions can only be set on a file that exists, and
        // because one case replaces the file.
        c.prepare(r);
        // Taken after `prepare`, since the damaged case has to keep its damaged bytes rather than
        // return to those of `b`.
        const std::vector<uint8_t> before = r.read();
        dialogs::removeFont(r.rig.shell, r.library, [&] { return c.block; });
        EXPECT_EQ(r.read(), before);
        EXPECT_EQ(r.messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(r.strayFiles(), std::vector<std::string>{});
        EXPECT_EQ(r.dos().openHandleCount(), 0u);
        // The refusals have to release the directory and the record table just as a successful
        // removal does.
        EXPECT_EQ(r.library.state.directory.segment(), 0);
        EXPECT_EQ(r.library.state.recordTable.segment(), 0);
    }
}

// "One moment please..." stands over the copy and the rewrite alone: a library that cannot be
// opened or is damaged shows none, and it is down before any message box.
TEST(RemoveFont, TheBusyNoticeStandsOnlyWhileTheLibraryIsWorkedOn) {
    LibraryBuilder b;
    b.font("A").font("B").block(1, 0, 0, 8).block(2, 0, 0, 9);
    struct Case {
        std::string name;
        std::function<void(LibraryRig&)> prepare;
        library::ChosenBlock block;
        // The last case names the offset and length of B's block but gives font 1. That mismatch
        // is found only once work has begun, so the notice is shown once, whereas a file that
        // cannot be opened or is damaged is refused before it.
        size_t notices;
    };
    std::vector<uint8_t> damaged = b.bytes();
    damaged.push_back(1);
    const std::vector<Case> cases = {
        {"removed", [](LibraryRig&) {}, chosen(b, 0), 1},
        {"a library that cannot be opened for writing",
         [](LibraryRig& r) {
             std::filesystem::permissions(r.drive() / support::kLibraryFile,
                                          std::filesystem::perms::owner_read);
         },
         chosen(b, 0), 0},
        {"a damaged library", [&](LibraryRig& r) { r.write(damaged); }, chosen(b, 0), 0},
        {"a block the library no longer holds",
         [](LibraryRig&) {},
         {chosen(b, 1).dataOffset, 9, 1},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryRig r(std::string(kYes) + "Enter\n");
        r.write(b.bytes());
        c.prepare(r);
        dialogs::removeFont(r.rig.shell, r.library, [&] { return c.block; });
        size_t notices = 0;
        bool noticeUp = false;
        for (const host::HostCall& call : r.rig.host.calls()) {
            if (call.fn == 0x20) {
                ++notices;
                noticeUp = true;
            }
            // The notice is told from the question by its width: the question closes with CX=49,
            // the notice with CX=58. Without this test the question's closing would count as the
            // notice's.
            if (call.fn == 0x1D && call.arg("CX") == 58u) noticeUp = false;
            // A 1Fh call opens a box, be it the question or a message, and none may come while the
            // notice is up.
            if (call.fn == 0x1F) {
                EXPECT_FALSE(noticeUp) << "a box over the notice";
            }
        }
        EXPECT_FALSE(noticeUp);
        EXPECT_EQ(notices, c.notices);
        // The same resting state as after the question alone, here also after a refusal and its
        // message box.
        EXPECT_EQ(r.rig.shell.state.saveBuffers.depth, 1);
        EXPECT_EQ(r.rig.shell.state.origins.pushed, 0u);
    }
}

TEST(RemoveAllFonts, LeavesTheHeaderAloneWithNoFonts) {
    LibraryBuilder seven("A&C");
    seven.headerReserved({0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6});
    for (uint16_t f = 1; f <= 7; ++f)
        seven.font("Font " + std::to_string(f)).block(f, 3, 1, 10u * f);
    std::vector<uint8_t> damaged = seven.bytes();
    // Cuts the last font's 70 data bytes to 67. Remove A Font refuses a damaged library, but
    // emptying one needs nothing beyond the header, so both files must give the same 10 bytes.
    damaged.erase(damaged.end() - 3, damaged.end());
    const std::vector<uint8_t> expected = {'A', '&', 'C', 0, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6};
    for (const std::vector<uint8_t>& file : {seven.bytes(), damaged}) {
        LibraryRig r(kYes);
        r.write(file);
        dialogs::removeAllFonts(r.rig.shell, r.library);
        EXPECT_EQ(r.read(), expected);
        EXPECT_EQ(r.messages(), std::vector<std::string>{});
        EXPECT_EQ(r.strayFiles(), std::vector<std::string>{});
        EXPECT_EQ(r.dos().openHandleCount(), 0u);
    }
}

TEST(RemoveAllFonts, TheQuestionAndItsAnswers) {
    LibraryBuilder b;
    b.font("A").block(1, 0, 0, 3);
    struct Case {
        std::string keys;
        bool emptied;
    };
    const std::vector<Case> cases = {
        {"Esc\n", false},
        {"Right\nEsc\n", false},  // Esc with " Yes" highlighted
        {"Enter\n", false},
        {"Right\nEnter\n", true},
        // The host reports a click on a button of the running choice as Enter on it.
        {"click 14 46\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        LibraryRig r(c.keys);
        r.write(b.bytes());
        dialogs::removeAllFonts(r.rig.shell, r.library);
        // 10 bytes is the header alone. Any answer but " Yes" must leave the size as it was.
        EXPECT_EQ(r.read().size(), c.emptied ? 10u : b.size());
        std::vector<host::HostCall> keys = r.rig.host.callsTo(0x68);
        // Stops the test before `keys[0]` would read from an empty vector.
        ASSERT_EQ(keys.size(), 1u);
        // BH=1 sets this question apart from Remove A Font's, whose 68h call has BH=59 and the
        // other values alike.
        EXPECT_EQ(keys[0].toString(), "68h BH=1 BL=1 CH=1 CL=1 DH=1 DL=1");
        std::vector<host::HostCall> question = r.rig.host.callsTo(0x47);
        ASSERT_EQ(question.size(), 1u);
        EXPECT_EQ(question[0].text,
                  "Are you sure you want to delete all\r\nthe fonts in this file?");
    }
}

TEST(RemoveAllFonts, ALibraryThatCannotBeHad) {
    LibraryBuilder b;
    b.font("A").block(1, 0, 0, 3);
    LibraryRig readOnly(std::string(kYes) + "Enter\n");
    readOnly.write(b.bytes());
    std::filesystem::permissions(readOnly.drive() / support::kLibraryFile,
                                 std::filesystem::perms::owner_read);
    dialogs::removeAllFonts(readOnly.rig.shell, readOnly.library);
    EXPECT_EQ(readOnly.read(), b.bytes());
    EXPECT_EQ(readOnly.messages(), std::vector<std::string>{std::string(kNotWritten)});

    LibraryRig missing(std::string(kYes) + "Enter\n");
    // Points the rig at a folder that is not on its drive, so there is no library to open. The
    // message differs from the read-only case, and the command must not make the folder on the
    // way.
    library::setPath(missing.library.state.libraryPath, "C:\\NOWHERE\\FONTS.FNT");
    dialogs::removeAllFonts(missing.rig.shell, missing.library);
    EXPECT_EQ(missing.messages(), std::vector<std::string>{"*** Error: Font File Not Found ***"});
    EXPECT_FALSE(missing.drive().exists("NOWHERE"));
}

}  // namespace
