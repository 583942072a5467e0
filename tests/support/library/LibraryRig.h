// A library on the real layers: drive C: (the host's drive) is a temporary folder holding
// \QUENDAL\FONTS.FNT, the host a VirtualHost on a headless backend playing a key script, seen
// through a RecordingHost.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/Library.h"
#include "shell/ShellRig.h"

namespace support {

inline constexpr std::string_view kLibraryFile = "QUENDAL/FONTS.FNT";
inline constexpr std::string_view kScratchFile = "TMP.ZUV";

struct LibraryRig {
    // Started up, with the library located (an empty FONTS.FNT until `write` gives it bytes).
    explicit LibraryRig(std::string_view keys = "", dos::MemoryConfig memory = {});

    ShellRig rig;
    library::Library library{rig.dos};

    dos::Dos& dos() { return rig.dos; }
    FaultPlan& faults() { return rig.faults; }
    TempFolder& drive() { return rig.drive; }
    void write(std::span<const uint8_t> bytes) const { rig.drive.write(kLibraryFile, bytes); }
    std::vector<uint8_t> read() const { return rig.drive.read(kLibraryFile); }
    // A dos handle on the library, for the browsing side.
    dos::Handle open();

    // The messages shown in the message box, in order.
    std::vector<std::string> messages() const;
    // Whether any text written or any line block drawn contains `text`.
    bool shown(std::string_view text) const;
    // Every file on the drive but the library, as paths relative to the drive.
    std::vector<std::string> strayFiles() const;
};

}  // namespace support
