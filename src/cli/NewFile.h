// A file the command line makes under the exact name a person gave (create's library, salvage's
// NEW and its .lost files, extract's fonts): never in the place of anything of that name, file
// or link, and on the disk before it takes the name, so the name shows the whole file or none.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace cli {

class NewFile {
  public:
    // A file to be named `path`, empty and not yet named; nothing, with the reason in `error`,
    // when the name is taken or the folder cannot take a file.
    static std::unique_ptr<NewFile> begin(const std::filesystem::path& path, std::string& error);
    // An unfinished file is gone with it: nothing stays under its name.
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool write(std::span<const uint8_t> bytes, std::string& error);
    // Puts the file on the disk, gives it its name (failing if the name was taken meanwhile)
    // and puts the folder's new entry on the disk.
    bool finish(std::string& error);

  private:
    NewFile(std::filesystem::path path, int fd, bool named);

    std::filesystem::path path_;
    int fd_ = -1;
    bool named_ = false;  // made under its name at once, where the file system has no unnamed files
    bool finished_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// The words for an errno, as coreutils write them ("No such file or directory").
std::string errnoWords(int error);

}  // namespace cli
