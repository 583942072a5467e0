/*
 * Makes a folder with a unique name under the system's temporary directory and removes it with its
 * contents when the object goes. The methods join the names they get to that folder's path.
 * Writing creates the parent folders it needs, while reading and listing throw when what they name
 * is not there.
 */
#include "dos/TempFolder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace support {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "glyphary-XXXXXX").string();
    // mkdtemp puts the unique name into the buffer in place of the X's, so pattern is the real
    // path only after this call.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Tests may take write permission away; give it back so the folder can go.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    // With an error code given, a folder that cannot be removed is left behind without an
    // exception.
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::makeFolder(std::string_view relative) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p);
    return p;
}

void TempFolder::write(std::string_view relative, std::span<const uint8_t> bytes) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened shows up here too, since writing to an unopened stream sets
    // its failure state.
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

void TempFolder::write(std::string_view relative, std::string_view bytes) const {
    write(relative,
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<uint8_t> TempFolder::read(std::string_view relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + (path_ / relative).string());
    // Stream buffer iterators take the bytes as they are, white space included; an empty file
    // gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempFolder::exists(std::string_view relative) const {
    // symlink_status does not follow a link, so a link whose target is gone still counts as
    // existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path_ / relative));
}

std::vector<std::string> TempFolder::list(std::string_view relative) const {
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(path_ / relative))
        names.push_back(entry.path().filename().string());
    // The directory iterator promises no order, so sorting lets a test compare the list with a
    // fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace support
