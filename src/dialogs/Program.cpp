#include "dialogs/Program.h"

#include <functional>
#include <memory>
#include <string>

#include "dialogs/Options.h"
#include "dialogs/RemoveFonts.h"

namespace dialogs {

shell::ProgramHooks programHooks(Program& program) {
    shell::ProgramHooks hooks;
    hooks.locateLibrary = [&program] {
        library::locateLibrary(program.library, program.shell.host.hostDriveLetter());
    };
    hooks.scratchFileName = [&program] {
        return std::string(library::scratchFileName(program.library.state));
    };
    // One line per menu item, in item order.
    hooks.commands[0] = [&program] { viewFile(program.chooseFontList); };
    hooks.commands[1] = [&program] { addFont(program.chooser, program.addFont); };
    hooks.commands[2] = [&program] {
        removeFont(program.shell, program.library,
                   [&program] { return viewFile(program.chooseFontList); });
    };
    hooks.commands[3] = [&program] { removeAllFonts(program.shell, program.library); };
    hooks.commands[4] = [&program] { runOptions(program.chooser); };
    // Each command checks the library afresh: what an earlier one found sound does not count.
    for (std::function<void()>& command : hooks.commands)
        command = [&program, run = std::move(command)] {
            program.library.state.soundStamp.reset();
            program.commandRunning = true;
            run();
            program.commandRunning = false;
        };
    return hooks;
}

void runGlyphary(dos::Dos& dos, host::HostServices& host, const ProgramWatch& watch) {
    // On the heap: the dialogs' layout tables make the program's state large.
    auto program = std::make_unique<Program>(dos, host);
    // The watcher lets go of the program on every way out, before it goes.
    struct Watched {
        const ProgramWatch& watch;
        ~Watched() {
            if (watch) watch(nullptr);
        }
    };
    if (watch) watch(program.get());
    const Watched watched{watch};
    shell::runProgram(program->shell, programHooks(*program));
}

}  // namespace dialogs
