#include "shell/ShellRig.h"

#include <gtest/gtest.h>

#include <variant>

#include "host/KeyScript.h"

namespace support {

std::vector<host::InputEvent> keyEvents(std::string_view script) {
    host::KeyScript parsed = host::parseKeyScript(script);
    if (const auto* error = std::get_if<host::KeyScriptError>(&parsed)) {
        ADD_FAILURE() << "key script line " << error->line << ": " << error->message;
        return {};
    }
    return std::get<std::vector<host::InputEvent>>(parsed);
}

ShellRig::ShellRig(std::string_view keys, dos::MemoryConfig memory, char hostDrive)
    : dos({{'C', drive.path()}}, 'C', memory),
      backend(keyEvents(keys)),
      virtualHost(
          backend, [this](uint16_t segment) { return dos.memory(segment); }, hostDrive) {}

void ShellRig::startUp(bool pointer) {
    shell::shrinkProgramMemory(shell);
    shell::readScreenLayout(shell);
    shell.state.pointerPresent = pointer ? 1 : 0;
    shell::pushSaveBuffer(shell, 60, 10);
    host.clear();
}

}  // namespace support
