// Start-up, the main menu and shut-down.
#include "shell/Shell.h"

#include "host/Backend.h"
#include "host/ZoneTable.h"

namespace shell {

namespace {

constexpr std::string_view kTitle = " Glyphary ";
constexpr uint8_t kLabelWidth = 18;
constexpr std::array<std::string_view, 6> kMenuLabels = {
    "     View File    ", "     Add A Font   ", "   Remove A Font  ",
    " Remove All Fonts ", "     Options      ", "       Quit       ",
};
constexpr uint8_t kQuitItem = 6;

// Window-relative place of the first button; the others follow every third row.
constexpr uint8_t kFirstButtonRow = 3;
constexpr uint8_t kButtonColumn = 14;
constexpr uint8_t kButtonPitch = 3;

WindowRect placeMenu(const Shell& shell) {
    return placeWindow(shell.state.middleRow, -10, 10, 16, 60);
}

// Draws the menu, runs one choice (answering F1 in place), removes the menu and dispatches the
// chosen command.
void runMenuOnce(Shell& shell, const ProgramHooks& hooks) {
    ShellState& s = shell.state;
    const WindowRect window = placeMenu(shell);
    hidePointer(shell);
    ScopedSaveBuffer saved(shell, static_cast<uint8_t>(window.width),
                           static_cast<uint8_t>(window.height));
    shell.host.saveRect(window.top, window.left, window.bottom, window.right);
    shell.host.drawFrame(window.top, window.left, window.bottom, window.right, host::text(kTitle));
    ScopedOrigin origin(shell, window.top, window.left);
    for (size_t i = 0; i < kMenuLabels.size(); ++i) {
        auto row = static_cast<uint8_t>(kFirstButtonRow + kButtonPitch * i);
        const WindowRect button = placeInWindow(s.origins.current(), row, kButtonColumn, 0, 0);
        shell.host.drawButton(button.top, button.left, host::text(kMenuLabels[i]), kLabelWidth);
    }
    showPointer(shell);

    for (;;) {
        shell.host.setEndKeys({host::kScanF1, host::kScanEsc, host::kScanEsc, host::kScanEsc,
                               host::kScanEsc, host::kScanEsc});
        const WindowRect first =
            placeInWindow(s.origins.current(), kFirstButtonRow, kButtonColumn, 0, 0);
        host::ChoiceParams choice{
            .items = static_cast<uint8_t>(kMenuLabels.size()),
            .firstHighlighted = 0,
            .columns = 1,
            .itemHeight = 2,
            .itemWidth = kLabelWidth + 2,
            .row = first.top,
            .column = first.left,
            .rowGap = 1,
            .columnGap = 0,
            .bp = 0,
        };
        host::ChoiceResult result = shell.host.runChoice(choice);
        s.lastItem = result.item;
        s.lastKey = result.endCode;
        if (s.lastKey != host::kScanF1) break;
        // The menu window stays on the screen; only the choice runs again.
        showHelpBox(shell);
    }

    origin.pop();
    const WindowRect closing = placeMenu(shell);
    shell.host.restoreRect(closing.top, closing.left, closing.bottom, closing.right);
    saved.pop();
    hidePointer(shell);

    s.statusCode = 0;
    if (s.lastKey == host::kScanEsc) {
        s.quitRequested = kLeaveMainLoop;
        return;
    }
    // The menu places no pointer zones of its own, and a click on one of its items ends the
    // choice as Enter on it does: anything else that ended the choice (a click in a zone or an
    // arrow that another window left behind) chooses nothing, and the menu is drawn again.
    if (s.lastKey != host::kScanEnter) return;
    if (s.lastItem == kQuitItem) {
        s.quitRequested = kLeaveMainLoop;
        return;
    }
    // Any other item names no command; the menu is simply drawn again.
    if (s.lastItem >= 1 && s.lastItem <= hooks.commands.size()) {
        const auto& command = hooks.commands[s.lastItem - 1u];
        if (command) command();
    }
}

}  // namespace

void runMainMenu(Shell& shell, const ProgramHooks& hooks) {
    do {
        runMenuOnce(shell, hooks);
    } while (shell.state.quitRequested != kLeaveMainLoop);
}

void runProgram(Shell& shell, const ProgramHooks& hooks) {
    ShellState& s = shell.state;
    host::HostServices& host = shell.host;

    host.attach();
    shrinkProgramMemory(shell);
    readScreenLayout(shell);
    detectPointer(shell);
    // Withdrawn whether or not there is a pointer.
    host.clearZones();
    host.resetInput();
    // Before any dialog has a table of its own: the head and the end word, no zones.
    registerPointerZones(shell, host::encodeZoneTable({}));
    if (hooks.locateLibrary) hooks.locateLibrary();
    host.setInputMode(1);
    // The reservedMessageBuffer, slot 0 for the whole run; without it the program carries on.
    ScopedSaveBuffer reserved(shell, 60, 10);

    auto shutDown = [&shell, &hooks, &reserved] {
        clearPointerZones(shell);
        hidePointer(shell);
        reserved.pop();
        // Deleted even when no command made it; a failure changes nothing.
        if (hooks.scratchFileName) shell.dos.remove(hooks.scratchFileName());
    };
    try {
        while (s.quitRequested != kLeaveMainLoop)
            runMainMenu(shell, hooks);
    } catch (const host::InputStopped&) {
        // No more input will come (a stop signal, or the key script ran out): the dialogs have
        // let go of what they held on the way here, and the program ends as at Quit.
        shutDown();
        throw;
    }
    shutDown();
}

}  // namespace shell
