#include "chooser/DriveCycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/Dos.h"
#include "dos/TempFolder.h"

namespace {

using chooser::DriveState;

// Drives mapped to folders under one temporary folder; a letter in `missing` is mapped to a
// folder that does not exist.
struct Drives {
    Drives(std::string letters, char current, std::string missing = "")
        : dos(mappings(letters, missing), current) {}

    std::vector<dos::DriveMapping> mappings(const std::string& letters,
                                            const std::string& missing) {
        std::vector<dos::DriveMapping> result;
        for (char letter : letters) {
            const std::string name(1, letter);
            if (missing.find(letter) == std::string::npos) base.makeFolder(name);
            result.push_back({letter, base / name});
        }
        return result;
    }
    std::string folderOf(char letter) {
        std::array<char, 64> folder{};
        dos.currentFolder(static_cast<uint8_t>(letter - 'A' + 1), folder);
        return folder.data();
    }

    support::TempFolder base;
    dos::Dos dos;
};

TEST(CountDrives, CountsDiskettesThenProbesUpToTheFirstLetterNotMappedAndTakesTheRest) {
    struct Case {
        std::string letters, missing;
        char current;
        uint8_t driveCount;
        std::string cycle;  // the letters of the cycle
    };
    const std::vector<Case> cases = {
        {"CD", "", 'C', 4, "ABCD"},     // no diskette drive: A: and B: still answer the probe
        {"AC", "A", 'C', 3, "ABC"},     // one diskette drive, without a disk
        {"ABC", "", 'C', 3, "ABC"},     // two diskette drives
        {"ACDE", "", 'C', 5, "ABCDE"},  // one diskette drive
        // Past a gap the probe stops, but every drive beyond is in the cycle, the gap is not.
        {"CE", "", 'C', 5, "ABCE"},
        {"D", "", 'D', 4, "ABD"},
        {"DE", "D", 'E', 5, "ABDE"},  // D: has no disk, and is a drive all the same
        {"CDG", "", 'G', 7, "ABCDG"},
        {"CZ", "", 'Z', 26, "ABCZ"},  // up to the last letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        Drives drives(c.letters, c.current, c.missing);
        DriveState state;
        chooser::countDrives(drives.dos, state);
        EXPECT_EQ(state.driveCount, c.driveCount);
        std::string cycle;
        for (uint8_t d = 1; d <= 26; ++d)
            if (state.inCycle(d)) cycle += static_cast<char>('A' + d - 1);
        EXPECT_EQ(cycle, c.cycle);
        EXPECT_EQ(state.currentDrive, c.current - 'A' + 1);
        EXPECT_EQ(drives.dos.currentDrive(), c.current - 'A');
    }
}

// The drive numbers reached by stepping from `from` in `direction`, `steps` times.
std::vector<int> cycle(Drives& drives, uint8_t from, chooser::StepDirection direction, int steps) {
    DriveState state;
    chooser::countDrives(drives.dos, state);
    state.currentDrive = from;
    std::vector<int> reached;
    for (int i = 0; i < steps; ++i) {
        chooser::stepDrive(drives.dos, state, direction);
        EXPECT_EQ(drives.dos.currentDrive() + 1, state.currentDrive);
        reached.push_back(state.currentDrive);
    }
    return reached;
}

TEST(StepDrive, OneDisketteDrivePassesOverB) {
    Drives drives("AC", 'C');
    EXPECT_EQ(cycle(drives, 1, chooser::kStepUp, 4), (std::vector<int>{3, 1, 3, 1}));
    EXPECT_EQ(cycle(drives, 3, chooser::kStepDown, 4), (std::vector<int>{1, 3, 1, 3}));
    // Every value but 1 steps down, the cancel code 3 included.
    EXPECT_EQ(cycle(drives, 3, chooser::kStepCancel, 1), (std::vector<int>{1}));
}

TEST(StepDrive, TwoDisketteDrivesVisitEveryDrive) {
    Drives drives("ABC", 'C');
    EXPECT_EQ(cycle(drives, 1, chooser::kStepUp, 3), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(cycle(drives, 3, chooser::kStepDown, 3), (std::vector<int>{2, 1, 3}));
}

TEST(StepDrive, PassesOverLettersThatAreNoDrive) {
    // No diskette drive, so B: is passed over too; A: is in the cycle.
    Drives host("DE", 'D');
    EXPECT_EQ(cycle(host, 4, chooser::kStepUp, 4), (std::vector<int>{5, 1, 4, 5}));
    EXPECT_EQ(cycle(host, 4, chooser::kStepDown, 4), (std::vector<int>{1, 5, 4, 1}));
    Drives gap("ACE", 'C');
    EXPECT_EQ(cycle(gap, 3, chooser::kStepUp, 3), (std::vector<int>{5, 1, 3}));
    EXPECT_EQ(cycle(gap, 5, chooser::kStepDown, 3), (std::vector<int>{3, 1, 5}));
}

TEST(StepDrive, NoDrivesFoundLeavesTheHostDriveAlone) {
    Drives drives("CD", 'D');
    DriveState state;
    state.driveCount = 0;
    state.homeDrive = 3;
    state.currentDrive = 4;
    chooser::stepDrive(drives.dos, state, chooser::kStepUp);
    EXPECT_EQ(state.currentDrive, 3);
    EXPECT_EQ(drives.dos.currentDrive(), 2);
    chooser::stepDrive(drives.dos, state, chooser::kStepDown);
    EXPECT_EQ(state.currentDrive, 3);
}

TEST(ExtraStep, MovesOnceMoreWithoutSelecting) {
    struct Case {
        uint8_t from;
        chooser::StepDirection direction;
        uint8_t count, to;
    };
    const std::vector<Case> cases = {
        {2, chooser::kStepUp, 4, 3},
        {3, chooser::kStepUp, 4, 0},  // up: reaching driveCount turns into 0
        {2, chooser::kStepDown, 4, 1},
        {0, chooser::kStepDown, 4, 3},  // down: 0 is driveCount first
    };
    for (const Case& c : cases) {
        DriveState state;
        state.currentDrive = c.from;
        state.driveCount = c.count;
        chooser::extraStep(state, c.direction);
        EXPECT_EQ(state.currentDrive, c.to) << int(c.from) << " " << int(c.direction);
    }
}

TEST(StartLocation, OnlyTheStartDrivesFolderIsPutBack) {
    Drives drives("CD", 'C');
    drives.base.makeFolder("C/QUENDAL");
    drives.base.makeFolder("D/FONTS/NEW");
    ASSERT_EQ(drives.dos.changeFolder("C:\\QUENDAL"), dos::kOk);

    DriveState state;
    chooser::saveStartLocation(drives.dos, state);
    EXPECT_EQ(state.currentDrive, 3);
    EXPECT_EQ(state.folder(), "QUENDAL");
    EXPECT_EQ(std::string(state.startLocation.data() + 1), "\\QUENDAL");

    // The user browses C:\ and then D:\FONTS\NEW.
    drives.dos.changeFolder("..");
    drives.dos.selectDrive(3);
    drives.dos.changeFolder("FONTS\\NEW");
    chooser::readCurrentFolder(drives.dos, state);
    EXPECT_EQ(state.folder(), "FONTS\\NEW");

    chooser::restoreStartLocation(drives.dos, state);
    EXPECT_EQ(drives.dos.currentDrive(), 2);
    EXPECT_EQ(drives.folderOf('C'), "QUENDAL");
    EXPECT_EQ(drives.folderOf('D'), "FONTS\\NEW");
}

TEST(StartLocation, RootFolder) {
    Drives drives("CD", 'D');
    DriveState state;
    chooser::saveStartLocation(drives.dos, state);
    EXPECT_EQ(state.folder(), "");
    EXPECT_EQ(state.driveLetter(), 'D');
    drives.base.makeFolder("D/X");
    drives.dos.changeFolder("X");
    chooser::restoreStartLocation(drives.dos, state);
    EXPECT_EQ(drives.folderOf('D'), "");
}

TEST(CriticalErrorCatch, ThrowsToTheCatcherAndPutsTheOldHandlerBack) {
    Drives drives("AC", 'C', "A");
    std::vector<uint8_t> seenBefore;
    drives.dos.criticalErrorVector() = [&](const dos::CriticalError& e) {
        seenBefore.push_back(e.drive);
    };
    DriveState state;
    {
        chooser::CriticalErrorCatch caught(drives.dos, state);
        EXPECT_THROW(drives.dos.findFirst("A:*.*", dos::kAttrFolder), chooser::DriveNotReady);
        EXPECT_THROW(drives.dos.changeFolder("A:\\"), chooser::DriveNotReady);
        EXPECT_EQ(state.driveErrors, 2);
        EXPECT_TRUE(seenBefore.empty());
    }
    // Back to the handler that was there: it returns, and the call fails with "not ready".
    EXPECT_EQ(drives.dos.findFirst("A:*.*", dos::kAttrFolder), dos::kNotReady);
    EXPECT_EQ(seenBefore, std::vector<uint8_t>{0});

    // Also when the catcher's scope is left by an exception.
    try {
        chooser::CriticalErrorCatch caught(drives.dos, state);
        drives.dos.findFirst("A:*.*", dos::kAttrFolder);
    } catch (const chooser::DriveNotReady& e) {
        EXPECT_EQ(e.error.drive, 0);
    }
    EXPECT_EQ(drives.dos.findFirst("A:*.*", dos::kAttrFolder), dos::kNotReady);
    EXPECT_EQ(seenBefore.size(), 2u);
    EXPECT_EQ(drives.dos.openHandleCount(), 0u);
}

}  // namespace
