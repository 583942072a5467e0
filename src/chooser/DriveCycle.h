// The drives and folders beneath the file chooser: which drives it steps through, moving the
// shown drive up and down, the current folder, putting the start drive and folder back, and the
// critical-error handler that turns a drive that is not ready into a silent move to another one.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "dos/Dos.h"

namespace chooser {

// stepDirection, the last drive action: up to the next letter, the chooser cancelled, or
// anything else, which steps down. Nothing yet when the program starts.
enum StepDirection : uint8_t { kStepNone = 0, kStepUp = 1, kStepDown = 2, kStepCancel = 3 };
inline constexpr size_t kFolderSize = 64;  // 63 characters and a NUL
inline constexpr size_t kStartLocationSize = 66;

// The drive state of one chooser run; set afresh when the chooser opens.
struct DriveState {
    // The drive shown, 1 = A:. While a step is worked out it may briefly be 0 or above
    // driveCount (8-bit arithmetic).
    uint8_t currentDrive = 0;
    uint8_t driveCount = 0;  // the last drive of the cycle
    // Bit n: drive n (1 = A:) is in the cycle. Drives 1 to the end of the run that the probe
    // finds are; beyond a gap, so is every letter that can be selected. A letter that is no
    // drive is passed over.
    uint32_t cycle = 0;
    uint8_t driveErrors = 0;  // critical errors caught in this run
    // The cycle when the probe finds no drive at all: the host's drive alone (1 = A:).
    uint8_t homeDrive = 0;
    // The current folder of the current drive, without drive and leading "\" and with every
    // blank removed; empty in a root folder.
    std::array<char, kFolderSize> currentFolder{};
    uint16_t folderLength = 1;  // counting the NUL
    // The drive number (1 = A:), "\", the folder path and a NUL.
    std::array<char, kStartLocationSize> startLocation{};

    std::string_view folder() const { return {currentFolder.data(), folderLength - 1u}; }
    bool inCycle(uint8_t drive) const {
        return drive >= 1 && drive <= 26 && ((cycle >> drive) & 1u) != 0;
    }
    char driveLetter() const { return static_cast<char>(0x40 + currentDrive); }
};

// Sets currentDrive to the current drive, and the cycle and driveCount: the drives the probe
// finds (up to the first letter not mapped from C: on, as DOS numbers drives) and every drive
// letter beyond that can be selected, so that a drive past a gap (the host's among them) can be
// reached. The current drive is the same afterwards.
void countDrives(dos::Dos& dos, DriveState& drives);
// Moves currentDrive in `stepDirection` (up, or down for anything else), passing over a drive B:
// that is no second diskette drive and every letter that is not in the cycle, wrapping within
// the cycle, and selects the drive reached.
void stepDrive(dos::Dos& dos, DriveState& drives, StepDirection stepDirection);
// Moves currentDrive once more in `stepDirection`, selecting nothing.
void extraStep(DriveState& drives, StepDirection stepDirection);
// Reads the current folder of the default drive into currentFolder.
void readCurrentFolder(dos::Dos& dos, DriveState& drives);
// Notes the current drive and folder as the start location (and as currentDrive and
// currentFolder).
void saveStartLocation(dos::Dos& dos, DriveState& drives);
// Selects the start drive and sets its folder back to the start folder. Other drives keep the
// folder the user left them in.
void restoreStartLocation(dos::Dos& dos, DriveState& drives);

// What the chooser's critical-error handler throws: it never returns into the failed call,
// which is abandoned; the chooser's resume step catches it.
struct DriveNotReady {
    dos::CriticalError error;
};

// catchCriticalErrors for its lifetime: the critical-error vector leads to the chooser's handler,
// which raises driveErrors and throws DriveNotReady. The destructor is releaseCriticalErrors:
// the handler that was there before is put back on every way out. `dos` and `drives` outlive it.
class CriticalErrorCatch {
  public:
    CriticalErrorCatch(dos::Dos& dos, DriveState& drives);
    ~CriticalErrorCatch();
    CriticalErrorCatch(const CriticalErrorCatch&) = delete;
    CriticalErrorCatch& operator=(const CriticalErrorCatch&) = delete;

  private:
    dos::CriticalErrorHandler& vector_;
    dos::CriticalErrorHandler remembered_;
};

}  // namespace chooser
