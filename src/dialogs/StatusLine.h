// What a terminal shows of the program beside its 80 x 25 screen: the status line below it and
// the window title. Both are UTF-8 text (ASCII alone without `unicode`), and both read the
// current library through the library's own glance, which never waits on it.
#pragma once

#include <string>

#include "dialogs/Program.h"
#include "host/VirtualHost.h"

namespace dialogs {

// At most 80 characters: the current library's DOS path, its kind and font count, and the keys
// that act where the host waits for input (`waiting`), with what they do there. A path too long
// for the line is shortened in its middle, so that the kind and the count always show. While
// the help box is open, where more help is to be had.
std::string statusLine(Program& program, const host::Waiting& waiting, bool unicode);

// "Glyphary: C:\QUENDAL\FONTS.FNT (proportional, 3 fonts)".
std::string windowTitle(Program& program, bool unicode);

}  // namespace dialogs
