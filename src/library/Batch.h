// Many blocks stored in one rewrite. Each block is placed as Add A Font's writer places one, in
// the state as the blocks before it left it, so the library written at the end is the one the
// same adds one after another would leave. Only the library's headers are read before the
// write, and no block's data is copied until every block has been placed: the data of the
// library's own blocks comes from the library itself as it is written anew, each new block's
// from its source.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "dos/Dos.h"
#include "dos/OpenFile.h"
#include "library/Library.h"
#include "library/Store.h"

namespace library {

class BatchStore {
  public:
    explicit BatchStore(Library& library) : library_(library) {}
    // Closes the library and releases the state, whatever was written.
    ~BatchStore();
    BatchStore(const BatchStore&) = delete;
    BatchStore& operator=(const BatchStore&) = delete;

    // Opens the current library as a load for a rewrite opens it and takes its stamp; refuses a
    // damaged one; reads its header, its directory, with room for every font it may come to
    // hold, and every block's header into the RecordTable, with room for every block to come.
    // The statuses of loadForRewrite; on Done the state holds the library as it is, and its
    // header and directory answer the adds' tests.
    Result<> begin();

    // Places a block of `length` data bytes, to be copied from the caller's source `source`, in
    // font `font` (from 1) or in a new font for kNoFont. A block that the font holds for that
    // size and style is replaced; when it was one of this batch, its source is given back, as
    // no longer needed. Failed, with nothing changed, when the block cannot be placed (with the
    // cause TooLarge when a position would pass 32 bits).
    Result<std::optional<uint32_t>> add(const NewBlock& block, uint16_t font, uint32_t length,
                                        uint32_t source);
    // The blocks of this batch the library holds now.
    size_t added() const { return sources_.size(); }

    // Copies `length` bytes of the caller's source `source`, from its start, to `out`.
    using CopySource = std::function<Result<>(uint32_t source, uint32_t length, dos::Handle out)>;
    // Writes the library anew through the one safe replace: the header, the directory, the
    // library's own blocks that stay, then the batch's, each block's data from where it is. On
    // any status but Done the library is as it was (as for replaceLibrary). Releases everything
    // either way.
    Result<> write(const CopySource& copy);

  private:
    Result<> fill(dos::Handle out, const CopySource& copy);
    void end();

    Library& library_;
    dos::OpenFile file_;             // the library, open from begin to the end of the write
    uint8_t loadedFonts_ = 0;        // the font count as read
    uint16_t loadedRows_ = 0;        // the blocks as read; the batch's rows follow them
    std::vector<uint32_t> sources_;  // each batch row's source, in row order
};

}  // namespace library
