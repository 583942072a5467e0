// Remove A Font and Remove All Fonts.
#pragma once

#include <cstdint>
#include <functional>

#include "library/Library.h"

namespace library {

// What View File leaves for Remove A Font: the chosen block's data position (0: nothing
// chosen), its length and the font it belongs to.
struct ChosenBlock {
    uint32_t dataOffset = 0;
    uint32_t length = 0;
    uint16_t font = 0;
};

void removeFont(Library& library, const std::function<ChosenBlock()>& viewFile);
void removeAllFonts(Library& library);

}  // namespace library
