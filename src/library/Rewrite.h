// Loading a library whole for a rewrite, and writing it anew: the header copy, the DirectoryCopy
// with a spare entry, the RecordTable with a spare row, and every block's data in the scratch file.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "dos/Dos.h"
#include "library/Library.h"
#include "shell/Messages.h"

namespace library {

enum class LoadStatus : uint8_t {
    Loaded,      // state loaded (for fontCount 0 only the header)
    OpenFailed,  // library or scratch file could not be opened or created: lastOpenError is set
    Damaged,     // the library breaks its rules: nothing held, nothing written
    NoMemory,    // a DirectoryCopy, RecordTable or copy buffer could not be had: nothing held
    Failed,      // another file error while loading: nothing held
};

// Loads the current library for a rewrite; with `question` set and fonts in the library, runs
// `askAddMode` (which sets addMode, targetFont and the font name). A damaged library is never
// loaded. Shows no message: the caller reports a status other than Loaded. On any status but
// Loaded nothing is held and the scratch file of the load is gone; on Loaded the scratch file
// holds every block's data and the caller ends with writeLibraryFile or releaseRewriteState.
LoadStatus loadForRewrite(Library& library, bool question, const std::function<void()>& askAddMode);

// The message for a load that did not happen. A library that could not be opened for writing
// (OpenFailed) is "not written" when it can at least be read, "not found" when it cannot.
shell::Message loadFailureMessage(Library& library, LoadStatus status);

// Counts blockCount, obtains the RecordTable and fills it and the scratch file (which must be
// empty); `handle` is the library, positioned right after its directory. On failure the
// RecordTable is released; the caller deletes the scratch file.
LoadStatus buildRecordTable(Library& library, dos::Handle handle);

enum class CopyStatus : uint8_t {
    Copied,
    NoMemory,  // no copy buffer could be had: nothing was read or written
    Failed,    // a read or write failed or fell short
};
// Copies `count` bytes from the current position of `from` to that of `to`, through the largest
// block of memory free, obtained for the copy and released after it.
CopyStatus copyBlock(Library& library, uint32_t count, dos::Handle from, dos::Handle to);

// Row `row` (from 1) of the RecordTable that is held, as its 11 bytes; `row` must lie within
// recordRows.
std::span<uint8_t, kBlockHeaderSize> recordRow(Library& library, uint16_t row);
// The rows the held RecordTable has room for (0 when none is held). Rows after the last block
// are zero, so a rewrite that walks them all writes nothing for them.
uint16_t recordRows(Library& library);

// Writes the library anew from memory and the scratch file: the header, fontCount entries of the
// DirectoryCopy and, for every row of the RecordTable in order, its 11 bytes and its data, or for
// a row whose dataOffset is 0 nothing (its data in the scratch file is passed over). The new file
// is made beside the library, committed and put in the library's place with one rename (the old
// file's permissions kept, a symbolic link followed). On failure the library is as it was, the new
// file is gone and "*** Error: Font File Not Written ***" has been shown ("*** Error:
// Insufficient Memory ***" when no copy buffer could be had). Deletes the scratch file either way.
bool writeLibraryFile(Library& library);

// What a rewrite's new file is filled with; the file is open for writing and empty.
enum class FillStatus : uint8_t { Written, NoMemory, Failed };
using FillLibrary = std::function<FillStatus(dos::Handle)>;
// The one safe replace of the library: a new file in the library's folder, filled by `fill`,
// committed, closed and renamed over the library. On failure the new file is deleted, the library
// is untouched and the message is shown as for writeLibraryFile.
bool replaceLibrary(Library& library, const FillLibrary& fill);

// Releases the DirectoryCopy and the RecordTable, if held.
void releaseRewriteState(Library& library);

}  // namespace library
