// Which file is the current library, the scratch file's name, open-or-create, and the memory
// blocks that the library's operations hold.
#include <algorithm>
#include <string>

#include "library/Library.h"

namespace library {

void setPath(PathBuffer& path, std::string_view text) {
    size_t n = std::min(text.size(), kPathSize - 1);
    std::copy_n(text.begin(), n, path.begin());
    // Nothing of a longer former path may remain behind the NUL.
    std::fill(path.begin() + static_cast<std::ptrdiff_t>(n), path.end(), '\0');
}

void locateLibrary(Library& library) {
    LibraryState& s = library.state;
    s.hostDrive = library.shell.host.hostDriveLetter();
    s.scratchName[0] = s.hostDrive;
    if (s.libraryChoice == kStandard || s.libraryChoice == kMonospaced) {
        std::string path{s.hostDrive};
        path += ":\\QUENDAL\\";
        path += s.libraryChoice == kStandard ? "FONTS.FNT" : "MONO.FNT";
        setPath(s.libraryPath, path);
    } else {
        setPath(s.libraryPath, pathText(s.alternateName));
    }
    // A missing library becomes an empty file; a library that cannot be had is not an error here.
    dos::Result<dos::Handle> file =
        openOrCreate(library, pathText(s.libraryPath), dos::Access::ReadWrite, Report::Silent);
    if (file.ok()) library.dos().close(file.value);
}

dos::Result<dos::Handle> openOrCreate(Library& library, std::string_view path, dos::Access access,
                                      Report report) {
    dos::Result<dos::Handle> file = library.dos().open(path, access);
    if (file.error == dos::kFileNotFound) file = library.dos().create(path, 0);
    if (report == Report::Recording) library.state.lastOpenError = file.error;
    return file;
}

uint16_t obtainBlock(Library& library, uint32_t bytes, bool zeroFill) {
    uint32_t paragraphs = bytes / 16 + 1;
    // A request beyond what one block can hold is refused rather than cut short.
    if (paragraphs > 0xFFFF) return 0;
    dos::Result<uint16_t> block = library.dos().allocate(static_cast<uint16_t>(paragraphs));
    if (!block.ok()) return 0;
    if (zeroFill) {
        std::span<uint8_t> bytesHeld = library.dos().memory(block.value);
        std::fill(bytesHeld.begin(), bytesHeld.end(), uint8_t{0});
    }
    return block.value;
}

void releaseBlock(Library& library, uint16_t& segment) {
    if (segment == 0) return;
    library.dos().free(segment);
    segment = 0;
}

}  // namespace library
