/*
 * Puts a located library on top of a started shell rig, then lets tests look at the outcome from
 * two sides: the calls recorded at the host and the files left in the temporary folder.
 */
#include "library/LibraryRig.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace support {

LibraryRig::LibraryRig(std::string_view keys, dos::MemoryConfig memory) : rig(keys, memory, 'C') {
    rig.drive.makeFolder("QUENDAL");
    rig.startUp();
    // The library's folder has to exist by now. The log is cleared afterwards so that a test sees
    // only its own calls.
    library::locateLibrary(library, rig.host.hostDriveLetter());
    rig.host.clear();
}

dos::Handle LibraryRig::open() {
    dos::Result<dos::Handle> opened =
        rig.dos.open(library::pathText(library.state.libraryPath), dos::Access::Read);
    // A failed expectation does not stop the test, so the handle is returned even then.
    EXPECT_TRUE(opened.ok()) << "the library cannot be opened";
    return opened.value;
}

std::vector<std::string> LibraryRig::messages() const {
    return rig.host.messageBoxTexts();
}

bool LibraryRig::shown(std::string_view text) const {
    for (const host::HostCall& call : rig.host.calls())
        if ((call.fn == 0x0A || call.fn == 0x47) && call.text.find(text) != std::string::npos)
            return true;
    return false;
}

std::vector<std::string> LibraryRig::strayFiles() const {
    std::vector<std::string> stray;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(rig.drive.path())) {
        if (entry.is_directory()) continue;
        // The generic form has forward slashes on every platform, as kLibraryFile does.
        std::string relative = entry.path().lexically_relative(rig.drive.path()).generic_string();
        if (relative != kLibraryFile) stray.push_back(relative);
    }
    return stray;
}

}  // namespace support
