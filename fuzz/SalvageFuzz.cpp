// Feeds arbitrary bytes, as a damaged library held in memory, to salvage. Whatever they are, it
// ends with 0, 1 or 3; with 3 it writes nothing, else NEW, a library that passes the damaged
// check, no larger than what it read, and at most 784 files aside, each of bytes the input holds;
// and a library that is already sound comes out as itself, with nothing aside. What it writes goes
// into one folder for the whole run, emptied after each input.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CommandRun.h"

namespace {

namespace fs = std::filesystem;
using fuzzing::check;

class RunFolder {
  public:
    RunFolder() {
        std::string pattern = (fs::temp_directory_path() / "glyphary-fuzz-XXXXXX").string();
        check(mkdtemp(pattern.data()) != nullptr, "the run's folder is made");
        path_ = pattern;
    }
    ~RunFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    const fs::path& path() const { return path_; }

    // The names in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const fs::directory_entry& entry : fs::directory_iterator(path_))
            all.push_back(entry.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }
    void empty() const {
        for (const fs::directory_entry& entry : fs::directory_iterator(path_))
            fs::remove(entry.path());
    }

  private:
    fs::path path_;
};

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the library at `path` passes the damaged check. list reads it whatever its signature,
// which salvage keeps as it found it.
bool sound(const std::string& path) {
    return fuzzing::runCommand({"list", "--quiet", path}).status == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzing::MemoryFile damaged;
    static const RunFolder folder;
    const std::vector<uint8_t> input(data, data + size);
    damaged.fill(input);
    const std::string newPath = (folder.path() / "new.fnt").string();

    const fuzzing::Ran salvaged = fuzzing::runCommand({"salvage", damaged.path(), newPath});
    check(salvaged.status == 0 || salvaged.status == 1 || salvaged.status == 3,
          "salvage ends with 0, 1 or 3");
    check(fuzzing::printableAscii(salvaged.out), "what it says is printable ASCII");
    const std::vector<std::string> names = folder.names();
    if (salvaged.status == 3) {
        check(names.empty(), "nothing is written when nothing could be saved");
        return 0;
    }
    check(!names.empty() && names.front() == "new.fnt", "NEW is written");
    check(names.size() - 1 <= 784, "at most 784 files aside");
    check(salvaged.status == 1 || names.size() == 1, "a salvage of 0 sets nothing aside");
    for (size_t n = 1; n < names.size(); ++n) {
        check(std::find(names.begin(), names.end(), "new.fnt.lost-" + std::to_string(n)) !=
                  names.end(),
              "the files aside are NEW.lost-1, NEW.lost-2, ...");
        const std::vector<uint8_t> aside =
            readFile(folder.path() / ("new.fnt.lost-" + std::to_string(n)));
        check(!aside.empty() && std::search(input.begin(), input.end(), aside.begin(),
                                            aside.end()) != input.end(),
              "a file aside holds bytes of the input");
    }
    const std::vector<uint8_t> saved = readFile(newPath);
    check(sound(newPath), "NEW is sound");
    check(saved.size() <= input.size(), "NEW is no larger than what was read");
    if (input.size() >= 10 && sound(damaged.path()))
        check(salvaged.status == 0 && saved == input, "a sound library comes out as itself");
    folder.empty();
    return 0;
}
