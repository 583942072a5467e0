// The question whether an added font is a further size or style of a font the library holds or
// an entirely new font, and the Select Font Name list that picks the font.
#pragma once

#include <array>
#include <cstdint>

#include "dialogs/FormAnswers.h"
#include "host/ZoneTable.h"
#include "library/Library.h"
#include "shell/Shell.h"

namespace dialogs {

// The list's zone table: the head, a grid of names, the Cancel rectangle and the end word.
using FontNameZones = host::ZoneTableBytes<1, 1>;

// Asks the question over the loaded directory (fontCount >= 1). Sets addMode (FFh cancelled,
// 0 a new size or style, 1 a new font) and targetFont (the font picked, from 1, or FFFFh) and,
// when a font is picked, `fontName` to its name. The pointer is hidden on return, except after
// the list, which leaves it shown.
void askAddMode(shell::Shell& shell, library::Library& library, FontName& fontName,
                FontNameZones& zones);

// The Select Font Name list: targetFont = the font picked (and `fontName` its name) or FFFFh.
void selectFontName(shell::Shell& shell, library::Library& library, FontName& fontName,
                    FontNameZones& zones);

}  // namespace dialogs
