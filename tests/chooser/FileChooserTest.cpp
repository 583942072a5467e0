#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chooser/ChooserRig.h"
#include "chooser/FileChooser.h"
#include "host/ZoneTable.h"

namespace {

using support::ChooserRig;

// The titles the chooser's window had, in order.
std::vector<std::string> titles(const ChooserRig& rig) {
    std::vector<std::string> result;
    for (const host::HostCall& call : rig.host.callsTo(0x2C))
        result.push_back(call.text);
    return result;
}

// A: is a diskette drive with no disk in it; C: is the host's drive.
struct FileChooser : ::testing::Test {
    ChooserRig rig{{{'A', false}, {'C'}, {'D'}}, 'C'};

    void SetUp() override {
        rig.file('C', "QUENDAL/FONTS.FNT");
        rig.file('D', "MONO.FNT");
        rig.file('D', "FONTS/ARIAL.FNT");
        rig.file('D', "FONTS/ZAPF.FNT");
        rig.file('D', "FONTS/NEW/ROMAN.FNT");
    }

    uint8_t pick(std::string_view script) {
        rig.keys(script);
        rig.host.clear();
        const uint32_t freeBefore = rig.dos.largestFreeParagraphs();
        const uint8_t status = chooser::pickFontFile(rig.chooser);
        EXPECT_EQ(rig.backend.remaining(), 0u) << "the chooser ended early\n"
                                               << rig.host.transcript();
        // Nothing of the run is left behind: memory, files, the critical-error vector.
        EXPECT_EQ(rig.dos.largestFreeParagraphs(), freeBefore);
        EXPECT_EQ(rig.dos.openHandleCount(), 0u);
        EXPECT_FALSE(rig.dos.criticalErrorVector());
        return status;
    }

