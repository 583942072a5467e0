// The whole program around temporary folders, for tests that drive Glyphary from its menu.
//
//   support::ProgramHarness run;                     // drive C: only, the host's drive
//   run.folder('C').makeFolder("QUENDAL");
//   EXPECT_EQ(run.run("Down\nEnter\nEsc\n"), support::RunEnd::ProgramEnded);
//   EXPECT_NE(run.rowText(6).find("View File"), std::string::npos);
//   EXPECT_EQ(run.calls().callsTo(0x22).size(), 2u);
//
// Each drive letter is a fresh temporary folder; the dos layer lives as long as the harness, so
// a test can prepare files and inject faults before a run and look at the folders after it.
// Every run() starts the program afresh on a new screen, exactly as the launcher starts it
// (dialogs::runGlyphary), with the key script's events as the only input.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dos/Dos.h"
#include "dos/FaultPlan.h"
#include "dos/TempFolder.h"
#include "host/Screen.h"
#include "shell/HostStack.h"

namespace support {

struct ProgramOptions {
    std::string drives = "C";  // the letters mapped, each to its own temporary folder
    char hostDrive = 'C';      // what A7h answers; also the current drive at start
    dos::MemoryConfig memory{};
};

enum class RunEnd {
    ProgramEnded,  // the program quit by itself (Esc or Quit) and shut down
    ScriptRanOut,  // the key script ran out while the program still waited for input
};

class ProgramHarness {
  public:
    explicit ProgramHarness(ProgramOptions options = {});
    ~ProgramHarness();
    ProgramHarness(const ProgramHarness&) = delete;
    ProgramHarness& operator=(const ProgramHarness&) = delete;

    // The host folder that drive `letter` maps to (the letter must be one of the options').
    TempFolder& folder(char letter);
    dos::Dos& dos() { return dos_; }
    // Installed on the dos layer from the start: the calls and durable steps of every run.
    FaultPlan& faults() { return faults_; }

    // Runs the program on a key script (the launcher's --keys format). A script that does not
    // parse fails the test and runs nothing.
    RunEnd run(std::string_view keys);

    // The screen as the last run left it.
    const host::Screen& screen() const;
    std::string screenText() const { return screen().toText(); }
    std::string rowText(int row) const { return screen().rowText(row); }
    // Every host call of the last run, with its values.
    const host::RecordingHost& calls() const;
    // Events of the last script that were never read.
    size_t unreadEvents() const;

  private:
    static std::vector<dos::DriveMapping> mappings(
        const std::map<char, std::unique_ptr<TempFolder>>& folders);

    ProgramOptions options_;
    std::map<char, std::unique_ptr<TempFolder>> folders_;
    dos::Dos dos_;
    FaultPlan faults_{dos_};
    std::unique_ptr<HostStack<>> session_;  // the host of the last run
};

}  // namespace support
