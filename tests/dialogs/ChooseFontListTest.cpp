#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dialogs/ChooseFontList.h"
#include "dialogs/Program.h"
#include "dialogs/ProgramHarness.h"
#include "dos/Dos.h"
#include "dos/TempFolder.h"
#include "host/ZoneTable.h"
#include "library/LibraryBuilder.h"
#include "shell/HostStack.h"

namespace {

using support::LibraryBuilder;
using support::threeFontSample;

constexpr std::string_view kLibrary = "QUENDAL/FONTS.FNT";

// A program on drive C: (the host's) as start-up leaves it, up to the menu: the library located
// and the message box's buffer set aside. View File then runs on the real host over a headless
// backend that plays `script`; every host call is recorded. Members refer to the ones before.
struct ListRig {
    ListRig(std::string_view script, const LibraryBuilder& library)
        : ListRig(script, [&library](support::TempFolder& folder) {
              folder.write(kLibrary, library.bytes());
          }) {}
    template <typename Prepare>
    ListRig(std::string_view script, Prepare prepare, dos::MemoryConfig memory = {})
        : dos({{'C', drive.path()}}, 'C', memory),
          stack(dos, 'C', support::scriptEvents(script)),
          program(std::make_unique<dialogs::Program>(dos, recorder)) {
        drive.makeFolder("QUENDAL");
        prepare(drive);
        shell::shrinkProgramMemory(program->shell);
        shell::readScreenLayout(program->shell);
        library::locateLibrary(program->library, program->shell.host.hostDriveLetter());
        shell::pushSaveBuffer(program->shell, 60, 10);
        recorder.clear();
    }

    // Runs View File; false when the script ran out while the program still waited for input,
    // leaving the screen as it then stood.
    bool viewFile() {
        try {
            chosen = dialogs::viewFile(program->chooseFontList);
            return true;
        } catch (const host::ScriptEnded&) {
            return false;
        }
    }

    std::string region(int top, int left, int bottom, int right) const {
        return virtualHost.screen().regionText(top, left, bottom, right);
    }
    // The mark glyphs of the style rows, top to bottom: 'x' marked, '.' empty, ' ' none shown.
    std::string styleMarks() const {
        std::string marks;
        for (int row = 7; row <= 13; row += 2) {
            std::string cell = region(row, 52, row, 54);
            marks += cell == "[√]" ? 'x' : cell == "[ ]" ? '.' : ' ';
        }
        return marks;
    }
    const dialogs::ChooseFontListState& list() const { return program->chooseFontList.state; }

