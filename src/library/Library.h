// The current font library: which file it is, the scratch file, and the in-memory state that
// browsing and rewriting share. One library at a time; every operation needs only the operating
// system's services and this state, never a screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dos/Dos.h"
#include "library/Format.h"
#include "library/Status.h"
#include "library/Tables.h"

namespace library {

// A complete DOS path has at most 79 characters and its NUL.
inline constexpr size_t kPathSize = 80;
using PathBuffer = std::array<char, kPathSize>;

inline std::string_view pathText(const PathBuffer& path) {
    size_t n = 0;
    while (n < path.size() && path[n] != '\0')
        ++n;
    return {path.data(), n};
}
// Copies `text` with a NUL; a text too long for the buffer is cut to fit.
void setPath(PathBuffer& path, std::string_view text);

enum LibraryChoice : uint8_t { kStandard = 1, kMonospaced = 2, kAlternate = 3 };

// What an add stores: a further size or style of a font the library holds, or a new font; the
// question may also be cancelled.
enum AddMode : uint8_t { kNewSize = 0, kNewFont = 1, kAddCancelled = 0xFF };

inline constexpr uint16_t kNoFont = 0xFFFF;

struct LibraryState {
    uint8_t libraryChoice = kStandard;
    PathBuffer alternateName{};
    char hostDrive = 'C';
    PathBuffer libraryPath{};
    std::array<char, 10> scratchName = {'x', ':', 'T', 'M', 'P', '.', 'Z', 'U', 'V', '\0'};
    dos::Error lastOpenError = dos::kOk;

    LibraryHeader header;  // the header as last read
    // The library file as the load for a rewrite found it: the rewrite replaces it only if it is
    // still that file, unchanged.
    dos::FileStamp loaded{};
    DirectoryCopy directory;
    RecordTable recordTable;
    uint16_t blockCount = 0;

    AddMode addMode = kNewFont;
    uint16_t targetFont = kNoFont;

    // The library file as it stood when this command last found it sound: checked once, it is
    // not walked again while it stays so (View File, then the load of Remove A Font).
    std::optional<dos::FileStamp> soundStamp;
};

// What the library works with. The lifetime of `dos` exceeds the library's.
class Library {
  public:
    explicit Library(dos::Dos& dos) : dos_(dos) {}
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    dos::Dos& dos() { return dos_; }
    LibraryState state{};

  private:
    dos::Dos& dos_;
};

inline std::string_view scratchFileName(const LibraryState& state) {
    return {state.scratchName.data(), 9};
}

// Builds libraryPath and the scratch file's name from the host's drive (as the host names it)
// and the library choice, then makes sure the library exists (a missing one is created empty;
// failures are ignored).
void locateLibrary(Library& library, char hostDrive);

enum class Report : uint8_t { Silent, Recording };
// Opens `path` with `access`; a file that does not exist is created empty. The recording
// variant also sets lastOpenError (0 on success).
dos::Result<dos::Handle> openOrCreate(Library& library, std::string_view path, dos::Access access,
                                      Report report);

// Why the library could not be opened for writing: NotFound when it cannot be read either,
// otherwise Failed with `why`, the error of the open for writing.
Result<> openFailure(Library& library, dos::Error why);

}  // namespace library
