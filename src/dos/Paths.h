// Path resolution: where a DOS path leads on the host. A path is folded by name ("." and ".."
// never climb above the drive's root) and then walked entry by entry through the folders'
// listings, so no path names anything outside its drive. Every service starts from a Location.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/Dos.h"
#include "dos/DriveTable.h"
#include "dos/Folders.h"

namespace dos {

enum class Target : uint8_t {
    Entry,    // the last component names a file or folder to find or make
    Folder,   // every component is a folder
    Pattern,  // the last component is a search pattern
};

// Where a DOS path leads: the folder (as DOS names and on the host) and its last component.
struct Location {
    uint8_t drive = 0;
    std::vector<std::string> folder;      // DOS names from the drive's root
    std::filesystem::path host;           // the host folder of `folder`
    std::vector<FolderEntry> entries;     // what `host` holds
    std::string name;                     // the last component: a DOS name or a pattern
    std::optional<std::string> hostName;  // the host entry named `name`, when there is one
    std::filesystem::path entryPath() const { return host / (hostName ? *hostName : name); }
};

class PathResolver {
  public:
    // The critical-error vector is read at each report, so it may change in between.
    PathResolver(const DriveTable& drives, FolderCache& cache, CriticalErrorHandler& critical)
        : drives_(drives), cache_(cache), critical_(critical) {}

    // Where a path whose folders all exist leads. A drive with no disk ready is a critical
    // error: the handler is called (it may throw) and the result is kNotReady.
    Result<Location> resolve(std::string_view path, Target target);
    // The two ends of a rename or a replace: on one drive, with `from` there.
    struct Move {
        Location source, target;
    };
    Result<Move> resolveMove(std::string_view from, std::string_view to);

    // The host path a DOS path names, its missing parts taken in upper case as they are
    // written, if its drive is mapped and the path is well formed. Reports nothing.
    std::optional<std::filesystem::path> hostPath(std::string_view path);

  private:
    // A path folded by name: its drive, its folders from the root and its last component. The
    // drive is known as soon as it is read, so a fold that fails later still gives it.
    struct Folded {
        uint8_t drive = 0;
        std::vector<std::string> folder;
        std::string name;
    };
    Result<Folded> fold(std::string_view path, Target target) const;
    // A host folder and what it holds.
    struct Walked {
        std::filesystem::path host;
        std::vector<FolderEntry> entries;  // empty for a folder walked leniently that is missing
    };
    // The host folder of a folded path whose folders all exist.
    Result<Walked> walk(const Folded& folded);
    // The host folder of a folded path, missing folders taken as written.
    Walked walkLeniently(const Folded& folded);
    Error report(uint8_t drive, Error error);

    const DriveTable& drives_;
    FolderCache& cache_;
    CriticalErrorHandler& critical_;
};

}  // namespace dos
