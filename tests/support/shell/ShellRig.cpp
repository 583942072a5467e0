#include "shell/ShellRig.h"

#include "host/HostRig.h"

namespace support {

ShellRig::ShellRig(std::string_view keys, dos::MemoryConfig memory, char hostDrive)
    : dos({{'C', drive.path()}}, 'C', memory),
      backend(host::testing::scriptEvents(keys)),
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
