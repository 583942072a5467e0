// The scrolling file list as the file chooser drives it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/HostRig.h"
#include "host/ZoneTable.h"

namespace host {
namespace {

constexpr uint16_t kBuffer = 0x2000;
constexpr uint16_t kCapacity = 273;  // of a 4096-byte work buffer
constexpr uint16_t kAttributeArea = 13 * kCapacity;
constexpr uint16_t kFolder = 0x10D0, kFile = 0x0744;
const uint8_t kExitKeys[] = {0x1B, 0x01, 0x00, 0x0F, 0x09, 0x0F, 0x00, 0x3B, 0, 0};

// A list handed to the host as the chooser hands it: entries are "NAME" for files and
// "NAME\" for folders.
struct ListRig : support::HostRig {
    ListRig(const std::vector<std::string>& names, std::string_view script) : HostRig(script) {
        std::vector<uint8_t>& buffer = memory.add(kBuffer, 4096);
        for (size_t k = 0; k < names.size(); ++k) {
            std::string name = names[k];
            const bool folder = !name.empty() && name.back() == '\\';
            if (folder) name.pop_back();
            name.resize(12, ' ');
            std::memcpy(&buffer[13 * k], name.data(), 12);
            buffer[13 * k + 12] = 0;
            const uint16_t attribute = folder ? kFolder : kFile;
            buffer[kAttributeArea + 2 * k] = static_cast<uint8_t>(attribute & 0xFF);
            buffer[kAttributeArea + 2 * k + 1] = static_cast<uint8_t>(attribute >> 8);
        }
        host.openBox(6, 10, 59, 16);
        host.listSetAttributes(0x0304, 0, kAttributeArea, 0, 0);
        host.listSetNames(0, 0x0300, 0x0100, 0, 0, 0);
        host.listSetCount(0x0410, static_cast<uint16_t>(names.size()), 1, 0xFFFF);
        host.listSetArea(12, 8, 67, 17, 4, 12, 0x0102, kBuffer);
        host.listSetExitKeys(kExitKeys);
        host.showPointer();
    }
};

std::vector<std::string> numbered(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back("F" + std::to_string(i) + ".FNT");
    return names;
}

TEST(FileList, ShowsFourColumnsRowByRowAndMarksFolders) {
    ListRig rig({" \x18\x18\x18\\", "ARIAL.FNT", "NEW\\", "ZAPF.FNT", "Z.FNT"}, "Enter");
    EXPECT_EQ(rig.host.listRun(0).entry, 1);
    EXPECT_EQ(rig.region(8, 12, 9, 67),
              " ↑↑↑\\         ARIAL.FNT     NEW\\          ZAPF.FNT      \n"
              "Z.FNT                                                   ");
    EXPECT_NE(rig.attr(8, 42), rig.attr(8, 56));  // a folder shows in its own colour
}

TEST(FileList, KeysMoveTheHighlight) {
    struct Case {
        int entries;
        const char* script;
        uint16_t entry;
    };
    const Case cases[] = {
        {10, "Right\nRight\nEnter", 3},
        {10, "Left\nEnter", 1},
        {10, "End\nRight\nEnter", 10},
        {10, "Down\nDown\nEnter", 9},
        {10, "Right\nDown\nDown\nEnter", 10},
        // From the row above a short last row, past its end: to the last entry.
        {10, "Right\nRight\nDown\nDown\nEnter", 10},
        {10, "End\nUp\nRight\nRight\nDown\nEnter", 10},
        {10, "End\nDown\nEnter", 10},  // Down in the last row stays
        {10, "End\nUp\nUp\nUp\nEnter", 2},
        {10, "End\nHome\nEnter", 1},
        {100, "PageDown\nEnter", 41},
        {100, "PageDown\nPageDown\nPageDown\nEnter", 100},
        {100, "Right\nPageDown\nPageUp\nEnter", 2},
        {100, "Right\nPageUp\nEnter", 2},
        {3, "type x\nDelete\nEnter", 1},  // keys that are not exit keys are ignored
    };
    for (const Case& c : cases) {
        ListRig rig(numbered(c.entries), c.script);
        const ListRunResult result = rig.host.listRun(0);
        EXPECT_EQ(result.entry, c.entry) << c.entries << ": " << c.script;
        EXPECT_EQ(result.exitCode, 0x1C) << c.script;
    }
}

TEST(FileList, EndsOnTheExitKeys) {
    struct Case {
        const char* script;
        uint8_t exitCode;
    };
    const Case cases[] = {{"Tab", 0x0F},
                          {"ShiftTab", 0x0F},
                          {"Esc", 0x01},
                          {"Right\nF1", 0x3B},
                          {"Right\ntype ?", 0x3B}};  // ? stands for F1
    for (const Case& c : cases) {
        ListRig rig(numbered(5), c.script);
        EXPECT_EQ(rig.host.listRun(0).exitCode, c.exitCode) << c.script;
    }
}

TEST(FileList, ScrollsByRowsToKeepTheHighlightInSight) {
    ListRig rig(numbered(50), "End\nTab");  // 13 rows of entries, 10 in sight
    rig.host.listRun(0);
    EXPECT_EQ(rig.region(8, 12, 8, 25), "F13.FNT       ");
    EXPECT_EQ(rig.region(17, 12, 17, 25), "F49.FNT       ");
    EXPECT_EQ(rig.region(17, 26, 17, 67), "F50.FNT" + std::string(35, ' '));

    std::string tenDowns;
    for (int i = 0; i < 10; ++i)
        tenDowns += "Down\n";
    ListRig down(numbered(50), tenDowns + "Tab");
    EXPECT_EQ(down.host.listRun(0).entry, 41);
    EXPECT_EQ(down.region(8, 12, 8, 18), "F5.FNT ");  // one row scrolled off
}

// The wheel over the list scrolls it a row a step, as far as there are entries, and the
// highlight stays in sight; the last column marks entries above and below what is shown.
TEST(FileList, TheWheelScrollsAndMarksShowWhatLiesOutOfSight) {
    auto marks = [](const support::HostRig& rig) {
        return rig.region(8, 67, 8, 67) + rig.region(17, 67, 17, 67);
    };
    ListRig fits(numbered(40), "wheel down 10 20\nwheel up 10 20\nTab");  // 10 rows: all shown
    EXPECT_EQ(fits.host.listRun(0).entry, 1);
    EXPECT_EQ(marks(fits), "  ");
    EXPECT_EQ(fits.region(8, 12, 8, 18), "F1.FNT ");

    // Over the list only: not over the buttons, the window's frame or outside the window.
    std::string script =
        "wheel down 12 30\nwheel down 17 67\nwheel down 19 20\nwheel down 12 10\n"
        "wheel down 2 0\nTab\n";
    ListRig more(numbered(50), script);  // 13 rows, 10 in sight
    EXPECT_EQ(more.host.listRun(0).entry, 9) << "the highlight moved down into sight";
    EXPECT_EQ(more.region(8, 12, 8, 18), "F9.FNT ");
    EXPECT_EQ(marks(more), "▲▼");

    script.clear();
    for (int i = 0; i < 5; ++i)
        script += "wheel down 12 30\n";
    ListRig last(numbered(50), script + "wheel up 12 30\nTab");
    // Three rows down as far as it goes, then one up; the highlight, in sight, stays.
    EXPECT_EQ(last.host.listRun(0).entry, 13);
    EXPECT_EQ(last.region(8, 12, 8, 18), "F9.FNT ");
    EXPECT_EQ(marks(last), "▲▼");
    ListRig end(numbered(50), "End\nTab");
    end.host.listRun(0);
    EXPECT_EQ(marks(end), "▲ ");
    ListRig top(numbered(50), "Tab");
    top.host.listRun(0);
    EXPECT_EQ(marks(top), " ▼");

    // With the pointer hidden, as with a click, the wheel does nothing.
    ListRig hidden(numbered(50), "wheel down 12 30\nwheel down 12 30\nTab");
    hidden.host.hidePointer();
    EXPECT_EQ(hidden.host.listRun(0).entry, 1);
    EXPECT_EQ(hidden.region(8, 12, 8, 18), "F1.FNT ");
    EXPECT_EQ(marks(hidden), " ▼");
}

// A click on a mark scrolls the list by a page that way, also from the button bar, which then
// hands over to the list as a click on an entry does; where no mark shows, a click does nothing.
TEST(FileList, AClickOnAMarkPagesTheList) {
    // 25 rows of entries, 10 in sight: a page down shows rows 10 to 19, the next stops at 15.
    ListRig rig(numbered(100), "click 8 67\nclick 17 67\nTab\nclick 17 67\nTab\nclick 8 67\nTab");
    EXPECT_EQ(rig.host.listRun(0).entry, 41);  // the highlight kept in sight, in its column
    EXPECT_EQ(rig.region(8, 12, 8, 18), "F41.FNT");
    EXPECT_EQ(rig.host.listRun(1).entry, 61);
    EXPECT_EQ(rig.region(8, 12, 8, 18), "F61.FNT");
    EXPECT_EQ(rig.region(17, 67, 17, 67), " ");
    EXPECT_EQ(rig.host.runButtonBar(support::chooserButtonBar()).endCode, kScanTab);
    EXPECT_EQ(rig.host.listRun(1).entry, 57);
    EXPECT_EQ(rig.region(8, 12, 8, 18), "F21.FNT");
}

// Letters and digits move the highlight to the first entry that begins with what was typed, in
// any case; a pause (a new line of the script) or another key starts the text afresh, text that
// no entry begins with leaves the highlight, and nothing is opened by typing.
TEST(FileList, TypingFindsTheFirstEntryThatBeginsWithIt) {
    const std::vector<std::string> names = {" \x18\\",  "2ND.FNT", "ARIAL.FNT",  "BODONI.FNT",
                                            "BOOK.FNT", "BOOKS\\", "COURIER.FNT"};
    struct Case {
        const char* script;
        uint16_t entry;
        uint8_t exitCode = kScanTab;
    };
    const Case cases[] = {
        {"type bo\nTab", 4},
        {"type BOOK\nTab", 5},
        {"type books\nTab", 6},
        {"type 2\nTab", 2},
        {"type b\ntype c\nTab", 7},         // afresh after a pause: C, not BC
        {"type bc\nTab", 4},                // no BC: the highlight stays on B's entry
        {"type b\nRight\ntype o\nTab", 5},  // another key starts afresh too
        {"type bo\nDown\nTab", 7},          // the keys of the list keep their meaning
        {"type boo\nEnter", 5, kScanEnter},
        {"type zzz\nTab", 1},
        {"type bo?", 4, kScanF1},  // ? is still help
        {"type a-b\nTab", 4},      // a sign is no letter: b afresh
    };
    for (const Case& c : cases) {
        ListRig rig(names, c.script);
        const ListRunResult result = rig.host.listRun(0);
        EXPECT_EQ(result.entry, c.entry) << c.script;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.script;
    }
    // The entry found is brought into sight.
    ListRig far(numbered(100), "type f95\nTab");
    EXPECT_EQ(far.host.listRun(0).entry, 95);
    EXPECT_EQ(far.region(17, 12, 17, 18), "F93.FNT");
}

TEST(FileList, ClicksHighlightThenOpenAndZonesEndIt) {
    ListRig rig(numbered(10), "click 9 26\nclick 9 26");
    EXPECT_EQ(rig.host.listRun(0).entry, 6);

    ListRig gap(numbered(10), "click 9 38\nclick 12 12\nEnter");  // a gap; no entry
    EXPECT_EQ(gap.host.listRun(0).entry, 1);

    ListRig zone(numbered(10), "click 9 26\nclick 19 14");
    zone.host.registerZones(
        encodeZoneTable(std::vector<Zone>{RectZone{96, 152, 223, 167, 0xFF, 4}}));
    const ListRunResult result = zone.host.listRun(0);
    EXPECT_EQ(result.entry, 6);
    EXPECT_EQ(result.exitCode, 0x04);

    ListRig hidden(numbered(10), "click 9 26\nEnter");
    hidden.host.hidePointer();
    EXPECT_EQ(hidden.host.listRun(0).entry, 1);
}

// A double-click opens an entry: its first click highlights, its second opens. Its second click
// does nothing in entries handed over since its first (a folder the first click opened).
TEST(FileList, ADoubleClicksSecondClickPassesOverEntriesNewSinceItsFirst) {
    ListRig opens(numbered(10), "doubleclick 9 26");
    const ListRunResult opened = opens.host.listRun(0);
    EXPECT_EQ(opened.exitCode, kScanEnter);
    EXPECT_EQ(opened.entry, 6);

    // On entry 1, highlighted: the first click opens it, the second opens it again...
    ListRig same(numbered(10), "doubleclick 8 14");
    EXPECT_EQ(same.host.listRun(0).exitCode, kScanEnter);
    EXPECT_EQ(same.host.listRun(0).exitCode, kScanEnter);
    // ...unless the entries have been handed over anew meanwhile.
    ListRig reloaded(numbered(10), "doubleclick 8 14\nTab");
    EXPECT_EQ(reloaded.host.listRun(0).exitCode, kScanEnter);
    reloaded.host.listSetCount(0x0410, 10, 1, 0xFFFF);
    EXPECT_EQ(reloaded.host.listRun(0).exitCode, kScanTab);
}

TEST(FileList, ClickOnTheListWhileTheButtonBarRunsGoesBackToIt) {
    const ChoiceParams bar = support::chooserButtonBar();
    ListRig rig(numbered(10), "Tab\nclick 9 40\nEnter\nclick 9 40\nEnter");
    rig.host.listRun(0);
    EXPECT_EQ(rig.host.runButtonBar(bar).endCode, 0x0F);  // as Tab
    EXPECT_EQ(rig.host.listRun(1).entry, 7);              // on the entry clicked

    rig.host.blankPixels(88, 64, 462, 79);  // a reload blanks the list: clicks there do nothing
    EXPECT_EQ(rig.host.runButtonBar(bar).endCode, 0x1C);
}

TEST(FileList, StateBlockKeepsThePlaceAndTheNameArea) {
    ListRig rig(numbered(50), "End\nTab\nTab\nEnter");
    EXPECT_EQ(rig.host.listRun(0).entry, 50);
    std::array<uint8_t, kListStateSize> block{};
    block.fill(0xAA);
    rig.host.listSaveState(block);
    EXPECT_EQ(block[kListStateNameArea], 0);
    EXPECT_EQ(block[kListStateNameArea + 1], 0);

    EXPECT_EQ(rig.host.listRun(0).entry, 1);  // a fresh start forgets the place...
    rig.host.listRestoreState(block);
    const std::string beforeResume = rig.region(8, 12, 17, 67);
    EXPECT_EQ(rig.host.listRun(1).entry, 50);  // ...which B2h and a resume bring back
    EXPECT_NE(rig.region(8, 12, 17, 67), beforeResume);
}

TEST(FileList, AnAreaPastTheScreensEdgeDrawsWhatIsOnTheScreenAndNoMore) {
    ListRig rig(std::vector<std::string>(10, "ABCDEFGH.IJK\\"), "Enter");
    // One column of slots from row 20, column 70: the names and their folder marks run past
    // the bottom row and the right edge.
    rig.host.listSetArea(70, 20, 255, 255, 1, 12, 0, kBuffer);
    EXPECT_EQ(rig.host.listRun(0).entry, 1);
    EXPECT_EQ(rig.region(20, 70, 24, 79),
              "ABCDEFGH.I\nABCDEFGH.I\nABCDEFGH.I\nABCDEFGH.I\nABCDEFGH.I");
}

}  // namespace
}  // namespace host