    support::TempFolder drive;
    dos::Dos dos;
    support::HostStack<> stack;
    platform::HeadlessBackend& backend = stack.backend;
    host::VirtualHost& virtualHost = stack.virtualHost;
    host::RecordingHost& recorder = stack.recorder;
    std::unique_ptr<dialogs::Program> program;
    library::ChosenBlock chosen{.dataOffset = 0xDEAD, .length = 0xBEEF, .font = 0};
};

// The block that block `index` (file order) of `library` is, as the list answers it.
void expectBlock(const library::ChosenBlock& chosen, const LibraryBuilder& library, size_t index) {
    EXPECT_EQ(chosen.dataOffset, library.blockPosition(index) + 11);
    EXPECT_EQ(chosen.length, library.blocks()[index].data.size());
}

void expectNothing(const ListRig& rig) {
    EXPECT_EQ(rig.chosen.dataOffset, 0u);
    EXPECT_EQ(rig.chosen.length, 0u);
    EXPECT_EQ(rig.list().chosenDataOffset, 0u);
    EXPECT_EQ(rig.list().chosenLength, 0u);
}

TEST(ChooseFontList, OpensWithFontOneItsFirstSizeAndFirstStyleMarked) {
    ListRig rig("", threeFontSample());
    EXPECT_FALSE(rig.viewFile());
    EXPECT_EQ(rig.region(3, 9, 14, 64),
              "╔═══════════════════ Choose a Font ════════════════════╗\n"
              "║                                                      ║\n"
              "║   Font Name              Point Size        Style     ║\n"
              "║   ──────────             ───────────       ──────    ║\n"
              "║ [√]Roman                [√]8    [ ]9     [√]Normal   ║\n"
              "║                                                      ║\n"
              "║ [ ]Swiss                [ ]10   [ ]12    [ ]Bold     ║\n"
              "║                                                      ║\n"
              "║ [ ]Script               [ ]96            [ ]Italic   ║\n"
              "║                                                      ║\n"
              "║                                          [ ]Underline║\n"
              "║                                                      ║");
    EXPECT_EQ(rig.list().listZone, dialogs::kZoneButtons);
}

TEST(ChooseFontList, DrawsItsWindowInOrderAndClosesItAfterTheEndSteps) {
    LibraryBuilder one;
    one.font("Roman").block(1, 3, 0, 20);
    ListRig rig("Esc", one);
    ASSERT_TRUE(rig.viewFile());
    std::vector<std::string> lines;
    for (const host::HostCall& call : rig.recorder.calls()) {
        if (call.fn == 0x2E) continue;  // the save areas of the save buffer
        // The table's bytes are looked at elsewhere.
        lines.push_back(call.fn == 0xCB ? "CBh AL=" + std::to_string(call.arg("AL").value_or(99))
                                        : call.toString());
    }
    const std::vector<std::string> expected = {
        "A1h AL=1 -> AL=1",
        "A1h AL=2 -> AL=1",
        "A1h AL=0 -> AL=0",
        "79h",
        "78h",
        "2Ah BH=3 BL=9 CH=23 CL=64",
        "2Ch BH=3 BL=9 CH=23 CL=64 AL=0 \" Choose a Font \"",
        "0Ah BH=5 BL=13 DH=0 \"Font Name\"",
        "9Eh SI=104 DI=48 BX=176",
        "0Ah BH=5 BL=36 DH=0 \"Point Size\"",
        "9Eh SI=288 DI=48 BX=368",
        "0Ah BH=5 BL=54 DH=0 \"Style\"",
        "9Eh SI=432 DI=48 BX=472",
        "C2h BH=17 BL=52 AL=9 DL=0 \" Continue\"",
        "C2h BH=20 BL=52 AL=9 DL=0 \" Cancel\"",
        "0Dh BH=7 BL=11 AL=86 CH=2 CL=1 DH=1",
        "0Ah BH=7 BL=14 DH=0 \"Roman\"",
        "11h BH=7 BL=35 CX=15 DX=13",
        "0Dh BH=7 BL=35 AL=86 CH=2 CL=1 DH=1",
        "0Ah BH=7 BL=38 DH=0 \"12\"",
        "11h BH=7 BL=52 CX=12 DX=7",
        "0Dh BH=7 BL=52 AL=86 CH=2 CL=1 DH=1",
        "0Ah BH=7 BL=55 DH=0 \"Normal   \"",
        "CBh AL=1",
        "77h",
        "68h BH=59 BL=1 CH=1 CL=1 DH=1 DL=1",
        "52h BH=1 BL=1 CH=1 CL=1",
        "22h AL=2 BL=0 BH=1 SI=2 DI=11 DH=17 DL=52 CH=1 CL=0 BP=0 -> AL=1 DH=1 BH=17 BL=52",
        "78h",
        "CBh AL=0",
        "52h BH=0 BL=0 CH=0 CL=0",
        "69h",
        "78h",
        "2Bh BH=3 BL=9 CH=23 CL=64",
    };
    EXPECT_EQ(lines, expected);
    expectNothing(rig);
    // The 54 x 25 save buffer is given back, and the screen under the window restored.
    EXPECT_EQ(rig.program->shell.state.saveBuffers.depth, 1u);
    EXPECT_EQ(rig.region(3, 9, 23, 64).find_first_not_of(" \n"), std::string::npos);
    EXPECT_EQ(rig.dos.openHandleCount(), 0u);
}

TEST(ChooseFontList, EscOrCancelRightAwayChooseNothing) {
    for (const char* script : {"Esc", "Down\nEnter", "click 20 53", "Left\nEsc"}) {
        SCOPED_TRACE(script);
        ListRig rig(script, threeFontSample());
        ASSERT_TRUE(rig.viewFile());
        expectNothing(rig);
        EXPECT_EQ(rig.backend.remaining(), 0u);
    }
}

TEST(ChooseFontList, ContinueRightAwayAnswersFontOnesFirstSizeAndFirstShownStyle) {
    // Blocks in an order unlike the list's: the first size is 9, its first shown style Bold.
    LibraryBuilder b;
    b.font("Roman").font("Swiss");
    b.block(2, 0, 0, 5).block(1, 3, 0, 6).block(1, 1, 2, 7).block(1, 1, 1, 8);
    for (const char* script : {"Enter", "click 17 53"}) {
        SCOPED_TRACE(script);
        ListRig rig(script, b);
        ASSERT_TRUE(rig.viewFile());
        expectBlock(rig.chosen, b, 3);
        EXPECT_EQ(rig.chosen.font, 1u);
        EXPECT_EQ(rig.list().chosenDataOffset, rig.chosen.dataOffset);
        EXPECT_EQ(rig.list().chosenLength, rig.chosen.length);
    }
}

TEST(ChooseFontList, ClickOnSecondItemOfSecondSizeRowChoosesTheFourthSize) {
    LibraryBuilder b;
    b.font("Roman");
    for (uint8_t size : std::array<uint8_t, 5>{0, 2, 4, 6, 7})
        b.block(1, size, 0, 10u + size);
    ListRig rig("click 9 44\nclick 17 53", b);
    ASSERT_TRUE(rig.viewFile());
    const host::HostCall click = rig.recorder.callsTo(0x6A).at(0);
    EXPECT_EQ(click.result("CH"), 1u);
    EXPECT_EQ(click.result("DH"), 2u);
    EXPECT_EQ(click.result("DL"), 2u);
    expectBlock(rig.chosen, b, 3);  // 18 points
}

TEST(ChooseFontList, SizeMarkMovesToTheClickedSize) {
    LibraryBuilder b;
    b.font("Roman");
    for (uint8_t size : std::array<uint8_t, 5>{0, 2, 4, 6, 7})
        b.block(1, size, 0, 10);
    ListRig rig("click 9 44", b);
    EXPECT_FALSE(rig.viewFile());
    EXPECT_EQ(rig.region(7, 35, 11, 48),
              "[ ]8    [ ]10 \n"
              "              \n"
              "[ ]14   [√]18 \n"
              "              \n"
              "[ ]24         ");
}

TEST(ChooseFontList, StyleMarksFollowTheirRules) {
    // One size that holds every style combination; the rows are Normal, Bold, Italic, Underline.
    LibraryBuilder b;
    b.font("Roman");
    for (uint8_t style = 0; style < 8; ++style)
        b.block(1, 3, style, 20u + style);
    const std::string normal = "click 7 53\n", bold = "click 9 53\n", italic = "click 11 53\n",
                      underline = "click 13 53\n";
    struct Case {
        const char* what;
        std::string clicks;
        std::string marks;  // Normal, Bold, Italic, Underline
        size_t block;       // the StyleIndex that Continue answers
    } cases[] = {
        {"as opened", "", "x...", 0},
        {"the only marked style stays", normal, "x...", 0},
        {"Bold unmarks Normal", bold, ".x..", 1},
        {"Bold and Italic combine", bold + italic, ".xx.", 3},
        {"all three combine", bold + italic + underline, ".xxx", 7},
        {"Normal unmarks the other three", bold + italic + underline + normal, "x...", 0},
        {"the last of the three stays", bold + bold, ".x..", 1},
        {"one of two unmarks", bold + italic + bold, "..x.", 2},
        {"Underline alone", underline, "...x", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListRig marking(c.clicks, b);
        EXPECT_FALSE(marking.viewFile());
        EXPECT_EQ(marking.styleMarks(), c.marks);
        ListRig choosing(c.clicks + "click 17 53", b);
        ASSERT_TRUE(choosing.viewFile());
        expectBlock(choosing.chosen, b, c.block);
    }
}

TEST(ChooseFontList, BoldItalicAloneShowsBoldAndItalicAndBoldAnswersIt) {
    LibraryBuilder b;
    b.font("Roman").block(1, 2, 3, 44);
    ListRig shown("", b);
    EXPECT_FALSE(shown.viewFile());
    EXPECT_EQ(shown.region(7, 52, 13, 63),
              "[√]Bold     \n"
              "            \n"
              "[ ]Italic   \n"
              "            \n"
              "            \n"
              "            \n"
              "            ");
    EXPECT_EQ(shown.list().styleCount, 2);
    ListRig chosen("Enter", b);
    ASSERT_TRUE(chosen.viewFile());
    expectBlock(chosen.chosen, b, 0);
}

TEST(ChooseFontList, SizesEightNineAndNinetySixStandTwoToARow) {
    LibraryBuilder b;
    b.font("Roman").font("Swiss").font("Script");
    b.block(1, 0, 0, 1).block(1, 1, 0, 1).block(1, 13, 0, 1).block(2, 5, 0, 1).block(3, 5, 0, 1);
    ListRig rig("", b);
    EXPECT_FALSE(rig.viewFile());
    EXPECT_EQ(rig.region(7, 38, 7, 38), "8");
    EXPECT_EQ(rig.region(7, 46, 7, 46), "9");
    EXPECT_EQ(rig.region(9, 38, 9, 39), "96");
    const std::vector<host::HostCall> registered = rig.recorder.callsTo(0xCB);
    ASSERT_EQ(registered.size(), 1u);
    const std::vector<host::Zone> expected = {
        host::GridZone{80, 56, 168, 8, 0, 0xFF, 1, 3, 8, 8, 1},
        host::GridZone{272, 56, 56, 8, 1, 0xFF, 2, 2, 8, 8, 1},
        host::GridZone{408, 56, 104, 8, 2, 0xFF, 1, 1, 8, 8, 1},
        host::GridZone{416, 136, 88, 16, 3, 0xFF, 1, 2, 0, 8, 1},
    };
    EXPECT_EQ(host::decodeZoneTable(registered[0].bytes), expected);
    EXPECT_EQ(registered[0].bytes.size(), 102u);
}

TEST(ChooseFontList, ZonesFollowTheFontSizesAndStylesShown) {
    // Font 2 holds four sizes (an even count) and three styles in its first.
    LibraryBuilder b;
    b.font("Roman").font("Swiss");
    b.block(1, 0, 0, 1);
    b.block(2, 1, 0, 1).block(2, 1, 1, 1).block(2, 1, 2, 1).block(2, 3, 0, 1).block(2, 5, 0, 1);
    b.block(2, 7, 0, 1);
    ListRig rig("click 9 20", b);
    EXPECT_FALSE(rig.viewFile());
    const host::HostCall last = rig.recorder.callsTo(0x22).back();
    EXPECT_EQ(last.arg("DL"), 10u);  // the keyboard stays in the font names
    EXPECT_EQ(last.arg("BL"), 2u);
    const dialogs::ChooseFontListState& list = rig.list();
    EXPECT_EQ(list.currentFont, 2u);
    EXPECT_EQ(list.sizeCount, 4u);
    EXPECT_EQ(list.styleCount, 3u);
    // Rows of the size zone, its last row's items, rows of the style zone.
    EXPECT_EQ(list.zoneTable[4 + 24 + 13], 2u);
    EXPECT_EQ(list.zoneTable[4 + 24 + 18], 2u);
    EXPECT_EQ(list.zoneTable[4 + 48 + 13], 3u);
    EXPECT_EQ(rig.region(7, 11, 9, 30),
              "[ ]Roman            \n"
              "                    \n"
              "[√]Swiss            ");
}

TEST(ChooseFontList, ClicksReachTheSizesAndStylesThatAnotherFontBrings) {
    // Roman shows one size with one style; Swiss three sizes, the third with three styles. The
    // host must be given the zones as they are after each change, or these clicks miss.
    LibraryBuilder b;
    b.font("Roman").font("Swiss");
    b.block(1, 0, 0, 1);
    b.block(2, 0, 0, 2).block(2, 1, 0, 3).block(2, 2, 0, 4).block(2, 2, 1, 5).block(2, 2, 2, 6);
    ListRig rig("click 9 20\nclick 9 36\nclick 11 53\nclick 17 53", b);
    ASSERT_TRUE(rig.viewFile());
    expectBlock(rig.chosen, b, 5);  // Swiss 10 points Italic
    EXPECT_EQ(rig.chosen.font, 2u);
}

TEST(ChooseFontList, NoStyleMarkIsLeftOverFromTheSizeBefore) {
    // 8 points: Normal and Bold; 9 points: Bold and Bold Underline. Bold is marked in 8 points
    // (row 2); in 9 points row 2 is Underline, which must not join the wanted style.
    LibraryBuilder b;
    b.font("Roman");
    b.block(1, 0, 0, 1).block(1, 0, 1, 2).block(1, 1, 1, 3).block(1, 1, 5, 4);
    ListRig marking("click 9 53\nclick 7 44", b);
    EXPECT_FALSE(marking.viewFile());
    EXPECT_EQ(marking.styleMarks(), "x.  ");
    ListRig choosing("click 9 53\nclick 7 44\nclick 17 53", b);
    ASSERT_TRUE(choosing.viewFile());
    expectBlock(choosing.chosen, b, 2);
}

TEST(ChooseFontList, ArrowKeysMoveBetweenColumnsAndButtons) {
    // One item in each column, so that every arrow ends the choice it is pressed in.
    LibraryBuilder b;
    b.font("Roman").block(1, 0, 0, 1);
    struct Case {
        const char* keys;
        int column;  // DL of the choice then running: 10 fonts, 34 sizes, 51 styles, 52 buttons
    } cases[] = {
        {"Up", 51},         {"Left", 10},     {"Right", 10},       {"Down\nDown", 10},
        {"Left\nLeft", 52}, {"Left\nUp", 52}, {"Left\nRight", 34}, {"Left\nDown", 34},
        {"Up\nRight", 52},  {"Up\nDown", 52}, {"Up\nLeft", 34},    {"Up\nLeft\nUp", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ListRig rig(c.keys, b);
        EXPECT_FALSE(rig.viewFile());
        EXPECT_EQ(rig.recorder.callsTo(0x22).back().arg("DL"), static_cast<uint32_t>(c.column));
    }
}

TEST(ChooseFontList, EachZoneRunsItsOwnChoice) {
    LibraryBuilder b;
    b.font("Roman").font("Swiss");
    b.block(1, 0, 0, 1).block(1, 2, 0, 1).block(1, 2, 1, 1).block(1, 3, 0, 1).block(2, 0, 0, 1);
    ListRig rig("Up\nLeft\nLeft", b);
    EXPECT_FALSE(rig.viewFile());
    std::vector<std::string> runs;
    for (const host::HostCall& call : rig.recorder.callsTo(0x22)) {
        std::string line = call.toString();
        runs.push_back(line.substr(0, line.find(" ->")));
    }
    const std::vector<std::string> expected = {
        "22h AL=2 BL=0 BH=1 SI=2 DI=11 DH=17 DL=52 CH=1 CL=0 BP=0",
        "22h AL=1 BL=1 BH=1 SI=1 DI=13 DH=7 DL=51 CH=1 CL=0 BP=0",
        "22h AL=3 BL=1 BH=2 SI=1 DI=7 DH=7 DL=34 CH=1 CL=1 BP=0",
        "22h AL=2 BL=1 BH=1 SI=1 DI=21 DH=7 DL=10 CH=1 CL=0 BP=0",
    };
    EXPECT_EQ(runs, expected);
    // Every run after the first shows the pointer and names the end keys again.
    EXPECT_EQ(rig.recorder.callsTo(0x68).size(), 4u);
}

TEST(ChooseFontList, KeyboardAloneChoosesFontSizeAndStyle) {
    LibraryBuilder b;
    b.font("Roman").font("Swiss");
    b.block(1, 0, 0, 1);
    b.block(2, 1, 0, 2).block(2, 4, 0, 3).block(2, 4, 1, 4).block(2, 4, 2, 5);
    // Fonts: Down, Enter (Swiss). Sizes: Right, Enter (14). Styles: Down, Enter (Bold), Down,
    // Enter (Italic joins). Buttons: Enter on Continue.
    ListRig rig(
        "Left\nDown\nEnter\nRight\nRight\nEnter\nRight\nDown\nEnter\nDown\nEnter\nRight\nEnter", b);
    ASSERT_TRUE(rig.viewFile());
    // Bold Italic is not held: the search goes on from index 3 and wraps to Normal.
    expectBlock(rig.chosen, b, 2);
    EXPECT_EQ(rig.chosen.font, 2u);
}

TEST(ChooseFontList, HelpBoxOnF1ThenTheListAgain) {
    LibraryBuilder b;
    b.font("Roman").block(1, 0, 0, 9);
    ListRig rig("F1\nEnter\nEnter", b);
    ASSERT_TRUE(rig.viewFile());
    ASSERT_EQ(rig.recorder.callsTo(0x47).size(), 1u);
    EXPECT_EQ(rig.recorder.callsTo(0x22).size(), 3u);
    expectBlock(rig.chosen, b, 0);
}

TEST(ChooseFontList, LibraryWithoutFontsShowsOnlyTheNoFontsBox) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool present;
    } cases[] = {
        {"a header with no fonts", LibraryBuilder().bytes(), true},
        {"an empty file", {}, true},
        {"a file shorter than a header", {'M', 'L', 'C', 1}, true},
        {"no file: it is created empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto prepare = [&c](support::TempFolder& drive) {
            if (c.present) drive.write(kLibrary, c.bytes);
        };
        ListRig box("", prepare);
        EXPECT_FALSE(box.viewFile());
        EXPECT_NE(box.region(13, 16, 13, 63).find("Your Font File has NO fonts in it!"),
                  std::string::npos);
        EXPECT_TRUE(box.recorder.callsTo(0x2A).empty());

        ListRig rig("Enter", prepare);
        ASSERT_TRUE(rig.viewFile());
        expectNothing(rig);
        EXPECT_TRUE(rig.drive.exists(kLibrary));
        EXPECT_EQ(rig.drive.read(kLibrary), c.bytes);
        EXPECT_EQ(rig.dos.openHandleCount(), 0u);
    }
}

TEST(ChooseFontList, DamagedLibraryShowsItsMessageInPlaceOfTheList) {
    std::vector<uint8_t> cut = threeFontSample().bytes();
    cut.pop_back();  // the last block runs past the end of the file
    std::vector<uint8_t> tooMany = LibraryBuilder().bytes();
    tooMany[3] = 9;
    tooMany.resize(10 + 9 * 470);
    for (const std::vector<uint8_t>& bytes : {cut, tooMany}) {
        auto prepare = [&bytes](support::TempFolder& drive) { drive.write(kLibrary, bytes); };
        ListRig shown("", prepare);
        EXPECT_FALSE(shown.viewFile());
        EXPECT_EQ(shown.region(13, 25, 13, 56), "*** Error: Font File Damaged ***");
        EXPECT_TRUE(shown.recorder.callsTo(0x2A).empty());

        ListRig rig("Enter", prepare);
        ASSERT_TRUE(rig.viewFile());
        expectNothing(rig);
        EXPECT_EQ(rig.drive.read(kLibrary), bytes);
        EXPECT_EQ(rig.program->library.state.directory.segment(), 0u);
    }
}

TEST(ChooseFontList, NoMemoryForTheDirectoryShowsItsMessageInPlaceOfTheList) {
    // Room for the message box's buffer and little more: neither the list's save buffer nor
    // the directory of three fonts can be had.
    dos::MemoryConfig memory;
    memory.freeParagraphs = 301 + 60;
    auto prepare = [](support::TempFolder& drive) {
        drive.write(kLibrary, threeFontSample().bytes());
    };
    ListRig shown("", prepare, memory);
    EXPECT_FALSE(shown.viewFile());
    EXPECT_EQ(shown.region(13, 25, 13, 58), "*** Error: Insufficient Memory ***");
    EXPECT_TRUE(shown.recorder.callsTo(0x2A).empty());

    ListRig rig("Enter", prepare, memory);
    ASSERT_TRUE(rig.viewFile());
    expectNothing(rig);
    EXPECT_EQ(rig.program->library.state.directory.segment(), 0u);
    EXPECT_EQ(rig.program->shell.state.saveBuffers.depth, 1u);
    EXPECT_EQ(rig.dos.openHandleCount(), 0u);
}

TEST(ChooseFontList, LibraryWithoutWritePermissionCanBeViewed) {
    LibraryBuilder b = threeFontSample();
    ListRig rig("Left\nDown\nDown\nEnter\nLeft\nEnter", b);
    ::chmod((rig.drive / kLibrary).c_str(), 0444);
    ASSERT_TRUE(rig.viewFile());
    expectBlock(rig.chosen, b, 10);
    EXPECT_EQ(rig.chosen.font, 3u);
    EXPECT_EQ(rig.drive.read(kLibrary), b.bytes());
}

TEST(ChooseFontList, LibraryThatCannotBeOpenedOrCreatedIsNotFound) {
    // No \QUENDAL\ folder: the library can be neither opened nor created.
    auto prepare = [](support::TempFolder& drive) { std::filesystem::remove(drive / "QUENDAL"); };
    ListRig shown("", prepare);
    EXPECT_FALSE(shown.viewFile());
    EXPECT_EQ(shown.region(13, 25, 13, 58), "*** Error: Font File Not Found ***");
    ListRig rig("Enter", prepare);
    ASSERT_TRUE(rig.viewFile());
    expectNothing(rig);
    EXPECT_TRUE(rig.recorder.callsTo(0x2A).empty());
    EXPECT_EQ(rig.program->shell.state.saveBuffers.depth, 1u);
}

TEST(ViewFile, ReturnsToTheMenuFromTheMainMenu) {
    support::ProgramHarness run;
    run.folder('C').write(kLibrary, threeFontSample().bytes());
    EXPECT_EQ(run.run("Enter\nEsc"), support::RunEnd::ScriptRanOut);
    EXPECT_NE(run.screenText().find("View File"), std::string::npos);
    EXPECT_EQ(run.screenText().find("Choose a Font"), std::string::npos);
    EXPECT_EQ(run.run("Enter\nclick 17 53\nEsc"), support::RunEnd::ProgramEnded);
    EXPECT_EQ(run.calls().callsTo(0x2C).size(), 3u);  // menu, list, menu
}

}  // namespace
