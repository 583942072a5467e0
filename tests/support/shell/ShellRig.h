// A shell on the real layers: drive C: (the host's drive) is a temporary folder, the host is a
// VirtualHost on a headless backend playing a key script, seen through a RecordingHost.
#pragma once

#include <string_view>

#include "dos/Dos.h"
#include "dos/FaultPlan.h"
#include "dos/TempFolder.h"
#include "shell/HostStack.h"
#include "shell/Shell.h"

namespace support {

struct ShellRig {
    // `keys` is a key script; `hostDrive` is what A7h answers (the rig maps only C:).
    explicit ShellRig(std::string_view keys = "", dos::MemoryConfig memory = {},
                      char hostDrive = 'C');

    TempFolder drive;
    dos::Dos dos;
    FaultPlan faults{dos};
    HostStack<> stack;
    platform::HeadlessBackend& backend = stack.backend;
    host::VirtualHost& virtualHost = stack.virtualHost;
    host::RecordingHost& host = stack.recorder;
    shell::Shell shell{dos, host};

    // What start-up does before any window may open: the program's block shrunk, the screen
    // layout read, and the reservedMessageBuffer in slot 0; the log is then cleared.
    void startUp(bool pointer = true);
};

}  // namespace support
