// Browsing a library: its header and directory in memory, the sizes a font holds, and where the
// block of a font, size and style lies.
#pragma once

#include <array>
#include <cstdint>

#include "dos/Dos.h"
#include "library/Format.h"
#include "library/Library.h"

namespace library {

enum class DirectoryStatus : uint8_t {
    Loaded,    // header and DirectoryCopy in memory
    NoFonts,   // fontCount 0: the NO-fonts box has been shown; nothing held
    Damaged,   // the file breaks the library's rules; nothing held
    NoMemory,  // no memory for the DirectoryCopy; nothing held
};

// Reads the header (a short read leaves ten zero bytes) and, when the library holds fonts and is
// well-formed, a browsing DirectoryCopy of exactly fontCount entries. `handle` is open and at the
// library's start.
DirectoryStatus readDirectory(Library& library, dos::Handle handle);

// The most fonts a library may hold and still be read: the list has room for eight.
inline constexpr uint8_t kMaxReadableFonts = 8;

enum class Soundness : uint8_t {
    Sound,
    Damaged,     // the file breaks the library's rules
    ReadFailed,  // the file could not be read to the end of its headers
};
// Checks the open library against the rules of a well-formed library: at most eight fonts, the
// directory within the file, a NUL in every name field, blocks that follow one another exactly
// from the directory's end to the file's end (each dataOffset its own position + 11), every
// non-zero offset naming its own block, every block named, every font holding a block. A file
// shorter than 10 bytes is sound. Reads only headers (the file's header, the directory and one
// 11-byte read per block) and holds no memory block; the handle's position is not kept.
Soundness checkLibrary(Library& library, dos::Handle handle);
// Whether checkLibrary finds anything but a sound library.
bool isDamaged(Library& library, dos::Handle handle);

// The entry of font `font` (from 1) in the DirectoryCopy that is held; `font` must lie within the
// entries it has room for (a rewrite's copy has a spare one after the last font).
FontEntry fontEntry(Library& library, uint16_t font);

struct SizeList {
    std::array<uint8_t, kSizeCount> sizeIndexes{};  // present sizes, increasing
    uint8_t sizeCount = 0;
    uint8_t fontZoneRows = 0;          // fontCount
    uint8_t sizeZoneRows = 0;          // (sizeCount + 1) / 2
    uint8_t sizeZoneLastRowItems = 0;  // 1 when sizeCount is odd, else 2
};
SizeList listSizes(Library& library, uint16_t font);

// The SizeIndex of the k-th (from 1) present size of `entry`; kSizeCount when there is none.
uint8_t findSizeSlot(const FontEntry& entry, uint8_t k);

struct BlockLocation {
    uint32_t dataOffset = 0;  // 0: nothing
    uint32_t length = 0;
};
// The block of `font`'s `size`-th present size whose StyleIndex is the first held one from
// `styleBits` (the marked rows' bits, Normal 1, Bold 2, Italic 4, Underline 8) shifted right once,
// trying the indexes upwards and on from 0 after 7. Reads the block's 11-byte header from
// `handle`; nothing (dataOffset 0) when there is no such size or the header cannot be read.
BlockLocation findBlock(Library& library, dos::Handle handle, uint16_t font, uint8_t size,
                        uint8_t styleBits);

// Releases the browsing DirectoryCopy, if one is held.
void releaseDirectory(Library& library);

}  // namespace library
