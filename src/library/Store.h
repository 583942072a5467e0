// Add A Font's writer: one new block, under a new font or a further size or style of a font the
// library holds, and the library written anew.
#pragma once

#include <array>
#include <cstdint>

#include "dos/Dos.h"
#include "library/Format.h"
#include "library/Library.h"

namespace library {

// What the form's answers come to once they have passed their test.
struct NewBlock {
    std::array<uint8_t, kNameFieldSize> name{};  // NUL-terminated
    uint8_t sizeIndex = 0;                       // 0..13
    uint8_t styleIndex = 0;                      // 0..7
    uint8_t printFlag = kPrintUnanswered;
};

// Stores the source file's bytes, whole, as the block of `block` in the loaded library (addMode
// and targetFont say which font) and writes the library anew. A block already held for that size
// and style of the font is replaced. `source` is open for reading; its position is not kept. The
// answers have passed their test before. Done: the library on disk holds the new block. Any
// other status: the library is as it was. Either way the rewrite state is released and the
// scratch file is gone.
Status storeFont(Library& library, const NewBlock& block, dos::Handle source);

// Writes the loaded library anew through the safe replace, then releases the rewrite state.
Status writeLibrary(Library& library);

}  // namespace library
