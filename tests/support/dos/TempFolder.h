// A host folder that lives as long as the test, to map as a drive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace support {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view relative) const { return path_ / relative; }

    // Creates the folders of `relative` (and their parents).
    std::filesystem::path makeFolder(std::string_view relative) const;
    // Writes a file (making its folders), replacing an old one.
    void write(std::string_view relative, std::span<const uint8_t> bytes) const;
    void write(std::string_view relative, std::string_view bytes) const;
    std::vector<uint8_t> read(std::string_view relative) const;
    bool exists(std::string_view relative) const;
    // The names directly in `relative` (sorted), to check that nothing was left behind.
    std::vector<std::string> list(std::string_view relative = "") const;

  private:
    std::filesystem::path path_;
};

}  // namespace support
