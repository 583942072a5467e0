// The process-wide part of holding the terminal, which signal handlers reach: the terminal's
// modes from before and the bytes that put it back, written out before a fatal signal takes
// effect, and the note that the terminal changed size. At most one backend holds it at a time.
#pragma once

#include <signal.h>

#include <string_view>

namespace platform {

// Takes the terminal: saves its modes, then catches the fatal signals (SIGHUP, SIGINT and
// SIGTERM too with `stopSignalsToo`) and SIGWINCH, which stays blocked but while waitMask() is
// in force. False when the terminal is held already.
bool holdTerminal(bool stopSignalsToo);
// From now on a fatal signal, and releaseTerminal, send `bytes` (as much as fits in 512).
void armRestore(std::string_view bytes);
// Puts the terminal back as it was and the signal handlers as they were.
void releaseTerminal();
// Switches the terminal to reading keys one at a time, unechoed.
void readKeysOneByOne();

// Whether the terminal changed size since the last call.
bool takeResize();
// The signal mask to wait for input with (ppoll): SIGWINCH unblocked.
const sigset_t& waitMask();
// Writes all of `bytes` to standard output, as far as it takes them.
void writeToTerminal(std::string_view bytes);

}  // namespace platform
