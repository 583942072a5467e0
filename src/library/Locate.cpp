// Which file is the current library, the scratch file's name, and open-or-create.
#include <algorithm>
#include <string>

#include "dos/OpenFile.h"
#include "library/Library.h"

namespace library {

void setPath(PathBuffer& path, std::string_view text) {
    size_t n = std::min(text.size(), kPathSize - 1);
    std::copy_n(text.begin(), n, path.begin());
    // Nothing of a longer former path may remain behind the NUL.
    std::fill(path.begin() + static_cast<std::ptrdiff_t>(n), path.end(), '\0');
}

void locateLibrary(Library& library, char hostDrive) {
    LibraryState& s = library.state;
    s.hostDrive = hostDrive;
    s.scratchName[0] = s.hostDrive;
    if (s.libraryChoice == kStandard || s.libraryChoice == kMonospaced) {
        std::string path{s.hostDrive};
        path += ":\\QUENDAL\\";
        path += s.libraryChoice == kStandard ? "FONTS.FNT" : "MONO.FNT";
        setPath(s.libraryPath, path);
    } else {
        setPath(s.libraryPath, pathText(s.alternateName));
    }
    // A missing library becomes an empty file, closed at once; a library that cannot be had is
    // not an error here.
    dos::OpenFile::take(library.dos(), openOrCreate(library, pathText(s.libraryPath),
                                                    dos::Access::ReadWrite, Report::Silent));
}

dos::Result<dos::Handle> openOrCreate(Library& library, std::string_view path, dos::Access access,
                                      Report report) {
    dos::Result<dos::Handle> file = library.dos().open(path, access);
    if (file.error == dos::kFileNotFound) file = library.dos().create(path, 0);
    if (report == Report::Recording) library.state.lastOpenError = file.error;
    return file;
}

Result<> openFailure(Library& library, dos::Error why) {
    const dos::Result<dos::OpenFile> readable =
        dos::OpenFile::open(library.dos(), pathText(library.state.libraryPath), dos::Access::Read);
    if (!readable.ok()) return failure(Status::NotFound, readable.error);
    return failure(Status::Failed, why);
}

}  // namespace library
