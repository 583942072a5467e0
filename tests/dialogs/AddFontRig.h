// A whole program for Add A Font's tests: drive C: (the host's, holding \QUENDAL\) and drive D:
// on temporary folders, the virtual host over a headless backend that plays a key script, and a
// recorder of every host call in between.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/Program.h"
#include "dos/Dos.h"
#include "dos/TempFolder.h"
#include "host/HeadlessBackend.h"
#include "host/KeyScript.h"
#include "host/RecordingHost.h"
#include "host/VirtualHost.h"

namespace addfont {

inline std::vector<host::InputEvent> events(std::string_view script) {
    host::KeyScript parsed = host::parseKeyScript(script);
    if (const auto* error = std::get_if<host::KeyScriptError>(&parsed)) {
        ADD_FAILURE() << "key script line " << error->line << ": " << error->message;
        return {};
    }
    return std::get<std::vector<host::InputEvent>>(std::move(parsed));
}

// Records every call; can bend the zone that 6Ah reports, which the real host never gets wrong.
class Recorder : public host::RecordingHost {
  public:
    using RecordingHost::RecordingHost;
    std::optional<uint8_t> bentZone;
    host::PointerReport pointerReport() override {
        host::PointerReport report = RecordingHost::pointerReport();
        if (bentZone) report.zone = *bentZone;
        return report;
    }
};

// Members are built in order and refer to the ones before them.
struct Rig {
    explicit Rig(std::string_view script = "", dos::MemoryConfig memory = {})
        : dos({{'C', driveC.path()}, {'D', driveD.path()}}, 'C', memory),
          backend(events(script)),
          virtualHost(
              backend, [this](uint16_t segment) { return dos.memory(segment); }, 'C'),
          recorder(virtualHost),
          program(std::make_unique<dialogs::Program>(dos, recorder)) {
        driveC.makeFolder("QUENDAL");
        shell::shrinkProgramMemory(shell());
        library::locateLibrary(program->library);
        shell().state.pointerPresent = 1;
        recorder.clear();
    }

    support::TempFolder driveC;
    support::TempFolder driveD;
    dos::Dos dos;
    host::HeadlessBackend backend;
    host::VirtualHost virtualHost;
    Recorder recorder;
    std::unique_ptr<dialogs::Program> program;

    shell::Shell& shell() { return program->shell; }
    library::Library& library() { return program->library; }
    std::string screen() const { return virtualHost.screen().toText(); }
    // The calls made so far, one line each, without what they handed back.
    std::vector<std::string> calls() const {
        std::vector<std::string> lines;
        for (const host::HostCall& call : recorder.calls()) {
            std::string line = call.toString();
            if (size_t arrow = line.find(" ->"); arrow != std::string::npos) line.resize(arrow);
            lines.push_back(line);
        }
        return lines;
    }
    // The texts that 0Ah wrote, in order.
    std::vector<std::string> textsWritten() const {
        std::vector<std::string> texts;
        for (const host::HostCall& call : recorder.callsTo(0x0A))
            texts.push_back(call.text);
        return texts;
    }
};

}  // namespace addfont
