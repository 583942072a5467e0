// The drive table: which letters exist, the host folder that is each drive's root, the current
// drive and each drive's current folder, and what the drive services (0Eh, 19h, 47h, 44h/04h,
// interrupt 11h) report of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dos/Dos.h"

namespace dos {

inline constexpr size_t kMaxFolderLength = 63;

// A folder's DOS names from the drive's root joined by "\" ("FONTS\OLD"; "" for the root).
std::string folderText(const std::vector<std::string>& folder);

class DriveTable {
  public:
    // Letters outside A..Z are left out; the current drive starts as `current` (C: when it is
    // no letter).
    DriveTable(const std::vector<DriveMapping>& drives, char current);

    // A: and B: always exist (diskette drives); another letter when it is mapped.
    bool exists(uint8_t drive) const { return drive < 2 || (drive < 26 && roots_[drive]); }
    // A drive's root is ready when it is a folder that can be read.
    bool ready(uint8_t drive) const;
    bool isMapped(char letter) const;
    const std::optional<std::filesystem::path>& root(uint8_t drive) const { return roots_[drive]; }

    uint8_t current() const { return current_; }
    // Makes `drive` current when it exists.
    void select(uint8_t drive);
    // The number of logical drives: the highest existing drive's number, at least 5.
    uint8_t logicalDrives() const;

    const std::vector<std::string>& folder(uint8_t drive) const { return folders_[drive]; }
    void setFolder(uint8_t drive, std::vector<std::string> folder);
    // 47h: `drive` 0 = the current drive, 1 = A:.
    Error currentFolder(uint8_t drive, std::array<char, 64>& folder) const;

    // 44h/04h: `drive` 0 = the current drive, 1 = A:.
    Error probe(uint8_t drive) const;
    uint16_t equipmentWord() const;

  private:
    std::array<std::optional<std::filesystem::path>, 26> roots_;
    std::array<std::vector<std::string>, 26> folders_;  // each drive's current folder
    uint8_t current_ = 2;
};

}  // namespace dos
