// The whole program: every object of state, and the wiring of the menu's commands.
#pragma once

#include <functional>

#include "chooser/Chooser.h"
#include "dialogs/AddFont.h"
#include "dialogs/ChooseFontList.h"
#include "dos/Dos.h"
#include "host/HostServices.h"
#include "library/Library.h"
#include "shell/Shell.h"

namespace dialogs {

// All the program's state. The members refer to one another, so a Program stays where it was
// built; the lifetimes of `dos` and `host` exceed it.
struct Program {
    Program(dos::Dos& dos, host::HostServices& host) : shell{dos, host} {}
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    shell::Shell shell;
    library::Library library{shell.dos};
    chooser::Chooser chooser{shell, library};
    AddFontState addFont;
    ChooseFontList chooseFontList{shell, library};
    // A command of the menu runs: the main menu is not in front.
    bool commandRunning = false;
};

// What the shell calls in the layers above it: the library's location, the scratch file, and
// the commands of menu items 1 to 5.
shell::ProgramHooks programHooks(Program& program);

// Told of the program as it is built (and of nullptr before it goes), for what a backend shows
// of it beside the screen: the status line, the window title.
using ProgramWatch = std::function<void(Program*)>;

// Builds a program and runs it from start-up to shut-down.
void runGlyphary(dos::Dos& dos, host::HostServices& host, const ProgramWatch& watch = {});

}  // namespace dialogs
