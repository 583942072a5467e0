// The current font library: which file it is, the scratch file, and the in-memory state that
// browsing and rewriting share. One library at a time.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "dos/Dos.h"
#include "library/Format.h"
#include "shell/Shell.h"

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

inline constexpr uint16_t kNoFont = 0xFFFF;

struct LibraryState {
    uint8_t libraryChoice = kStandard;
    PathBuffer alternateName{};
    char hostDrive = 'C';
    PathBuffer libraryPath{};
    std::array<char, 10> scratchName = {'x', ':', 'T', 'M', 'P', '.', 'Z', 'U', 'V', '\0'};
    uint16_t lastOpenError = 0;

    LibraryHeader header;      // the header as last read
    uint16_t directory = 0;    // segment of the DirectoryCopy; 0 = none held
    uint16_t recordTable = 0;  // segment of the RecordTable; 0 = none held
    uint16_t blockCount = 0;

    uint8_t addMode = 1;  // 1 new font, 0 new size or style, FFh cancelled
    uint16_t targetFont = kNoFont;
};

// What the library works with. The lifetime of `shell` exceeds the library's.
struct Library {
    shell::Shell& shell;
    LibraryState state{};
    dos::Dos& dos() { return shell.dos; }
};

inline std::string_view scratchFileName(const LibraryState& state) {
    return {state.scratchName.data(), 9};
}

// Builds libraryPath and the scratch file's name from the host's drive and the library choice,
// then makes sure the library exists (a missing one is created empty; failures are ignored).
void locateLibrary(Library& library);

enum class Report : uint8_t { Silent, Recording };
// Opens `path` with `access`; a file that does not exist is created empty. The recording
// variant also sets lastOpenError (0 on success).
dos::Result<dos::Handle> openOrCreate(Library& library, std::string_view path, dos::Access access,
                                      Report report);

// Obtains a block of memory for `bytes` bytes (bytes / 16 + 1 paragraphs), zero-filled when
// asked; 0 when none could be had. releaseBlock frees a held block and sets the variable to 0.
uint16_t obtainBlock(Library& library, uint32_t bytes, bool zeroFill);
void releaseBlock(Library& library, uint16_t& segment);

}  // namespace library
