// Remove A Font and Remove All Fonts without a screen: the block View File chose, its removal
// from the loaded rewrite state, and the two rewrites.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "library/Library.h"
#include "library/Rewrite.h"

namespace library {

// What View File leaves for Remove A Font: the chosen block's data position (0: nothing
// chosen), its length and the font it belongs to, and the library file as the list read it.
struct ChosenBlock {
    uint32_t dataOffset = 0;
    uint32_t length = 0;
    uint16_t font = 0;
    std::optional<dos::FileStamp> listed = std::nullopt;
};

// Takes the block whose data lies at `dataOffset` out of font `font` (from 1) in the loaded
// rewrite state: its offset becomes 0, its RecordTable row is marked taken out (dataOffset 0, so
// the rewrite passes over its data), blockCount drops by one, and every offset and dataOffset
// beyond the block moves nearer by 11 + `length`. When it was the font's last block the entry
// goes too (later entries move up, every offset moves nearer by 470, the vacated last entry is
// zeroed), unless `keepEntry` is set, as for a block about to be replaced. Failed, with nothing
// changed, when the font holds no such block or the RecordTable has no row of that length for it.
Result<> removeBlock(Library& library, uint16_t font, uint32_t dataOffset, uint32_t length,
                     bool keepEntry = false);

// Remove A Font's rewrite: loads the library (with `hooks`), takes `chosen` out and writes the
// library anew through the safe replace. Nothing stays held afterwards; on any status but Done
// the library is as it was (Failed also when it no longer holds the block, or, with the cause
// Changed, when it is no longer the file `chosen` was listed from).
Result<> removeChosen(Library& library, const ChosenBlock& chosen, const RewriteHooks& hooks = {});
// The same for several blocks of one font at once, in one rewrite: all of them go, or none.
Result<> removeChosen(Library& library, std::span<const ChosenBlock> chosen,
                      const RewriteHooks& hooks = {});

// Whether a file whose first bytes are `header` (ten zero bytes for a file under 10 bytes) may be
// cut back to its header.
using HeaderTest = std::function<bool(const LibraryHeader& header)>;
// Remove All Fonts' rewrite: the library becomes its header alone, with fontCount 0 and the other
// nine bytes as they were. Reads only the header, so a damaged library can be emptied too. A
// file whose header `accept` (when given) refuses, as read for the cut, is left as it is, and the
// status is Failed.
Result<> cutToHeader(Library& library, const HeaderTest& accept = {});

}  // namespace library
