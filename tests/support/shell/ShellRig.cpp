/*
 * Maps C: to the temporary folder and brings the shell to its started state.
 */
#include "shell/ShellRig.h"

namespace support {

// drive is declared before dos, so its path is ready here.
ShellRig::ShellRig(std::string_view keys, dos::MemoryConfig memory, char hostDrive)
    : dos({{'C', drive.path()}}, 'C', memory), stack(dos, hostDrive, scriptEvents(keys)) {}

void ShellRig::startUp(bool pointer) {
    shell::shrinkProgramMemory(shell);
    shell::readScreenLayout(shell);
    shell.state.pointerPresent = pointer ? 1 : 0;
    shell::pushSaveBuffer(shell, 60, 10);
    host.clear();
}

}  // namespace support
