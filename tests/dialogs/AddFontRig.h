// A whole program for Add A Font's tests: drive C: (the host's, holding \QUENDAL\) and drive D:
// on temporary folders, the virtual host over a headless backend that plays a key script, and a
// recorder of every host call in between.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/Program.h"
#include "dos/Dos.h"
#include "dos/FaultPlan.h"
#include "dos/TempFolder.h"
#include "library/LibraryBuilder.h"
#include "shell/HostStack.h"

namespace addfont {

// Records every call; can bend what 6Ah reports, which the real host never gets wrong.
class Recorder : public host::RecordingHost {
  public:
    using RecordingHost::RecordingHost;
    std::function<void(host::PointerReport&)> bend;
    host::PointerReport pointerReport() override {
        host::PointerReport report = RecordingHost::pointerReport();
        if (bend) bend(report);
        return report;
    }
};

// Members are built in order and refer to the ones before them.
struct Rig {
    explicit Rig(std::string_view script = "", dos::MemoryConfig memory = {})
        : dos({{'C', driveC.path()}, {'D', driveD.path()}}, 'C', memory),
          stack(dos, 'C', support::scriptEvents(script)),
          program(std::make_unique<dialogs::Program>(dos, recorder)) {
        driveC.makeFolder("QUENDAL");
        shell::shrinkProgramMemory(shell());
        library::locateLibrary(program->library, program->shell.host.hostDriveLetter());
        shell().state.pointerPresent = 1;
        recorder.clear();
    }

    support::TempFolder driveC;
    support::TempFolder driveD;
    dos::Dos dos;
    support::FaultPlan faults{dos};
    support::HostStack<platform::HeadlessBackend, Recorder> stack;
    platform::HeadlessBackend& backend = stack.backend;
    host::VirtualHost& virtualHost = stack.virtualHost;
    Recorder& recorder = stack.recorder;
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

constexpr std::string_view kLibrary = "QUENDAL/FONTS.FNT";

// Add A Font on a library of `library` and the source C:\ARIAL.FNT, the first entry the file
// chooser lists (so "Enter" picks it).
struct Form : Rig {
    Form(std::string_view script, const support::LibraryBuilder& library,
         std::vector<uint8_t> sourceBytes = support::patternData(300, 11))
        : Form(script, library.bytes(), std::move(sourceBytes)) {}
    Form(std::string_view script, std::vector<uint8_t> libraryBytes,
         std::vector<uint8_t> sourceBytes = support::patternData(300, 11))
        : Rig(script), before(std::move(libraryBytes)), source(std::move(sourceBytes)) {
        driveC.write(kLibrary, before);
        driveC.write("ARIAL.FNT", source);
        freeAtStart = dos.largestFreeParagraphs();
    }
    void run() { dialogs::addFont(program->chooser, program->addFont); }
    std::vector<uint8_t> library() const { return driveC.read(kLibrary); }
    // The calls from the first with `first` on.
    std::vector<std::string> callsFrom(std::string_view first) const {
        std::vector<std::string> all = calls();
        auto from = std::find(all.begin(), all.end(), first);
        return {from, all.end()};
    }
    // What each field run was, in order: "name" for the editor, else the choice's item count.
    std::vector<std::string> runs() const {
        std::vector<std::string> out;
        for (const host::HostCall& call : recorder.calls()) {
            if (call.fn == 0xBD) out.push_back("name");
            if (call.fn == 0x22) out.push_back(std::to_string(*call.arg("AL")));
        }
        return out;
    }
    std::vector<std::string> messages() const { return recorder.messageBoxTexts(); }
    // Every file on drive C: but the library and the source, relative to the drive.
    std::vector<std::string> strayFiles() const {
        std::vector<std::string> stray;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(driveC.path())) {
            if (entry.is_directory()) continue;
            std::string name = entry.path().lexically_relative(driveC.path()).generic_string();
            if (name != kLibrary && name != "ARIAL.FNT") stray.push_back(name);
        }
        return stray;
    }
    bool formOpened() const {
        for (const host::HostCall& call : recorder.callsTo(0x2C))
            if (call.text == " Add a Font ") return true;
        return false;
    }

    std::vector<uint8_t> before;
    std::vector<uint8_t> source;
    uint32_t freeAtStart = 0;  // the memory free before the command
};

}  // namespace addfont
