// The key and click rules of a choice run (22h) and of the button bar (1Eh).
#include <gtest/gtest.h>

#include "host/HostRig.h"
#include "host/ZoneTable.h"

namespace host {
namespace {

using support::HostRig;

ChoiceParams menu() {  // six items in one column, as the main menu has them
    ChoiceParams p;
    p.items = 6;
    p.columns = 1;
    p.itemHeight = 2;
    p.itemWidth = 20;
    p.row = 6;
    p.column = 30;
    p.rowGap = 1;
    return p;
}

ChoiceParams grid(uint8_t items, uint8_t columns, uint8_t first = 0) {  // 1 x 6 cells, gap 1
    ChoiceParams p;
    p.items = items;
    p.columns = columns;
    p.firstHighlighted = first;
    p.itemWidth = 6;
    p.row = 7;
    p.column = 20;
    p.rowGap = 1;
    p.columnGap = 1;
    return p;
}

constexpr std::array<uint8_t, 6> kEscOnly = {kScanEsc, kScanEsc, kScanEsc,
                                             kScanEsc, kScanEsc, kScanEsc};

struct Case {
    const char* what;
    ChoiceParams params;
    const char* script;
    uint8_t item;
    uint8_t endCode;
    bool arrowsEnd = false;  // 52h with all four set
    std::array<uint8_t, 6> endKeys = {0x3B, 0x4D, 0x01, 0x01, 0x01, 0x01};
};

TEST(Choice, KeysMoveTheHighlightAndEnd) {
    const Case cases[] = {
        {"Enter on the first item", menu(), "Enter", 1, 0x1C},
        {"Down twice", menu(), "Down\nDown\nEnter", 3, 0x1C},
        {"Up from the top wraps to the bottom", menu(), "Up\nEnter", 6, 0x1C},
        {"Down from the bottom wraps to the top", grid(6, 1, 6), "Down\nEnter", 1, 0x1C, false,
         kEscOnly},
        {"a key of 68h ends with its scan code", menu(), "Down\nF1", 2, 0x3B},
        {"a key of 68h ends even as an arrow", menu(), "Right", 1, 0x4D},
        {"? ends as F1 where F1 ends", menu(), "Down\ntype ?", 2, 0x3B},
        {"? is ignored where F1 does not end", grid(6, 1, 6), "type ?\nEnter", 6, 0x1C, false,
         kEscOnly},
        {"other keys are ignored", menu(), "Tab\ntype x\nHome\nDown\nEnter", 2, 0x1C},
        {"Space acts as Enter", menu(), "Down\ntype  ", 2, 0x1C},
        {"BL highlights first", grid(14, 7, 9), "Enter", 9, 0x1C, false, kEscOnly},
        {"BL past the items means the first", grid(14, 7, 15), "Enter", 1, 0x1C, false, kEscOnly},
        {"Right at a row's end goes to the next row", grid(14, 7, 7), "Right\nEnter", 8, 0x1C,
         false, kEscOnly},
        {"Right on the last item wraps to the first", grid(14, 7, 14), "Right\nEnter", 1, 0x1C,
         false, kEscOnly},
        {"Left on the first item wraps to the last", grid(14, 7), "Left\nEnter", 14, 0x1C, false,
         kEscOnly},
        {"Left at a row's start goes to the row above", grid(14, 7, 8), "Left\nEnter", 7, 0x1C,
         false, kEscOnly},
        {"Down keeps the column", grid(14, 7, 3), "Down\nEnter", 10, 0x1C, false, kEscOnly},
        {"Down in a column the last row lacks wraps", grid(5, 3, 3), "Down\nEnter", 3, 0x1C, false,
         kEscOnly},
        {"Up wraps to the lowest item of the column", grid(5, 3, 2), "Up\nEnter", 5, 0x1C, false,
         kEscOnly},
        {"an enabled arrow that can move moves", grid(14, 7), "Down\nEnter", 8, 0x1C, true,
         kEscOnly},
        {"an enabled arrow with nowhere to go ends", grid(14, 7, 2), "Up", 2, 0x48, true, kEscOnly},
        {"an enabled Left at a row's start ends", grid(14, 7, 8), "Left", 8, 0x4B, true, kEscOnly},
        {"an enabled Right at a row's end ends", grid(14, 7, 7), "Right", 7, 0x4D, true, kEscOnly},
        {"an enabled Down on the last row ends", grid(14, 7, 9), "Down", 9, 0x50, true, kEscOnly},
    };
    for (const Case& c : cases) {
        HostRig rig(c.script);
        rig.host.setEndKeys(c.endKeys);
        if (c.arrowsEnd) rig.host.setArrowEndKeys(1, 1, 1, 1);
        const ChoiceResult result = rig.host.runChoice(c.params);
        EXPECT_EQ(result.item, c.item) << c.what;
        EXPECT_EQ(result.endCode, c.endCode) << c.what;
    }
}

TEST(Choice, ReportsTheHighlightedItemsCell) {
    HostRig rig("Down\nRight\nEnter");
    const ChoiceResult result = rig.host.runChoice(grid(14, 7));
    EXPECT_EQ(result.item, 9);
    EXPECT_EQ(result.row, 9);
    EXPECT_EQ(result.column, 27);
}

TEST(Choice, HighlightShowsWhileRunningAndGoesWhenItEnds) {
    HostRig rig("Down");  // the script ends while the second item is highlighted
    rig.host.openBox(5, 28, 24, 15);
    rig.host.drawButton(9, 30, text(" View File"), 18);
    const uint8_t face = rig.attr(9, 30), shadow = rig.attr(10, 31), window = rig.attr(9, 49);
    EXPECT_THROW(rig.host.runChoice(menu()), ScriptEnded);
    EXPECT_NE(rig.attr(9, 30), face);     // the face lights...
    EXPECT_EQ(rig.attr(10, 31), shadow);  // ...its shadow does not
    EXPECT_EQ(rig.attr(6, 30), window);   // item 1, a plain item, is no longer lit
    EXPECT_EQ(rig.attr(7, 49), window);

    HostRig ended("Down\nEnter");
    ended.host.openBox(5, 28, 24, 15);
    ended.host.drawButton(9, 30, text(" View File"), 18);
    const std::string drawn = ended.host.screen().toText();
    ended.host.runChoice(menu());
    EXPECT_EQ(ended.attr(9, 30), face);
    EXPECT_EQ(ended.host.screen().toText(), drawn);
    EXPECT_GE(ended.backend.presented(), 2u);  // shown before each wait
}

TEST(Choice, ClicksEndOnZonesAndItemsOnlyWhileThePointerShows) {
    const std::vector<Zone> zones = {
        GridZone{160, 56, 48, 8, 1, 0xFF, 7, 2, 8, 8, 7},  // over the grid's own items
        RectZone{400, 152, 527, 167, 0xFF, 3},
    };
    const std::vector<uint8_t> table = encodeZoneTable(zones);
    struct ClickCase {
        const char* what;
        const char* script;
        bool shown;
        bool withZones;
        uint8_t item, endCode;
    };
    const ClickCase cases[] = {
        {"a click on a zone item ends with its code", "click 9 28", true, true, 1, 0xFF},
        {"a click on a code zone ends with the code", "click 20 60", true, true, 1, 3},
        {"a click on an item outside zones is Enter", "click 9 28", true, false, 9, 0x1C},
        {"a click on nothing is ignored", "click 0 0\nEnter", true, true, 1, 0x1C},
        {"a click with the pointer hidden is ignored", "click 9 28\nEnter", false, true, 1, 0x1C},
    };
    for (const ClickCase& c : cases) {
        HostRig rig(c.script);
        if (c.withZones) rig.host.registerZones(table);
        if (c.shown) rig.host.showPointer();
        const ChoiceResult result = rig.host.runChoice(grid(14, 7));
        EXPECT_EQ(result.item, c.item) << c.what;
        EXPECT_EQ(result.endCode, c.endCode) << c.what;
    }

    HostRig rig("click 9 28");
    rig.host.registerZones(table);
    rig.host.showPointer();
    rig.host.runChoice(grid(14, 7));
    const PointerReport report = rig.host.pointerReport();
    EXPECT_EQ(report.zone, 1);
    EXPECT_EQ(report.itemRow, 2);
    EXPECT_EQ(report.itemColumn, 2);
    EXPECT_EQ(report.x, 216);
    EXPECT_EQ(report.y, 72);
    EXPECT_EQ(report.key, 0xFF);

    HostRig withdrawn("click 20 60\nEnter");
    withdrawn.host.registerZones(table);
    withdrawn.host.clearZones();
    withdrawn.host.showPointer();
    EXPECT_EQ(withdrawn.host.runChoice(grid(14, 7)).endCode, 0x1C);
}

// The second click of a double-click that lands in a window the first click put up is passed
// over: the person has not seen that window yet. A click counts as a second click within 0.5 s
// of the click before it; so does the third of three, whose series began before the window.
// Clicks farther apart act, and so do quick clicks in a window that was there before them, and
// keys are never passed over.
TEST(Choice, ASecondClickInAWindowTheFirstPutUpIsPassedOver) {
    auto at = [](uint64_t time, InputEvent event) {
        event.time = time;
        return event;
    };
    const InputEvent esc{InputEvent::Kind::Key, 0x1B, kScanEsc};
    const InputEvent onMenu{InputEvent::Kind::Click, 0, 0, 9, 35};  // the menu's second item
    const InputEvent onGrid{InputEvent::Kind::Click, 0, 0, 9, 27};  // the grid's ninth item
    support::FakeMemory memory;
    platform::HeadlessBackend backend({at(0, onMenu), at(100, onGrid), at(300, onGrid),
                                       at(350, esc), at(1000, onGrid), at(1100, onGrid),
                                       at(1200, onMenu), at(1300, esc), at(5000, onMenu),
                                       at(5400, onGrid), at(5500, esc)});
    VirtualHost host(backend, memory.resolver(), 'C');
    host.setEndKeys(kEscOnly);
    host.showPointer();

    host.openBox(5, 28, 24, 15);
    EXPECT_EQ(host.runChoice(menu()).item, 2);     // 0 s: the first click
    host.openBox(8, 18, 46, 8);                    // the window it puts up
    ChoiceResult r = host.runChoice(grid(14, 7));  // 0.1 s and 0.3 s: passed over; Esc ends
    EXPECT_EQ(r.endCode, kScanEsc);
    EXPECT_EQ(r.item, 1);
    r = host.runChoice(grid(14, 7));  // 1.0 s: long after, a click of its own
    EXPECT_EQ(r.endCode, kScanEnter);
    EXPECT_EQ(r.item, 9);
    r = host.runChoice(grid(14, 7));  // 1.1 s: quick, in a window that was there before
    EXPECT_EQ(r.item, 9);
    host.closeBox(8, 18, 46, 8);
    host.closeBox(5, 28, 24, 15);
    host.openBox(5, 28, 24, 15);                          // put up by the click of 1.1 s
    EXPECT_EQ(host.runChoice(menu()).endCode, kScanEsc);  // 1.2 s passed over
    EXPECT_EQ(host.runChoice(menu()).item, 2);            // 5.0 s: after a pause, its own
    host.openBox(8, 18, 46, 8);
    EXPECT_EQ(host.runChoice(grid(14, 7)).endCode, kScanEsc);  // 5.4 s: passed over
    EXPECT_EQ(backend.remaining(), 0u);
}

TEST(Choice, EndKeysAndArrowFlagsLastUntilReplaced) {
    HostRig rig("F1\nF1\nUp\nUp\nEnter");
    rig.host.setEndKeys({kScanF1, kScanEsc, kScanEsc, kScanEsc, kScanEsc, kScanEsc});
    rig.host.setArrowEndKeys(1, 1, 0, 0);
    EXPECT_EQ(rig.host.runChoice(menu()).endCode, 0x3B);
    EXPECT_EQ(rig.host.runChoice(menu()).endCode, 0x3B);
    EXPECT_EQ(rig.host.runChoice(menu()).endCode, 0x48);
    rig.host.setArrowEndKeys(0, 0, 0, 0);
    const ChoiceResult wrapped = rig.host.runChoice(menu());
    EXPECT_EQ(wrapped.item, 6);
    EXPECT_EQ(wrapped.endCode, 0x1C);
}

TEST(ButtonBar, EndsOnTabEscEnterAndClicksButNotOnChoiceKeys) {
    const ChoiceParams bar = support::chooserButtonBar();
    const std::vector<uint8_t> zones = encodeZoneTable(std::vector<Zone>{
        RectZone{96, 152, 223, 167, 0xFF, 4},
        RectZone{248, 152, 375, 167, 0xFF, 2},
        RectZone{400, 152, 527, 167, 0xFF, 3},
    });
    struct BarCase {
        const char* script;
        uint8_t item, endCode;
    };
    const BarCase cases[] = {
        {"Right\nEnter", 2, 0x1C},    {"Left\nEnter", 3, 0x1C}, {"Tab", 1, 0x0F},
        {"Right\nShiftTab", 2, 0x0F}, {"Esc", 1, 0x01},         {"F1\nUp\nEnter", 1, 0x1C},
        {"type ?\nEnter", 1, 0x1C},   {"click 19 12", 1, 0x04}, {"click 20 60", 1, 0x03},
        {"Right\ntype  ", 2, 0x1C},
    };
    for (const BarCase& c : cases) {
        HostRig rig(c.script);
        rig.host.setEndKeys({kScanF1, kScanUp, kScanEsc, kScanEsc, kScanEsc, kScanEsc});
        rig.host.setArrowEndKeys(1, 1, 1, 1);
        rig.host.registerZones(zones);
        rig.host.showPointer();
        const ChoiceResult result = rig.host.runButtonBar(bar);
        EXPECT_EQ(result.item, c.item) << c.script;
        EXPECT_EQ(result.endCode, c.endCode) << c.script;
    }
}

TEST(Host, AnswersTheStartUpQueries) {
    HostRig rig("", 'D');
    const ScreenLayoutReport layout = rig.host.screenLayout();
    EXPECT_EQ(layout.rows, 25);
    EXPECT_EQ(layout.saveFactor, 1);
    EXPECT_EQ(rig.host.pointerQuery(1), 1);
    EXPECT_EQ(rig.host.pointerQuery(2), 1);
    EXPECT_EQ(rig.host.hostDriveLetter(), 'D');
    EXPECT_NE(rig.host.folderAttributeByte(), 0x44);
}

}  // namespace
}  // namespace host
