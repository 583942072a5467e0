// Loading a library whole for a rewrite, and writing it anew: the header copy, the DirectoryCopy
// with a spare entry, the RecordTable with a spare row, and every block's data in the scratch file.
#pragma once

#include <cstdint>
#include <functional>

#include "dos/Dos.h"
#include "library/Library.h"

namespace library {

enum class LoadStatus : uint8_t {
    Loaded,      // state loaded (for fontCount 0 only the header)
    OpenFailed,  // library or scratch file could not be opened or created: lastOpenError is set
    Damaged,     // the library breaks its rules: nothing held, nothing written
    NoMemory,    // a DirectoryCopy, RecordTable or copy buffer could not be had: nothing held
    Failed,      // another file error while loading: nothing held
};

// Loads the current library for a rewrite; with `question` set and fonts in the library, runs
// `askAddMode` (which sets addMode, targetFont and the font name).
LoadStatus loadForRewrite(Library& library, bool question, const std::function<void()>& askAddMode);

// Counts blockCount, obtains the RecordTable and fills it and the scratch file; `handle` is the
// library, positioned right after its directory.
LoadStatus buildRecordTable(Library& library, dos::Handle handle);

// Copies `count` bytes from the current position of `from` to that of `to`; false when a read or
// write fell short or failed, or no buffer could be had.
bool copyBlock(Library& library, uint32_t count, dos::Handle from, dos::Handle to);

// Row `row` (from 1) of the RecordTable that is held, as its 11 bytes.
std::span<uint8_t, kBlockHeaderSize> recordRow(Library& library, uint16_t row);

// Writes the library anew from memory and the scratch file (rows whose dataOffset is 0 are left
// out and their data passed over) into a new file beside the library, commits it and puts it in
// the library's place. On failure the library is as it was, the new file is gone and
// "*** Error: Font File Not Written ***" has been shown. Deletes the scratch file either way.
bool writeLibraryFile(Library& library);

// Releases the DirectoryCopy and the RecordTable, if held.
void releaseRewriteState(Library& library);

}  // namespace library
