#include "chooser/DriveCycle.h"

#include <utility>

namespace chooser {

namespace {

constexpr uint8_t kLastDriveNumber = 26;          // Z:
constexpr uint16_t kDiskettesInstalled = 0x0001;  // bit 0 of the equipment word
constexpr uint8_t kFirstProbingVersion = 3;       // from DOS 3 on, drives are probed (44h)

// Bits 6 and 7 of the equipment word: the number of diskette drives less one.
uint8_t extraDiskettes(uint16_t equipment) {
    return static_cast<uint8_t>((equipment >> 6) & 3u);
}

}  // namespace

void countDrives(dos::Dos& dos, DriveState& drives) {
    const uint8_t start = dos.currentDrive();
    const uint16_t equipment = dos.equipmentWord();
    uint8_t count = 0;
    if (equipment & kDiskettesInstalled)
        count = static_cast<uint8_t>(extraDiskettes(equipment) + 1);
    const uint8_t major = static_cast<uint8_t>(dos.version() & 0xFFu);
    if (major < kFirstProbingVersion) {
        count = dos.selectDrive(0);
    } else {
        // Access denied or an invalid drive ends the cycle; any other answer (a driver without
        // this call) still counts the drive.
        uint8_t n = static_cast<uint8_t>(count + 1);
        while (n <= kLastDriveNumber) {
            const uint16_t error = dos.probeBlockDevice(n);
            if (error == dos::kAccessDenied || error == dos::kInvalidDrive) break;
            ++n;
        }
        count = static_cast<uint8_t>(n - 1);
    }
    drives.cycle = 0;
    for (uint8_t d = 1; d <= count && d <= kLastDriveNumber; ++d)
        drives.cycle |= uint32_t{1} << d;
    // Past the run, a letter is a drive when selecting it makes it the current one.
    for (uint8_t d = static_cast<uint8_t>(count + 1); d <= kLastDriveNumber; ++d) {
        dos.selectDrive(static_cast<uint8_t>(d - 1));
        if (dos.currentDrive() != d - 1) continue;
        drives.cycle |= uint32_t{1} << d;
        count = d;
    }
    dos.selectDrive(start);
    drives.driveCount = count;
    drives.currentDrive = static_cast<uint8_t>(start + 1);
}

void extraStep(DriveState& drives, StepDirection stepDirection) {
    if (stepDirection == kStepUp) {
        ++drives.currentDrive;
        if (drives.currentDrive == drives.driveCount) drives.currentDrive = 0;
    } else {
        if (drives.currentDrive == 0) drives.currentDrive = drives.driveCount;
        --drives.currentDrive;
    }
}

void stepDrive(dos::Dos& dos, DriveState& drives, StepDirection stepDirection) {
    if (drives.driveCount == 0) {
        // No drive was found by the probe: the host's drive is the whole cycle.
        drives.currentDrive = drives.homeDrive;
    } else {
        // Each turn moves one letter; a letter that is no drive (a gap before a drive further
        // on) takes another. The cycle holds a drive, so a round of the letters finds one.
        for (uint8_t turn = 0; turn <= kLastDriveNumber; ++turn) {
            if (stepDirection == kStepUp)
                ++drives.currentDrive;
            else
                --drives.currentDrive;
            if (drives.currentDrive == 2 && extraDiskettes(dos.equipmentWord()) == 0)
                extraStep(drives, stepDirection);
            if (drives.currentDrive > drives.driveCount) drives.currentDrive = 1;
            if (drives.currentDrive == 0) drives.currentDrive = drives.driveCount;
            if (drives.inCycle(drives.currentDrive)) break;
        }
    }
    dos.selectDrive(static_cast<uint8_t>(drives.currentDrive - 1));
}

void readCurrentFolder(dos::Dos& dos, DriveState& drives) {
    std::array<char, kFolderSize> reported{};
    dos.currentFolder(0, reported);
    reported.back() = '\0';
    size_t length = 0;
    for (char c : reported) {
        if (c == '\0') break;
        if (c != ' ') drives.currentFolder[length++] = c;
    }
    drives.currentFolder[length] = '\0';
    drives.folderLength = static_cast<uint16_t>(length + 1);
}

void saveStartLocation(dos::Dos& dos, DriveState& drives) {
    drives.currentDrive = static_cast<uint8_t>(dos.currentDrive() + 1);
    readCurrentFolder(dos, drives);
    drives.startLocation.fill('\0');
    drives.startLocation[0] = static_cast<char>(drives.currentDrive);
    drives.startLocation[1] = '\\';
    const std::string_view folder = drives.folder();
    for (size_t i = 0; i < folder.size(); ++i)
        drives.startLocation[2 + i] = folder[i];
}

void restoreStartLocation(dos::Dos& dos, DriveState& drives) {
    const auto& start = drives.startLocation;
    dos.selectDrive(static_cast<uint8_t>(static_cast<uint8_t>(start[0]) - 1));
    size_t end = 1;
    while (end < start.size() && start[end] != '\0')
        ++end;
    // From the backslash on: a path from the root of the drive just selected.
    dos.changeFolder({start.data() + 1, end - 1});
}

CriticalErrorCatch::CriticalErrorCatch(dos::Dos& dos, DriveState& drives)
    : vector_(dos.criticalErrorVector()), remembered_(std::move(vector_)) {
    vector_ = [&drives](const dos::CriticalError& error) {
        ++drives.driveErrors;
        throw DriveNotReady{error};
    };
}

CriticalErrorCatch::~CriticalErrorCatch() {
    vector_ = std::move(remembered_);
}

}  // namespace chooser
