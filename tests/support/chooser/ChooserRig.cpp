/*
 * Feeds a chooser from one queue of input events and actions, over drives that are real folders.
 * The constructor maps the drives, repeats the start-up calls on the shell and library, and clears
 * the recorder last, so a test sees just the host calls made after that.
 */
#include "chooser/ChooserRig.h"

#include "host/KeyScriptEvents.h"

namespace support {

host::InputEvent QueuedBackend::nextEvent() {
    while (!queue_.empty()) {
        // Taken off the queue before its action runs, so an action that queues more finds itself
        // already gone.
        Queued next = std::move(queue_.front());
        queue_.pop_front();
        if (!next.action) return next.event;
        next.action();
    }
    throw host::ScriptEnded{};
}

void QueuedBackend::add(std::string_view script) {
    // Each script goes on after the one before, as a key script goes on from line to line.
    const uint64_t start = lastTime_;
    for (host::InputEvent event : scriptEvents(script)) {
        // With lastTime_ at 500 when the script is added, its event at 120 is queued at 620; start
        // stays fixed while lastTime_ moves on.
        event.time += start;
        lastTime_ = event.time;
        queue_.push_back({event, {}});
    }
}

// Static because it runs in the initializer list before dos exists; base is declared ahead of dos,
// so it is already built.
std::vector<dos::DriveMapping> ChooserRig::mappings(const TempFolder& base,
                                                    const std::vector<RigDrive>& drives) {
    std::vector<dos::DriveMapping> result;
    for (const RigDrive& drive : drives) {
        const std::string name(1, drive.letter);
        if (drive.present) base.makeFolder(name);
        result.push_back({drive.letter, base / name});
    }
    return result;
}

ChooserRig::ChooserRig(const std::vector<RigDrive>& drives, char current)
    : dos(mappings(base, drives), current),
      stack(dos, current),
      shell{dos, host},
      library{dos},
      chooser{shell, library} {
    // What start-up leaves: the screen layout, a pointer, the message box's buffer, the library.
    shell::shrinkProgramMemory(shell);
    shell::readScreenLayout(shell);
    shell.state.pointerPresent = 1;
    shell::pushSaveBuffer(shell, 60, 10);
    library::locateLibrary(library, shell.host.hostDriveLetter());
    host.clear();
}

std::filesystem::path ChooserRig::root(char letter) const {
    return base / std::string(1, letter);
}

void ChooserRig::file(char letter, std::string_view relative, std::string_view bytes) const {
    base.write(std::string(1, letter) + "/" + std::string(relative), bytes);
}

void ChooserRig::folder(char letter, std::string_view relative) const {
    base.makeFolder(std::string(1, letter) + "/" + std::string(relative));
}

std::string ChooserRig::folderOf(char letter) {
    std::array<char, 64> folder{};
    // 'C' gives 3, counting from 1 for A, so letters must be upper case.
    dos.currentFolder(letter == 0 ? 0 : static_cast<uint8_t>(letter - 'A' + 1), folder);
    return std::string(folder.data());
}

}  // namespace support
