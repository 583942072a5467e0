// Remove A Font and Remove All Fonts, menu items 3 and 4: the confirmation window with " No"
// and " Yes", and the commands around it.
#pragma once

#include <functional>

#include "library/Library.h"
#include "library/Removal.h"
#include "shell/Shell.h"

namespace dialogs {

// Remove A Font: runs `viewFile`, asks for confirmation and takes the chosen block (and its font,
// when it was the font's last) out of the library through the safe rewrite.
void removeFont(shell::Shell& shell, library::Library& library,
                const std::function<library::ChosenBlock()>& viewFile);
// Remove All Fonts: after confirmation the library becomes its header alone, with fontCount 0.
void removeAllFonts(shell::Shell& shell, library::Library& library);

}  // namespace dialogs
