// Remove A Font and Remove All Fonts: the confirmation window and the two commands.
#include "dialogs/RemoveFonts.h"

#include <string_view>

#include "library/Rewrite.h"

namespace dialogs {

namespace {

constexpr std::string_view kRemoveOneQuestion =
    "Are you sure you want to delete this\r\nfont from the file?";
constexpr std::string_view kRemoveAllQuestion =
    "Are you sure you want to delete all\r\nthe fonts in this file?";
constexpr std::string_view kNoLabel = " No";
constexpr std::string_view kYesLabel = " Yes";
constexpr uint8_t kButtonWidth = 5;
constexpr uint8_t kYes = 2;

// The question in its window, with " No" and " Yes" under it; `extraKey` also ends the choice.
// Leaves the screen as it found it.
host::ChoiceResult askConfirmation(shell::Shell& sh, std::string_view question, uint8_t extraKey) {
    const shell::WindowRect window = shell::placeWindow(sh.state.middleRow, -5, 3, 17, 65);
    shell::hidePointer(sh);
    shell::ScopedSaveBuffer saved(sh, static_cast<uint8_t>(window.width),
                                  static_cast<uint8_t>(window.height));
    sh.host.openMessageBox(window.top, window.left, window.width, window.height);
    shell::ScopedOrigin origin(sh, window.top, window.left);

    const shell::WindowRect text = shell::placeInWindow(sh.state.origins.current(), 2, 11, 0, 0);
    sh.host.writeLines(text.top, text.left, host::text(question));
    const shell::WindowRect yes = shell::placeInWindow(sh.state.origins.current(), 6, 27, 0, 0);
    const shell::WindowRect no = shell::placeInWindow(sh.state.origins.current(), 6, 14, 0, 0);
    sh.host.drawButton(no.top, no.left, host::text(kNoLabel), kButtonWidth);
    sh.host.drawButton(yes.top, yes.left, host::text(kYesLabel), kButtonWidth);

    sh.host.setEndKeys(
        {extraKey, host::kScanEsc, host::kScanEsc, host::kScanEsc, host::kScanEsc, host::kScanEsc});
    shell::showPointer(sh);
    host::ChoiceResult answer = sh.host.runChoice({.items = 2,
                                                   .firstHighlighted = 0,
                                                   .columns = 2,
                                                   .itemHeight = 2,
                                                   .itemWidth = kButtonWidth + 2,
                                                   .row = no.top,
                                                   .column = no.left,
                                                   .rowGap = 0,
                                                   .columnGap = 6,
                                                   .bp = 0});
    sh.state.lastItem = answer.item;
    sh.state.lastKey = answer.endCode;
    shell::hidePointer(sh);
    origin.pop();
    const shell::WindowRect closing = shell::placeWindow(sh.state.middleRow, -5, 3, 17, 65);
    sh.host.closeBox(closing.top, closing.left, closing.width, closing.height);
    saved.pop();
    return answer;
}

// Whether Remove A Font's question was answered " Yes"; F1 shows the help box and asks again.
bool confirmRemoveOne(shell::Shell& shell) {
    for (;;) {
        host::ChoiceResult answer = askConfirmation(shell, kRemoveOneQuestion, host::kScanF1);
        if (answer.endCode == host::kScanF1) {
            shell::showHelpBox(shell);
            continue;
        }
        return answer.endCode != host::kScanEsc && answer.item == kYes;
    }
}

}  // namespace

void removeFont(shell::Shell& shell, library::Library& library,
                const std::function<library::ChosenBlock()>& viewFile) {
    // Nothing chosen is a data position of 0; a block of length 0 is removed like any other.
    library::ChosenBlock chosen = viewFile();
    if (chosen.dataOffset == 0) return;
    if (!confirmRemoveOne(shell)) return;

    // The notice goes up once the load has the library open and begins to copy it, and stays
    // until the library is written: a library that cannot be opened shows none. It is down
    // before any message.
    shell::BusyNotice notice(shell);
    const library::RewriteHooks hooks{
        .askAddMode = {}, .copyBegins = [&notice] { notice.show(); }, .copyEnds = {}};
    const library::Result<> removed = library::removeChosen(library, chosen, hooks);
    notice.hide();
    if (!removed.ok()) shell::showMessage(shell, library::statusText(removed.status));
}

void removeAllFonts(shell::Shell& shell, library::Library& library) {
    host::ChoiceResult answer = askConfirmation(shell, kRemoveAllQuestion, host::kScanEsc);
    // Only " Yes" by the Enter key goes on.
    if (answer.endCode != host::kScanEnter || answer.item != kYes) return;
    const library::Result<> emptied = library::cutToHeader(library);
    if (!emptied.ok()) shell::showMessage(shell, library::statusText(emptied.status));
}

}  // namespace dialogs
