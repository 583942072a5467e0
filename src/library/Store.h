// Add A Font's writer: one new block, under a new font or a further size or style of a font the
// library holds, and the library written anew.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "dos/Dos.h"
#include "library/Format.h"
#include "library/Library.h"

namespace library {

// What the form's answers come to once they have passed their test.
struct NewBlock {
    std::array<uint8_t, kNameFieldSize> name{};  // NUL-terminated
    uint8_t sizeIndex = 0;                       // 0..13
    uint8_t styleIndex = 0;                      // 0..7
    uint8_t printFlag = 0;                       // 7 Yes, 8 No, 0 no answer
};

enum class StoreStatus : uint8_t {
    Stored,   // the library on disk holds the new block; the rewrite state is released
    Refused,  // the answers failed their test: nothing changed on disk or in memory
    Failed,   // a file or memory failure, shown with its message: the library is as it was,
              // but the loaded state is spent and the command must end
};

// Runs `checkAnswers` (which sets statusCode and shows its message; 0 = passed), then stores the
// source file's bytes, whole, as the block of `block` in the loaded library (addMode and
// targetFont say which font) and writes the library anew. A block already held for that size and
// style of the font is replaced. `source` is open for reading; its position is not kept.
StoreStatus storeFont(Library& library, const NewBlock& block, dos::Handle source,
                      const std::function<uint8_t()>& checkAnswers);

// Writes the loaded library anew through the safe replace, then releases the rewrite state.
bool writeLibrary(Library& library);

}  // namespace library