    std::vector<std::string> titles() const { return ::titles(rig); }
    bool messageShown() const { return !rig.host.callsTo(0x0A).empty(); }
    // The chooser's own calls, without pickFontFile's save areas.
    std::vector<uint8_t> chooserCalls() const {
        std::vector<uint8_t> result;
        for (uint8_t fn : rig.host.functions())
            if (fn != 0x2E) result.push_back(fn);
        return result;
    }
    void setChosen(std::string_view path) { library::setPath(rig.chooser.state.chosenPath, path); }
};

TEST_F(FileChooser, BrowsesIntoFoldersAndUpAndReturnsTheCompletePath) {
    // Up a drive to D:, into FONTS, into NEW, up again, then ARIAL.FNT.
    EXPECT_EQ(pick("Tab\nEnter\nEnter\nRight\nRight\nEnter\nEnter\nRight\nEnter"), 0);
    EXPECT_EQ(rig.chosen(), "D:\\FONTS\\ARIAL.FNT");
    EXPECT_EQ(titles(), (std::vector<std::string>{" C:\\ ", " D:\\ ", " D:\\FONTS ",
                                                  " D:\\FONTS\\NEW ", " D:\\FONTS "}));
    // The start drive is current again; D: keeps the folder the user left it in.
    EXPECT_EQ(rig.currentLetter(), 'C');
    EXPECT_EQ(rig.folderOf('C'), "");
    EXPECT_EQ(rig.folderOf('D'), "FONTS");
    EXPECT_EQ(rig.chooser.state.stepDirection, chooser::kStepUp);
}

TEST_F(FileChooser, StartFolderIsPutBackAfterACancel) {
    ASSERT_EQ(rig.dos.changeFolder("C:\\QUENDAL"), dos::kOk);
    // Up to C:\, a drive up, into D:\FONTS, Esc.
    EXPECT_EQ(pick("Enter\nTab\nEnter\nEnter\nEsc"), chooser::kCancelled);
    EXPECT_EQ(titles(),
              (std::vector<std::string>{" C:\\QUENDAL ", " C:\\ ", " D:\\ ", " D:\\FONTS "}));
    EXPECT_EQ(rig.currentLetter(), 'C');
    EXPECT_EQ(rig.folderOf('C'), "QUENDAL");
    EXPECT_EQ(rig.folderOf('D'), "FONTS");
}

TEST_F(FileChooser, EveryWayOfCancellingLeavesChosenPathAsItWas) {
    const std::vector<std::string> scripts = {
        "Esc",                                     // in the list
        "Tab\nEsc",                                // in the button bar
        "Tab\nRight\nRight\nEnter",                // the Cancel button
        "click 19 52",                             // the Cancel zone while the list runs
        "Tab\nclick 19 60",                        // the Cancel zone while the button bar runs
        "Tab\nTab\nEsc",                           // back to the list first
        "Down\nF1\nEnter\nShiftTab\nLeft\nEnter",  // help, Shift-Tab, Cancel by wrapping left
    };
    for (const std::string& script : scripts) {
        setChosen("C:\\OLD.FNT");
        rig.chooser.state.stepDirection = chooser::kStepNone;
        EXPECT_EQ(pick(script), chooser::kCancelled) << script;
        EXPECT_EQ(rig.chosen(), "C:\\OLD.FNT") << script;
        EXPECT_EQ(rig.chooser.state.stepDirection, chooser::kStepCancel) << script;
        EXPECT_FALSE(messageShown()) << script;
    }
}

// The up button and zone step to the next drive, the down button and zone to the one before,
// with drives enough that up and down reach different ones.
TEST(FileChooserDrives, TheButtonsAndZonesStepUpAndDown) {
    const std::string up = "Tab\nEnter\n", down = "Tab\nRight\nEnter\n", upZone = "click 19 14\n",
                      downZone = "click 19 33\n";
    struct Case {
        const char* what;
        std::vector<support::RigDrive> drives;
        char start;
        std::string script;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        // From C: down is B:, which is no second diskette drive, then A:, which has no disk, so
        // D:; up from D: passes A: to C:.
        {"A: without a disk, C: and D:",
         {{'A', false}, {'C'}, {'D'}},
         'C',
         upZone + downZone + down + up,
         {" C:\\ ", " D:\\ ", " C:\\ ", " D:\\ ", " C:\\ "}},
        {"C:, D: and E:",
         {{'C'}, {'D'}, {'E'}},
         'D',
         up + down + down + upZone + downZone + upZone,
         {" D:\\ ", " E:\\ ", " D:\\ ", " C:\\ ", " D:\\ ", " C:\\ ", " D:\\ "}},
        {"two diskette drives, C: and D:",
         {{'A'}, {'B'}, {'C'}, {'D'}},
         'C',
         up + up + up + down + downZone + upZone,
         {" C:\\ ", " D:\\ ", " A:\\ ", " B:\\ ", " A:\\ ", " D:\\ ", " A:\\ "}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ChooserRig rig{k.drives, k.start};
        rig.keys(k.script + "Esc");
        EXPECT_EQ(chooser::pickFontFile(rig.chooser), chooser::kCancelled);
        EXPECT_EQ(rig.backend.remaining(), 0u) << rig.host.transcript();
        EXPECT_EQ(titles(rig), k.titles);
        EXPECT_TRUE(rig.host.callsTo(0x0A).empty());
        EXPECT_EQ(rig.currentLetter(), k.start);
    }
}

TEST(FileChooserOneDrive, UpFromTheLastDriveToAnEmptyDisketteDriveComesBack) {
    ChooserRig rig{{{'A', false}, {'C'}}, 'C'};
    rig.file('C', "MONO.FNT");
    rig.keys("Tab\nEnter\nEsc");
    EXPECT_EQ(chooser::pickFontFile(rig.chooser), chooser::kCancelled);
    EXPECT_EQ(titles(rig), (std::vector<std::string>{" C:\\ ", " C:\\ "}));
    EXPECT_TRUE(rig.host.callsTo(0x0A).empty());
    EXPECT_EQ(rig.backend.remaining(), 0u);
}

// Drives that do not follow on from C: (the host's drive alone, or D: and E: with no C:): the
// drive buttons and zones reach every one of them and never end the chooser.
void changeDrivesThenChooseOnD(ChooserRig& rig, std::string_view keys,
                               const std::vector<std::string>& expectedTitles) {
    rig.keys(std::string(keys) + "Enter\n");
    EXPECT_EQ(chooser::pickFontFile(rig.chooser), chooser::kChosen);
    EXPECT_EQ(titles(rig), expectedTitles);
    EXPECT_EQ(rig.chosen(), "D:\\D.FNT");
    EXPECT_EQ(rig.backend.remaining(), 0u);
    EXPECT_EQ(rig.currentLetter(), 'D');
}

TEST(FileChooserPastAGap, ChangeDriveReachesEveryMappedDriveAndCancelsNothing) {
    ChooserRig alone{{{'D'}}, 'D'};
    alone.file('D', "D.FNT");
    // Up, down, the up zone, the down zone: always back on D:.
    changeDrivesThenChooseOnD(alone, "Tab\nEnter\nTab\nRight\nEnter\nclick 19 14\nclick 19 33\n",
                              std::vector<std::string>(5, " D:\\ "));

    ChooserRig two{{{'D'}, {'E'}}, 'D'};
    two.file('D', "D.FNT");
    two.file('E', "E.FNT");
    changeDrivesThenChooseOnD(two, "Tab\nEnter\nTab\nEnter\nTab\nRight\nEnter\nclick 19 33\n",
                              {" D:\\ ", " E:\\ ", " D:\\ ", " E:\\ ", " D:\\ "});
}

TEST(FileChooserDiskettes, ARowOfFailuresPastTheExtraStepStillReachesAReadableDrive) {
    // Two diskette drives and D: without a disk: four drives in the cycle.
    ChooserRig rig{{{'A'}, {'B'}, {'C'}, {'D', false}}, 'C'};
    for (char letter : {'A', 'B', 'C'})
        rig.file(letter, "X.FNT");
    // Up from C: passes over D: to A:; A: and B: then lose their diskettes one after the other.
    rig.keys("Tab\nEnter");
    rig.then([&] { std::filesystem::remove_all(rig.root('A')); });
    rig.keys("Tab\nEnter");
    rig.then([&] { std::filesystem::remove_all(rig.root('B')); });
    rig.keys("Tab\nEnter");
    // Up from C: again: D:, A: and B: fail, the fourth error of the run takes the extra step
    // past C:, and D:, A: and B: fail once more before C: comes round.
    rig.keys("Tab\nEnter\nEsc");
    EXPECT_EQ(chooser::pickFontFile(rig.chooser), chooser::kCancelled);
    EXPECT_EQ(rig.backend.remaining(), 0u) << rig.host.transcript();
    EXPECT_EQ(titles(rig),
              (std::vector<std::string>{" C:\\ ", " A:\\ ", " B:\\ ", " C:\\ ", " C:\\ "}));
    EXPECT_TRUE(rig.host.callsTo(0x0A).empty());
}

TEST_F(FileChooser, ClickOnAnEntryHighlightsItAndASecondClickOpensIt) {
    ASSERT_EQ(rig.dos.changeFolder("D:\\FONTS"), dos::kOk);
    rig.dos.selectDrive(3);
    // D:\FONTS lists the up entry, ARIAL.FNT, NEW and ZAPF.FNT in one row of four slots.
    EXPECT_EQ(pick("click 8 40\nclick 8 40\nclick 8 26\nclick 8 26"), 0);
    EXPECT_EQ(rig.chosen(), "D:\\FONTS\\NEW\\ROMAN.FNT");
    EXPECT_EQ(rig.currentLetter(), 'D');
    EXPECT_EQ(rig.folderOf('D'), "FONTS");
}

TEST_F(FileChooser, HelpThenTheSameEntryIsHighlightedAgain) {
    rig.dos.selectDrive(3);
    // D:\ lists FONTS and MONO.FNT.
    EXPECT_EQ(pick("Right\nF1\nEnter\nEnter"), 0);
    EXPECT_EQ(rig.chosen(), "D:\\MONO.FNT");
    ASSERT_EQ(rig.host.callsTo(0x47).size(), 1u);
    EXPECT_NE(rig.host.callsTo(0x47)[0].text.find("Please consult"), std::string::npos);
}

TEST_F(FileChooser, EmptyFolderStartsOnTheButtonBarAndTabStaysThere) {
    std::filesystem::remove_all(rig.root('D'));
    std::filesystem::create_directory(rig.root('D'));
    rig.file('D', "NOTES.TXT");
    rig.dos.selectDrive(3);
    EXPECT_EQ(pick("Tab\nEsc"), chooser::kCancelled);
    EXPECT_EQ(titles(), std::vector<std::string>{" D:\\ "});
    EXPECT_TRUE(rig.host.callsTo(0xB0).empty());
    EXPECT_EQ(rig.host.callsTo(0x1E).size(), 2u);
    EXPECT_EQ(rig.host.callsTo(0x1E)[0].args, (host::HostCall::Values{{"AL", 3},
                                                                      {"BL", 1},
                                                                      {"BH", 3},
                                                                      {"SI", 2},
                                                                      {"DI", 16},
                                                                      {"DH", 19},
                                                                      {"DL", 12},
                                                                      {"CH", 0},
                                                                      {"CL", 3},
                                                                      {"BP", 0}}));
}

TEST_F(FileChooser, HostCallsOfOneRun) {
    EXPECT_EQ(pick("Esc"), chooser::kCancelled);
    const std::vector<uint8_t> expected = {
        0x81, 0x6C, 0x2A,                    // folder attribute, prepare, save the screen
        0x9C, 0xC2, 0xC2, 0xC2, 0x51, 0xCB,  // separator, buttons, word pair, zones
        0x4F, 0x2C, 0x9B,                    // title, blank the list area
        0xAC, 0xAD, 0xAE, 0xAF,              // hand the list over
        0x77, 0xC3, 0xB0, 0x78, 0xB1,        // run the list
        0x2B, 0x6C, 0xCB,                    // close
    };
    EXPECT_EQ(chooserCalls(), expected) << rig.host.transcript();

    const host::HostCall save = rig.host.callsTo(0x2A)[0];
    EXPECT_EQ(save.args, (host::HostCall::Values{{"BH", 6}, {"BL", 10}, {"CH", 21}, {"CL", 68}}));
    const auto buttons = rig.host.callsTo(0xC2);
    EXPECT_EQ(buttons[0].text, "Change Drive \x18");
    EXPECT_EQ(buttons[1].text, "Change Drive \x19");
    EXPECT_EQ(buttons[2].text, "     Cancel");
    EXPECT_EQ(buttons[1].arg("BL"), 31u);
    EXPECT_EQ(buttons[2].arg("AL"), 14u);

    // The button zones end a run with 04h (up), 02h (down) and 03h (Cancel).
    const auto zones = host::decodeZoneTable(rig.host.callsTo(0xCB)[0].bytes);
    ASSERT_EQ(zones.size(), 3u);
    EXPECT_EQ(std::get<host::RectZone>(zones[0]), (host::RectZone{96, 152, 223, 167, 0xFF, 4}));
    EXPECT_EQ(std::get<host::RectZone>(zones[1]), (host::RectZone{248, 152, 375, 167, 0xFF, 2}));
    EXPECT_EQ(std::get<host::RectZone>(zones[2]), (host::RectZone{400, 152, 527, 167, 0xFF, 3}));
    EXPECT_EQ(rig.host.callsTo(0xCB)[1].arg("AL"), 0u);

    // The word pair goes back exchanged; the attribute area follows 273 name records.
    const host::HostCall pair = rig.host.callsTo(0x51)[0];
    const host::HostCall attributes = rig.host.callsTo(0xAC)[0];
    EXPECT_EQ(attributes.arg("DX"), 13u * 273u);
    EXPECT_EQ(attributes.arg("SI"), pair.result("DI"));
    EXPECT_EQ(attributes.arg("DI"), pair.result("SI"));
    EXPECT_EQ(rig.host.callsTo(0xAE)[0].arg("CX"), 1u);  // C:\ holds only QUENDAL
    const host::HostCall area = rig.host.callsTo(0xAF)[0];
    EXPECT_EQ(area.args, (host::HostCall::Values{{"BH", 12},
                                                 {"BL", 8},
                                                 {"CH", 67},
                                                 {"CL", 17},
                                                 {"DH", 4},
                                                 {"DL", 12},
                                                 {"DI", 0x0102},
                                                 {"SI", *area.arg("SI")}}));
    EXPECT_EQ(rig.host.callsTo(0xC3)[0].bytes,
              (std::vector<uint8_t>{0x1B, 0x01, 0x00, 0x0F, 0x09, 0x0F, 0x00, 0x3B, 0x00, 0x00}));
    EXPECT_EQ(rig.host.callsTo(0x9B)[0].args,
              (host::HostCall::Values{{"left", 88}, {"top", 64}, {"width", 462}, {"height", 79}}));
}

TEST_F(FileChooser, ADriveThatFailsWhileTheStartFolderIsPutBackKeepsTheChoice) {
    ASSERT_EQ(rig.dos.changeFolder("C:\\QUENDAL"), dos::kOk);
    const auto away = rig.root('C').string() + ".away";
    // A drive up to D:, and C: goes away while MONO.FNT is chosen.
    rig.keys("Tab\nEnter");
    rig.then([&] { std::filesystem::rename(rig.root('C'), away); });
    EXPECT_EQ(pick("Right\nEnter"), 0);
    EXPECT_EQ(rig.chosen(), "D:\\MONO.FNT");
    EXPECT_EQ(rig.currentLetter(), 'C');
    // The window was closed and the zones withdrawn all the same.
    const auto calls = chooserCalls();
    EXPECT_EQ(std::vector<uint8_t>(calls.end() - 3, calls.end()),
              (std::vector<uint8_t>{0x2B, 0x6C, 0xCB}));
    std::filesystem::rename(away, rig.root('C'));

    // The same on a cancel.
    rig.keys("Tab\nEnter");
    rig.then([&] { std::filesystem::rename(rig.root('C'), away); });
    setChosen("C:\\OLD.FNT");
    EXPECT_EQ(pick("Esc"), chooser::kCancelled);
    EXPECT_EQ(rig.chosen(), "C:\\OLD.FNT");
    EXPECT_EQ(chooserCalls().back(), 0xCB);
}

TEST_F(FileChooser, WhenNoDriveCanBeReadTheChooserGivesUp) {
    std::filesystem::remove_all(rig.root('C'));
    std::filesystem::remove_all(rig.root('D'));
    setChosen("C:\\OLD.FNT");
    EXPECT_EQ(pick(""), chooser::kCancelled);
    EXPECT_EQ(rig.chosen(), "C:\\OLD.FNT");
    EXPECT_TRUE(rig.host.callsTo(0xB0).empty());
    EXPECT_FALSE(messageShown());
    EXPECT_EQ(rig.currentLetter(), 'C');
}

TEST_F(FileChooser, ADriveGoneWhileBrowsingIsPassedOverAndTheListRebuilt) {
    rig.dos.selectDrive(3);
    // D: goes away while the user looks at D:\; the down button then finds it gone, so C:.
    rig.then([&] { std::filesystem::remove_all(rig.root('D')); });
    EXPECT_EQ(pick("Enter\nEsc"), chooser::kCancelled);
    EXPECT_EQ(titles(), (std::vector<std::string>{" D:\\ ", " C:\\ "}));
    // C:\ was listed afresh: its one folder.
    EXPECT_EQ(rig.host.callsTo(0xAE).back().arg("CX"), 1u);
    EXPECT_FALSE(messageShown());
}

TEST(PickFontFile, ARunEndedByAnExceptionGivesBackWhatItHeld) {
    ChooserRig rig{{{'A', false}, {'C'}, {'D'}}, 'C'};
    rig.file('D', "MONO.FNT");
    int before = 0;
    rig.dos.criticalErrorVector() = [&](const dos::CriticalError&) { ++before; };
    const uint32_t freeBefore = rig.dos.largestFreeParagraphs();
    const uint16_t depth = rig.shell.state.saveBuffers.depth;
    // Down to B: and A:, past the drive without a disk to D:, where the input ends.
    rig.keys("Tab\nRight\nEnter");
    EXPECT_THROW(chooser::pickFontFile(rig.chooser), host::ScriptEnded);
    EXPECT_EQ(rig.dos.largestFreeParagraphs(), freeBefore);
    EXPECT_EQ(rig.shell.state.saveBuffers.depth, depth);
    EXPECT_EQ(rig.dos.openHandleCount(), 0u);
    // The handler from before is in place again, and the caught error never reached it.
    EXPECT_EQ(before, 0);
    EXPECT_EQ(rig.dos.findFirst("A:*.*", 0), dos::kNotReady);
    EXPECT_EQ(before, 1);
}

TEST(PickFontFile, NoWorkAreaShowsInsufficientMemoryAndCancels) {
    ChooserRig rig{{{'C'}}, 'C'};
    library::setPath(rig.chooser.state.chosenPath, "C:\\OLD.FNT");
    rig.faults.failCall(dos::Call::Allocate, 2, dos::kInsufficientMemory);  // after the save buffer
    rig.keys("Enter");
    const uint16_t depth = rig.shell.state.saveBuffers.depth;
    EXPECT_EQ(chooser::pickFontFile(rig.chooser), chooser::kCancelled);
    ASSERT_EQ(rig.host.callsTo(0x0A).size(), 1u);
    EXPECT_EQ(rig.host.callsTo(0x0A)[0].text, "*** Error: Insufficient Memory ***");
    EXPECT_TRUE(rig.host.callsTo(0x2A).empty());  // the chooser never opened
    EXPECT_EQ(rig.shell.state.saveBuffers.depth, depth);
    EXPECT_EQ(rig.chosen(), "C:\\OLD.FNT");
}

}  // namespace
