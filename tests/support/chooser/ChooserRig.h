// A whole chooser for tests: drives as real folders under one temporary folder, the virtual
// host over a backend that plays keys queued by the test, a recorder of every host call, and
// the shell, library and chooser as start-up leaves them.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "chooser/Chooser.h"
#include "dos/Dos.h"
#include "dos/FaultPlan.h"
#include "dos/TempFolder.h"
#include "host/Backend.h"
#include "library/Library.h"
#include "shell/HostStack.h"
#include "shell/Shell.h"

namespace support {

// Plays the events of the key scripts queued so far, and runs the actions queued between them
// when the program waits for the event after them; throws host::ScriptEnded when none is left.
class QueuedBackend final : public host::Backend {
  public:
    void present(const host::Screen&) override {}
    host::InputEvent nextEvent() override;
    bool pointerAvailable() const override { return true; }

    void add(std::string_view script);
    // Something that happens to the machine while the user looks at the screen.
    void then(std::function<void()> action) { queue_.push_back({{}, std::move(action)}); }
    size_t remaining() const { return queue_.size(); }

  private:
    struct Queued {
        host::InputEvent event;
        std::function<void()> action;  // when set, run in place of an event
    };
    std::deque<Queued> queue_;
    uint64_t lastTime_ = 0;  // of the last event added
};

struct RigDrive {
    char letter;
    bool present = true;  // false: mapped to a folder that does not exist (no disk in it)
};

// The members refer to one another, so a rig stays where it was built.
class ChooserRig {
  public:
    // `current` is the current drive and the host's drive.
    ChooserRig(const std::vector<RigDrive>& drives, char current);
    ChooserRig(const ChooserRig&) = delete;
    ChooserRig& operator=(const ChooserRig&) = delete;

    // The host folder that is the root of `letter`.
    std::filesystem::path root(char letter) const;
    // Writes a file at `relative` ("FONTS/ARIAL.FNT") on drive `letter`, making its folders.
    void file(char letter, std::string_view relative, std::string_view bytes = "font") const;
    void folder(char letter, std::string_view relative) const;

    // Queues the actions of a key script (the launcher's format).
    void keys(std::string_view script) { backend.add(script); }
    void then(std::function<void()> action) { backend.then(std::move(action)); }

    std::string chosen() const { return std::string(library::pathText(chooser.state.chosenPath)); }
    std::string screenRow(int row) const { return virtualHost.screen().rowText(row); }
    std::string screenText() const { return virtualHost.screen().toText(); }
    // The current folder of drive `letter` (0 = the current drive), as 47h gives it.
    std::string folderOf(char letter = 0);
    char currentLetter() { return static_cast<char>('A' + dos.currentDrive()); }

    TempFolder base;
    dos::Dos dos;
    FaultPlan faults{dos};
    HostStack<QueuedBackend> stack;
    QueuedBackend& backend = stack.backend;
    host::VirtualHost& virtualHost = stack.virtualHost;
    host::RecordingHost& host = stack.recorder;
    shell::Shell shell;
    library::Library library;
    chooser::Chooser chooser;

  private:
    static std::vector<dos::DriveMapping> mappings(const TempFolder& base,
                                                   const std::vector<RigDrive>& drives);
};

}  // namespace support
