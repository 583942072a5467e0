/*
 * Checks the question whether a font is a new size or a new font, and the Select Font Name list
 * that follows the first answer. ask() puts a directory of names in memory with loadNames, lets
 * askAddMode play the rig's script, and returns what the library state and the name buffer hold
 * afterwards. One test goes through the answers; the others compare the recorded host calls and
 * the zone table with the expected layout. No library file is read, so the directory must be
 * loaded before askAddMode is called.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddFontRig.h"
#include "dialogs/AddMode.h"
#include "library/Directory.h"

namespace {

// Puts a directory of fonts with these names in memory, as a load for a rewrite leaves it.
void loadNames(addfont::Rig& rig, const std::vector<std::string>& names) {
    // The names must fit the name field of an entry, as the copy below does not check their
    // length.
    library::LibraryState& s = rig.library().state;
    // The fourth byte of the header is the number of fonts, which has to agree with the entries
    // filled below.
    s.header.bytes = {'M', 'L', 'C', static_cast<uint8_t>(names.size()), 0, 0, 0, 0, 0, 0};
    // Room for one entry more than there are names. Zero fill matters: the names are copied
    // without an end mark, and the zeros after them close them.
    s.directory = library::DirectoryCopy(
        dos::MemoryBlock::forBytes(rig.dos, static_cast<uint32_t>(names.size() + 1) * 470,
                                   dos::Fill::Zero)
            .value);
    for (size_t k = 0; k < names.size(); ++k) {
        // Entries count from 1, the names vector from 0.
        library::FontEntry entry = s.directory.entry(static_cast<uint16_t>(k + 1));
        std::copy(names[k].begin(), names[k].end(), entry.name().begin());
    }
}

// What one run leaves behind. addMode is 0 for a new size, 1 for a new font and 0xFF when the
// question was cancelled; targetFont is the picked font counted from 1, or 0xFFFF for none.
struct Asked {
    uint8_t addMode;
    uint16_t targetFont;
    std::string fontName;
};

Asked ask(addfont::Rig& rig, const std::vector<std::string>& names) {
    loadNames(rig, names);
    dialogs::FontName fontName{};
    fontName[0] = 'F';  // what the list leaves alone unless a font is picked
    dialogs::FontNameZones zones{};
    dialogs::askAddMode(rig.shell(), rig.library(), fontName, zones);
    // The name is read up to its first zero, so an untouched buffer comes back as \"F\".
    return {rig.library().state.addMode, rig.library().state.targetFont,
            reinterpret_cast<const char*>(fontName.data())};
}

TEST(AskAddMode, AnswersOfTheQuestionAndTheList) {
    // Leaving the list keeps addMode at 0 and shows only in targetFont, so a caller has to look at
    // both. The same click at row 12, column 30 means New Font in the question, whose buttons
    // stand on row 12, but the third name in the list, whose names start at row 10.
    struct Case {
        const char* what;
        const char* script;
        Asked expected;
    } cases[] = {
        {"Esc in the question", "Esc", {0xFF, 0xFFFF, "F"}},
        {"Cancel in the question", "Right\nRight\nEnter", {0xFF, 0xFFFF, "F"}},
        {"New Font", "Right\nEnter", {1, 0xFFFF, "F"}},
        {"Enter on the second name", "Enter\nDown\nEnter", {0, 2, "SWISS"}},
        {"Tab and Enter on Cancel", "Enter\nDown\nTab\nEnter", {0, 0xFFFF, "F"}},
        {"Esc in the list", "Enter\nDown\nEsc", {0, 0xFFFF, "F"}},
        {"a key the list does not take", "Enter\nF1\nEnter", {0, 1, "ROMAN"}},
        {"a click on the third name", "Enter\nclick 12 30", {0, 3, "COURIER NEW"}},
        {"a click on Cancel", "Enter\nDown\nclick 19 34", {0, 0xFFFF, "F"}},
        {"a click on New Font", "click 12 30", {1, 0xFFFF, "F"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        addfont::Rig rig(c.script);
        Asked got = ask(rig, {"ROMAN", "SWISS", "COURIER NEW"});
        EXPECT_EQ(got.addMode, c.expected.addMode);
        EXPECT_EQ(got.targetFont, c.expected.targetFont);
        EXPECT_EQ(got.fontName, c.expected.fontName);
        // All keys are used up, so a dialog that closed too early would show here even if its
        // answer were right.
        EXPECT_EQ(rig.backend.remaining(), 0u);
        // Every window it opened is closed again.
        EXPECT_EQ(rig.shell().state.origins.pushed, 0u);
        EXPECT_EQ(rig.shell().state.saveBuffers.depth, 0u);
    }
}

TEST(AskAddMode, QuestionStandsWhereItBelongsOnA25RowScreen) {
    addfont::Rig rig("Right\nEnter");
    ask(rig, {"ROMAN"});
    std::vector<std::string> calls = rig.calls();
    // The save buffer's 2Eh comes between the hide and the box.
    ASSERT_GE(calls.size(), 12u);
    // Takes out the one call that is not compared. Of at least twelve calls eleven remain, just
    // what the slice below needs.
    calls.erase(calls.begin() + 1);
    // The 22h call describes the buttons as three items of width 16 with a gap of 2 from column 9,
    // which gives the columns 9, 27 and 45 where they are drawn.
    const std::vector<std::string> expected = {
        "78h",
        "1Ch BH=8 BL=7 CX=57 DX=7",
        "47h BH=9 BL=13 DH=0 \"Is the font that you are adding an additional\r\nsize and/or "
        "style, or is it an entirely new font?\"",
        "C2h BH=12 BL=9 AL=14 DL=0 \"New Size/Style\"",
        "C2h BH=12 BL=27 AL=14 DL=0 \"   New Font\"",
        "C2h BH=12 BL=45 AL=14 DL=0 \"    Cancel\"",
        "77h",
        "68h BH=1 BL=1 CH=1 CL=1 DH=1 DL=1",
        "22h AL=3 BL=0 BH=3 SI=2 DI=16 DH=12 DL=9 CH=0 CL=2 BP=0",
        "78h",
        "1Dh BH=8 BL=7 CX=57 DX=7",
    };
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 11), expected);
    // No list for a new font; the pointer stays hidden.
    EXPECT_EQ(rig.recorder.callsTo(0x2C).size(), 0u);
    // The last call gives back the save buffer, after the box itself has been closed.
    EXPECT_EQ(rig.calls().back().substr(0, 3), "2Eh");
}

TEST(SelectFontName, ListStandsWhereItBelongsOnA25RowScreen) {
    addfont::Rig rig("Enter\nEsc");
    ask(rig, {"ROMAN", "SWISS"});
    std::vector<std::string> calls = rig.calls();
    // The question has drawn before, so the list's calls are looked up by its first one instead of
    // counted from the start.
    auto from = std::find(calls.begin(), calls.end(), "2Ah BH=8 BL=25 CH=21 CL=47");
    ASSERT_NE(from, calls.end());
    const std::vector<std::string> expected = {
        "2Ah BH=8 BL=25 CH=21 CL=47",
        "2Ch BH=8 BL=25 CH=21 CL=47 AL=0 \" Select Font Name \"",
        "0Ah BH=10 BL=26 DH=0 \"ROMAN\"",
        "0Ah BH=11 BL=26 DH=0 \"SWISS\"",
        "9Eh SI=202 DI=143 BX=380",
        "C2h BH=19 BL=32 AL=8 DL=0 \" Cancel\"",
        "68h BH=1 BL=1 CH=1 CL=1 DH=1 DL=15",
    };
    EXPECT_EQ(std::vector<std::string>(from, from + 7), expected);
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "22h AL=2 BL=0 BH=1 SI=1 DI=21 DH=10 DL=26 CH=0 CL=0 BP=0"),
              calls.end());
    // Its zones withdrawn, closed with its rectangle; then only the save buffer goes. The
    // pointer stays shown.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3], "CBh AL=0");
    EXPECT_EQ(calls[calls.size() - 2], "2Bh BH=8 BL=25 CH=21 CL=47");
    EXPECT_EQ(calls.back().substr(0, 3), "2Eh");

    std::vector<host::HostCall> registered = rig.recorder.callsTo(0xCB);
    // One registration when the list opens and one withdrawal when it closes. A further entry
    // would mean that the question had registered zones too.
    ASSERT_EQ(registered.size(), 2u);
    EXPECT_EQ(registered[0].arg("AL"), 1u);
    const std::vector<host::Zone> zones = host::decodeZoneTable(registered[0].bytes);
    ASSERT_EQ(zones.size(), 2u);
    // Cells times 8 again: column 26 and row 10 give 208 and 80, and 21 columns give the width
    // 168. One column of two rows without gaps matches the two names.
    host::GridZone names{208, 80, 168, 8, 0, 0xFF, 1, 2, 0, 0, 1};
    EXPECT_EQ(std::get<host::GridZone>(zones[0]), names);
    EXPECT_EQ(std::get<host::RectZone>(zones[1]), (host::RectZone{256, 152, 336, 167, 1, 0xFF}));
    // The table ends with the word FFFFh.
    const std::vector<uint8_t>& table = registered[0].bytes;
    EXPECT_EQ(table[table.size() - 1], 0xFF);
    EXPECT_EQ(table[table.size() - 2], 0xFF);
}

// Eight names fill rows 10 to 17. Row 17 ends at pixel 17 * 8 + 7 = 143, the DI of the 9Eh call,
// which is the same as for two names, so the list does not grow with its contents. Cancel stands
// lower, on row 19.
TEST(SelectFontName, EightNamesStayClearOfCancel) {
    addfont::Rig rig("Enter\nEsc");
    ask(rig, {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8"});
    std::vector<std::string> calls = rig.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "0Ah BH=17 BL=26 DH=0 \"F8\""), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "9Eh SI=202 DI=143 BX=380"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "22h AL=8 BL=0 BH=1 SI=1 DI=21 DH=10 DL=26 CH=0 CL=0 BP=0"),
              calls.end());
}

}  // namespace
