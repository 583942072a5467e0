// Loading a library whole for a rewrite, and writing it anew: the header copy, the DirectoryCopy
// with a spare entry, the RecordTable with a spare row, and every block's data in the scratch file.
#pragma once

#include <cstdint>
#include <functional>

#include "dos/Dos.h"
#include "library/Library.h"

namespace library {

// What a load for a rewrite asks of its caller at its steps; any of them may be left empty.
struct RewriteHooks {
    // With fonts in the library, once it is loaded: the new-size-or-new-font question, which
    // sets addMode and targetFont.
    std::function<void()> askAddMode = {};
    // Around the copy of every block's data into the scratch file, the long part of the load.
    std::function<void()> copyBegins = {};
    std::function<void()> copyEnds = {};
};

// Loads the current library for a rewrite. A damaged library is never loaded. On any status but
// Done nothing is held and the scratch file of the load is gone (NotFound or Failed when the
// library or the scratch file could not be opened or created, with lastOpenError set; NotRead
// when a read of the library failed); on Done the scratch file holds every block's data and the
// caller ends with writeLibraryFile or releaseRewriteState.
Result<> loadForRewrite(Library& library, const RewriteHooks& hooks = {});

// Counts blockCount, obtains the RecordTable and fills it and the scratch file (which must be
// empty); `handle` is the library, positioned right after its directory. On failure the
// state holds no RecordTable; the caller deletes the scratch file.
Result<> buildRecordTable(Library& library, dos::Handle handle, const RewriteHooks& hooks = {});

// Copies `count` bytes from the current position of `from` to that of `to`, through the largest
// block of memory free, obtained for the copy and released after it. NoMemory when no buffer
// could be had (nothing was read or written), NotRead when a read failed or met the end of
// `from`, Failed when a write failed or fell short.
Result<> copyBlock(dos::Dos& dos, uint32_t count, dos::Handle from, dos::Handle to);

// Moves every block that the first `fonts` entries of the DirectoryCopy and the rows of the
// RecordTable name: each non-zero block offset X becomes moved(X), and each non-zero dataOffset
// D becomes moved(D - 11) + 11.
void moveBlocks(LibraryState& state, uint16_t fonts,
                const std::function<uint32_t(uint32_t)>& moved);

// Writes the library anew from memory and the scratch file: the header, fontCount entries of the
// DirectoryCopy and, for every row of the RecordTable in order, its 11 bytes and its data, or for
// a row whose dataOffset is 0 nothing (its data in the scratch file is passed over). The new file
// is made beside the library, committed and put in the library's place with one rename (the old
// file's permissions kept, a symbolic link followed). On failure (Failed, or NoMemory when no
// copy buffer could be had) the library is as it was and the new file is gone. Deletes the
// scratch file either way.
// `writeBegins`, if given, is called once the new file is made, as its filling begins.
Result<> writeLibraryFile(Library& library, const std::function<void()>& writeBegins = {});

// What a rewrite's new file is filled with; the file is open for writing and empty.
using FillLibrary = std::function<Result<>(dos::Handle)>;
// The one safe replace of the library: a new file in the library's folder, filled by `fill`,
// committed, closed and renamed over the library. On failure the new file is deleted and the
// library is untouched: Failed with the error of the service that failed, or with the cause
// Changed (the library is no longer the file loaded) or Locked (another program held its lock
// throughout). Done with the cause Unflushed: the library was replaced, but its folder could not
// be flushed after the rename.
Result<> replaceLibrary(Library& library, const FillLibrary& fill);

// Releases the DirectoryCopy and the RecordTable, if held.
void releaseRewriteState(Library& library);

}  // namespace library
