// Browsing a library: its header and directory in memory, the damaged check, the sizes a font
// holds, and where the block of a font, size and style lies.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "dos/Dos.h"
#include "library/Format.h"
#include "library/Library.h"

namespace library {

// Reads the header (a short read leaves ten zero bytes) and, when the library holds fonts and is
// well-formed, a browsing DirectoryCopy of exactly fontCount entries. `handle` is open and at the
// library's start. Done with the copy held; NoFonts, Damaged, NotRead (a read that failed, not
// the file's end) or NoMemory with nothing held.
Result<> readDirectory(Library& library, dos::Handle handle);

// The most fonts a library may hold and still be read: the list has room for eight.
inline constexpr uint8_t kMaxReadableFonts = 8;

// The rule of a well-formed library that a damaged one breaks first.
enum class Damage : uint8_t {
    None,
    TooManyFonts,       // fontCount above kMaxReadableFonts
    DirectoryCutShort,  // the directory runs past the file's end
    NameWithoutNul,     // a name field without its NUL
    FontWithoutBlock,   // a font entry whose block offsets are all 0
    HeaderCutShort,     // a block header cut short by the file's end
    NotABlock,          // where a block must begin, a dataOffset that is not its position + 11
    LengthPastEnd,      // a block whose length runs past the file's end
    Unnamed,            // a block that no offset names
    NamesNoBlock,       // an offset naming a place where no block begins
    NamedTwice,         // a second offset naming a block that one already names
};

// Which rule broke, and the file position where it was seen: the fontCount field, the file's
// end, the name field, the font entry, the block, or the offset's field in the directory.
struct DamageReport {
    Damage rule = Damage::None;
    uint32_t at = 0;
};

// Checks the open library against the rules of a well-formed library: at most eight fonts, the
// directory within the file, a NUL in every name field, blocks that follow one another exactly
// from the directory's end to the file's end (each dataOffset its own position + 11), every
// non-zero offset naming its own block, every block named, every font holding a block. A file
// shorter than 10 bytes is sound. Done for a sound library (the report's rule None), Damaged
// with the first rule broken as the report, or NotRead when a read of its headers failed. Reads
// only headers (the file's header, the directory and one 11-byte read per block) and holds no
// memory block; the handle's position is not kept. `each`, when given, is handed every block's
// header that the walk finds in its place, in the file's order, so that a caller that needs
// them reads them once.
using EachBlock = std::function<void(const BlockHeader& block)>;
Result<DamageReport> checkLibrary(dos::Dos& dos, dos::Handle handle, const EachBlock& each = {});
// checkLibrary of the current library's open `handle`, unless this command already found this
// very file sound and nothing has changed it since.
Result<> checkCurrentLibrary(Library& library, dos::Handle handle);
// Whether checkLibrary finds anything but a sound library.
bool isDamaged(dos::Dos& dos, dos::Handle handle);

// Whether the first 10 bytes of the file at `path` are a library header with one of the two
// signatures. The file is only opened, never created: a file that is not there, or shorter
// than a header, does not; NotRead when the read failed.
Result<bool> beginsAsLibrary(dos::Dos& dos, std::string_view path);

struct SizeList {
    std::array<uint8_t, kSizeCount> sizeIndexes{};  // present sizes, increasing
    uint8_t sizeCount = 0;
    uint8_t fontZoneRows = 0;          // fontCount
    uint8_t sizeZoneRows = 0;          // (sizeCount + 1) / 2
    uint8_t sizeZoneLastRowItems = 0;  // 1 when sizeCount is odd, else 2
};
SizeList listSizes(const Library& library, uint16_t font);

// The SizeIndex of the k-th (from 1) present size of `entry`; kSizeCount when there is none.
uint8_t findSizeSlot(const FontEntry& entry, uint8_t k);

struct BlockLocation {
    uint32_t dataOffset = 0;  // 0: nothing
    uint32_t length = 0;
    uint8_t printFlag = kPrintUnanswered;
};
// The block of `font`'s `size`-th present size whose StyleIndex is the first held one from
// `styleBits` (the marked rows' bits, Normal 1, Bold 2, Italic 4, Underline 8) shifted right once,
// trying the indexes upwards and on from 0 after 7. Reads the block's 11-byte header from
// `handle`; nothing (dataOffset 0) when there is no such size; NotRead when the header cannot
// be read.
Result<BlockLocation> findBlock(Library& library, dos::Handle handle, uint16_t font, uint8_t size,
                                uint8_t styleBits);

// Releases the browsing DirectoryCopy, if one is held.
void releaseDirectory(Library& library);

}  // namespace library
