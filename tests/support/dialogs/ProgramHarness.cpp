/*
 * Runs the program over one temporary folder per drive letter and keeps the host of the last run
 * for the test to look at. Folders and dos layer are made once, so files carry over between runs,
 * while run() builds a new host stack. References from screen() and calls() therefore last only
 * until that stack is replaced.
 */
#include "dialogs/ProgramHarness.h"

#include <stdexcept>

#include "dialogs/Program.h"

namespace support {

namespace {

// A letter given twice keeps one folder, and the map hands the drives on sorted by letter.
std::map<char, std::unique_ptr<TempFolder>> makeFolders(std::string_view letters) {
    std::map<char, std::unique_ptr<TempFolder>> folders;
    for (char letter : letters)
        folders.emplace(letter, std::make_unique<TempFolder>());
    return folders;
}

}  // namespace

std::vector<dos::DriveMapping> ProgramHarness::mappings(
    const std::map<char, std::unique_ptr<TempFolder>>& folders) {
    std::vector<dos::DriveMapping> out;
    for (const auto& [letter, folder] : folders)
        out.push_back({letter, folder->path()});
    return out;
}

// Each member is built from the ones before it, so their declaration order matters.
ProgramHarness::ProgramHarness(ProgramOptions options)
    : options_(std::move(options)),
      folders_(makeFolders(options_.drives)),
      dos_(mappings(folders_), options_.hostDrive, options_.memory) {}

ProgramHarness::~ProgramHarness() = default;

TempFolder& ProgramHarness::folder(char letter) {
    auto it = folders_.find(letter);
    if (it == folders_.end()) throw std::out_of_range("drive not mapped by the harness");
    return *it->second;
}

RunEnd ProgramHarness::run(std::string_view keys) {
    std::optional<std::vector<host::InputEvent>> events = readKeyScript(keys);
    // Leaves before session_ is replaced, so screen() and calls() still show the earlier run, if
    // there was one.
    if (!events) return RunEnd::ScriptRanOut;
    session_ = std::make_unique<HostStack<>>(dos_, options_.hostDrive, std::move(*events));
    try {
        dialogs::runGlyphary(dos_, session_->recorder);
    } catch (const host::ScriptEnded&) {
        return RunEnd::ScriptRanOut;
    }
    return RunEnd::ProgramEnded;
}

const host::Screen& ProgramHarness::screen() const {
    if (!session_) throw std::logic_error("no run yet");
    return session_->virtualHost.screen();
}

const host::RecordingHost& ProgramHarness::calls() const {
    if (!session_) throw std::logic_error("no run yet");
    return session_->recorder;
}

size_t ProgramHarness::unreadEvents() const {
    return session_ ? session_->backend.remaining() : 0;
}

}  // namespace support
