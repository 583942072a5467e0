// Add A Font's writer: one new block, under a new font or a further size or style of a font the
// library holds, and the library written anew.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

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

// Where a new block goes in the loaded state and what it takes the place of, worked out before
// anything changes.
struct Placement {
    bool newFont = false;
    uint16_t font = 0;        // from 1; for a new font, the entry it is to take
    uint32_t position = 0;    // of the new block's header in the library as written
    uint32_t held = 0;        // the position of the block the font holds for that size and style
    uint32_t heldLength = 0;  // and its length
};

// Where `block`, of `length` data bytes, goes in `font` (from 1), or in a new font for kNoFont,
// when the first `rows` rows of the RecordTable are in use (rows taken out among them) and the
// new one follows them. Failed when the font is none or the DirectoryCopy or the RecordTable
// has no room for it; Failed with the cause TooLarge when a position would pass 32 bits.
Result<Placement> placementOf(const LibraryState& state, const NewBlock& block, uint16_t font,
                              uint32_t length, uint16_t rows);

// Puts the block where `placement` says, as row `row` of the RecordTable: the block it replaces
// taken out, a new font's entry added (every block moves up by 470), the name and the offset
// stored. Failed, with nothing changed, when the block it replaces cannot be taken out.
Result<> placeBlock(Library& library, const Placement& placement, const NewBlock& block,
                    uint32_t length, uint16_t row);

// Stores the source file's bytes, whole, as the block of `block` in the loaded library (addMode
// and targetFont say which font) and writes the library anew. A block already held for that size
// and style of the font is replaced. `source` is open for reading; its position is not kept. The
// answers have passed their test before. Done: the library on disk holds the new block. Any
// other status: the library is as it was (NotRead when a read of the source failed; Failed with
// the cause TooLarge when the library would pass 4 GiB). Either way the rewrite state is
// released and the scratch file is gone. `writeBegins`, if given, is called as the library's
// new file begins to be written, the long part of the store.
Result<> storeFont(Library& library, const NewBlock& block, dos::Handle source,
                   const std::function<void()>& writeBegins = {});

// Writes the loaded library anew through the safe replace, then releases the rewrite state.
Result<> writeLibrary(Library& library, const std::function<void()>& writeBegins = {});

}  // namespace library
