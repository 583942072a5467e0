// The name editor (BDh) as the Add a Font form runs it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/HostRig.h"
#include "host/ZoneTable.h"

namespace host {
namespace {

using support::HostRig;

// Scan codes in the six slots of 68h: Up, Down, Esc, the pointer (FFh) and F1, which is repeated
// to fill the last slot. Enter is not listed because it ends the editor anyway.
constexpr std::array<uint8_t, 6> kFormNameKeys = {0x48, 0x50, 0x01, 0xFF, 0x3B, 0x3B};

// Reads up to the first NUL, so the buffer must contain one.
std::string textOf(const std::vector<uint8_t>& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.data()));
}

TEST(Editor, EditsInPlace) {
    struct Case {
        const char* start;
        const char* script;
        const char* result;
    };
    // Editing starts with the cursor behind the last character, and typing inserts. In ROMAN, two
    // Lefts put the cursor before A, so the hyphen gives ROM-AN. Keys that would pass either end
    // of the text do nothing.
    const Case cases[] = {
        {"", "type ROMAN\nEnter", "ROMAN"},
        {"RO", "type  MAN\nEnter", "RO MAN"},  // Space types a blank here
        {"ROMAN", "Backspace\nBackspace\ntype E\nEnter", "ROME"},
        {"ROMAN", "Home\nDelete\ntype B\nEnter", "BOMAN"},
        {"ROMAN", "Left\nLeft\ntype -\nEnd\ntype !\nEnter", "ROM-AN!"},
        {"ROMAN", "Home\nBackspace\nLeft\nRight\nRight\nDelete\nEnter", "ROAN"},
        {"AB", "End\nDelete\nRight\nHome\nHome\ntype x\nEnter", "xAB"},
        {"AB", "Up", "AB"},
    };
    for (const Case& c : cases) {
        HostRig rig(c.script);
        rig.host.setEndKeys(kFormNameKeys);
        std::vector<uint8_t> name(21, 0);
        // The NUL is not copied; the zeros already in the buffer end the text.
        std::copy_n(c.start, std::strlen(c.start), name.begin());
        const EditResult result = rig.host.editText(name, 5, 22, 42);
        EXPECT_EQ(textOf(name), c.result) << c.script;
        EXPECT_EQ(result.length, std::strlen(c.result)) << c.script;
        // All 21 cells of columns 22 to 42 are compared, so a deleted character left on the screen
        // would fail here.
        EXPECT_EQ(rig.region(5, 22, 5, 42), (c.result + std::string(21, ' ')).substr(0, 21));
    }
}

TEST(Editor, NeverGrowsPastTheSpanOrTheEndColumn) {
    HostRig rig("type ABCDEFGHIJ\nEnter\ntype ABCDEFGHIJ\nEnter");
    std::vector<uint8_t> small(5, 0);  // four characters and the NUL; ASan guards the rest
    EXPECT_EQ(rig.host.editText(small, 5, 22, 42).length, 4);
    EXPECT_EQ(textOf(small), "ABCD");

    std::vector<uint8_t> name(21, 0);
    // Here the columns set the limit, not the buffer: 27 - 22 = 5 characters, and the cell in
    // column 27 stays blank.
    EXPECT_EQ(rig.host.editText(name, 5, 22, 27).length, 5);
    EXPECT_EQ(textOf(name), "ABCDE");
    EXPECT_EQ(rig.region(5, 22, 5, 28), "ABCDE  ");
}

TEST(Editor, EndsOnEnterAndTheKeysOf68h) {
    struct Case {
        const char* script;
        uint8_t key;
    };
    // Tab is not among the end keys, so the last case runs on until F1.
    const Case cases[] = {
        {"Enter", 0x1C}, {"Up", 0x48}, {"Down", 0x50}, {"Esc", 0x01}, {"Tab\nF1", 0x3B}};
    for (const Case& c : cases) {
        HostRig rig(c.script);
        rig.host.setEndKeys(kFormNameKeys);
        std::vector<uint8_t> name(21, 0);
        EXPECT_EQ(rig.host.editText(name, 5, 22, 42).endKey, c.key) << c.script;
    }
}

TEST(Editor, ClickInAZoneEndsItWhen68hNamesThePointer) {
    const std::vector<uint8_t> zones =
        encodeZoneTable(std::vector<Zone>{GridZone{160, 56, 48, 8, 1, 0xFF, 7, 2, 8, 8, 7}});
    // The grid's items start at column 20 and lie 7 columns apart, so column 28 falls in the
    // second one.
    HostRig rig("click 7 28");
    rig.host.setEndKeys(kFormNameKeys);
    rig.host.registerZones(zones);
    rig.host.showPointer();
    std::vector<uint8_t> name(21, 0);
    EXPECT_EQ(rig.host.editText(name, 5, 22, 42).endKey, 0xFF);
    EXPECT_EQ(rig.host.pointerReport().zone, 1);
    EXPECT_EQ(rig.host.pointerReport().itemColumn, 2);

    // The same click with the same zones, but without FFh among the end keys: it is passed over
    // and Enter ends the edit.
    HostRig ignored("click 7 28\nEnter");
    ignored.host.setEndKeys({kScanUp, kScanDown, kScanEsc, kScanEsc, kScanF1, kScanF1});
    ignored.host.registerZones(zones);
    ignored.host.showPointer();
    EXPECT_EQ(ignored.host.editText(name, 5, 22, 42).endKey, 0x1C);
}

TEST(Editor, ShowsTheCursorWhileEditing) {
    // No end key follows, so the script runs out in mid-edit and the screen can be checked with
    // the cursor still on it.
    HostRig rig("type AB\nLeft");
    std::vector<uint8_t> name(21, 0);
    // The corners fall in cells (4, 21) and (6, 43), which encloses row 5, columns 22 to 42: the
    // very cells edited below.
    rig.host.drawPixelFrame(168, 36, 344, 49);  // the form's name field
    const uint8_t field = rig.attr(5, 22);
    EXPECT_THROW(rig.host.editText(name, 5, 22, 42), ScriptEnded);
    EXPECT_EQ(rig.region(5, 22, 5, 24), "AB ");
    EXPECT_EQ(rig.attr(5, 22), field);
    EXPECT_NE(rig.attr(5, 23), field);  // the cursor is on B
    EXPECT_EQ(rig.attr(5, 24), field);
}

}  // namespace
}  // namespace host
