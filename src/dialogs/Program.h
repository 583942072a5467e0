// The whole program: every object of state, and the wiring of the menu's commands.
#pragma once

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
};

// What the shell calls in the layers above it: the library's location, the scratch file, and
// the commands of menu items 1 to 5.
shell::ProgramHooks programHooks(Program& program);

// Builds a program and runs it from start-up to shut-down.
void runGlyphary(dos::Dos& dos, host::HostServices& host);

}  // namespace dialogs
