/*
 * Keeps a host root and a current folder for each drive index (0 = A:) and answers the drive
 * services from them. The constructor fills the roots once; after that only the current drive and
 * the folders change. Two numberings meet here: select and ready take the index itself, while
 * currentFolder and probe take 0 for the current drive and 1 for A:.
 */
#include "dos/DriveTable.h"

#include <sys/stat.h>

#include <algorithm>

#include "dos/Names.h"

namespace dos {

namespace fs = std::filesystem;

std::string folderText(const std::vector<std::string>& folder) {
    std::string text;
    for (const std::string& part : folder) {
        if (!text.empty()) text += '\\';
        text += part;
    }
    return text;
}

DriveTable::DriveTable(const std::vector<DriveMapping>& drives, char current) {
    for (const DriveMapping& d : drives) {
        char letter = upperCase(d.letter);
        if (letter < 'A' || letter > 'Z') continue;
        std::error_code ignored;
        // Made absolute now, so that a later change of the host's working directory cannot move
        // the drive; if that fails, the folder stays as given. A letter listed twice keeps its
        // last folder.
        fs::path root = fs::absolute(d.folder, ignored);
        roots_[static_cast<size_t>(letter - 'A')] = root.empty() ? d.folder : root;
    }
    char letter = upperCase(current);
    current_ = (letter >= 'A' && letter <= 'Z') ? static_cast<uint8_t>(letter - 'A') : 2;
}

bool DriveTable::ready(uint8_t drive) const {
    if (!roots_[drive]) return false;
    struct stat st {};
    if (::stat(roots_[drive]->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return (st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) != 0;
}

bool DriveTable::isMapped(char letter) const {
    char l = upperCase(letter);
    return l >= 'A' && l <= 'Z' && roots_[static_cast<size_t>(l - 'A')].has_value();
}

void DriveTable::select(uint8_t drive) {
    if (exists(drive)) current_ = drive;
}

uint8_t DriveTable::logicalDrives() const {
    uint8_t highest = 0;
    for (uint8_t i = 0; i < 26; ++i)
        if (exists(i)) highest = static_cast<uint8_t>(i + 1);
    return std::max<uint8_t>(highest, 5);
}

void DriveTable::setFolder(uint8_t drive, std::vector<std::string> folder) {
    folders_[drive] = std::move(folder);
}

Error DriveTable::currentFolder(uint8_t drive, std::array<char, 64>& folder) const {
    uint8_t index = drive == 0 ? current_ : static_cast<uint8_t>(drive - 1);
    if (drive > 26 || !exists(index)) return kInvalidDrive;
    std::string text = folderText(folders_[index]);
    folder.fill('\0');
    // At most 63 characters go into the 64 bytes, so a NUL always ends the text.
    std::copy_n(text.begin(), std::min(text.size(), kMaxFolderLength), folder.begin());
    return kOk;
}

// With C:, D: and F: mapped, 4 (D:) gives kOk but 6 (F:) fails at the gap E:; 1 and 2 never enter
// the loop.
Error DriveTable::probe(uint8_t drive) const {
    uint8_t index = drive == 0 ? current_ : static_cast<uint8_t>(drive - 1);
    if (drive > 26) return kInvalidDrive;
    // A: and B: are always there; from C: on, the drives run up to the first letter not mapped.
    for (uint8_t i = 2; i <= index; ++i)
        if (!roots_[i]) return kInvalidDrive;
    return kOk;
}

uint16_t DriveTable::equipmentWord() const {
    uint16_t word = 0x0020;  // an 80 x 25 colour display
    unsigned diskettes = roots_[1] ? 2 : roots_[0] ? 1 : 0;
    // B: mapped gives 0x61, only A: gives 0x21, neither leaves 0x20.
    if (diskettes > 0) word = static_cast<uint16_t>(word | 0x0001 | ((diskettes - 1) << 6));
    return word;
}

}  // namespace dos
