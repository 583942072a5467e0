// The Options command: which font library the other commands work on — the standard library,
// the standard monospaced library, or an alternate library file picked with the file chooser.
#pragma once

#include "chooser/Chooser.h"

namespace dialogs {

// The command, menu item 5. The lifetime of `chooser` (and of the library and shell it leads
// to) exceeds it.
void runOptions(chooser::Chooser& chooser);

// Picks an alternate library with the file chooser and checks its signature without creating
// anything. True when it was accepted: it is then the current library. False when the choice
// was cancelled, or the file was rejected with "*** Error: Illegal Auxillary File ***".
bool acceptAlternate(chooser::Chooser& chooser);

}  // namespace dialogs
