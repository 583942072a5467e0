// The ready-made boxes: the message box, the F1 help box, the no-fonts box and the busy notice.
#include "shell/Shell.h"

namespace shell {

namespace {

constexpr std::string_view kContinue = " Continue";
constexpr std::string_view kHelpText =
    "Please consult the Help Index of the program you\r\n"
    "are using the Glyphary with in order to find\r\n"
    "out more information about Glyphary.";
constexpr std::string_view kBusy = "One moment please...";

// The one Continue button of the message and help boxes.
constexpr host::ChoiceParams kContinueChoice = {
    .items = 1,
    .firstHighlighted = 0,
    .columns = 1,
    .itemHeight = 2,
    .itemWidth = 12,
    .row = 15,
    .column = 35,
    .rowGap = 1,
    .columnGap = 0,
    .bp = 0,
};

void runContinue(Shell& shell) {
    host::ChoiceResult result = shell.host.runChoice(kContinueChoice);
    shell.state.lastItem = result.item;
    shell.state.lastKey = result.endCode;
}

WindowRect placeBusyNotice(const Shell& shell) {
    return placeWindow(shell.state.middleRow, -5, 1, 7, 64);
}

// A line of text placed in a framed box of `width` columns from `left`.
struct BoxLine {
    uint8_t column = 0;
    host::Text text;
};

// Where `text` goes in the box: at `preferred` when it ends there with a blank before the right
// frame; otherwise centred in the box's inner width, so that a long line never runs onto the
// frame (one too long even for that is cut to leave a blank on either side).
BoxLine placeInBox(uint8_t left, uint8_t width, uint8_t preferred, host::Text text) {
    size_t length = 0;
    while (length < text.size() && text[length] != 0)
        ++length;
    const size_t lastInside = left + width - 3u;  // the column before the blank before the frame
    if (preferred + length <= lastInside + 1) return {preferred, text};
    const size_t inner = width - 2u;
    if (length > inner - 2) return {static_cast<uint8_t>(left + 2), text.first(inner - 2)};
    return {static_cast<uint8_t>(left + 1 + (inner - length) / 2), text.first(length)};
}

}  // namespace

void showMessage(Shell& shell, host::Text text) {
    // The box borrows the buffer set aside at start-up, so it never needs memory of its own.
    SaveBufferStack& stack = shell.state.saveBuffers;
    shell.host.setSaveArea(stack.slots[0].segment());
    shell.host.openMessageBox(10, 15, 56, 8);
    const BoxLine line = placeInBox(15, 56, 25, text);
    shell.host.writeText(13, line.column, line.text);
    shell.host.drawButton(15, 35, host::text(kContinue), 10);
    showPointer(shell);
    runContinue(shell);
    hidePointer(shell);
    shell.host.closeBox(10, 15, 56, 8);
    // Give the enclosing window its own buffer back; with no buffer held there is none.
    shell.host.setSaveArea(stack.newest());
}

void showMessage(Shell& shell, std::string_view text) {
    showMessage(shell, host::text(text));
}

void showHelpBox(Shell& shell) {
    hidePointer(shell);
    shell.host.resetInput();
    ScopedSaveBuffer saved(shell, 61, 10);
    shell.host.openMessageBox(8, 15, 61, 10);
    shell.host.writeLines(11, 25, host::text(kHelpText));
    shell.host.drawButton(15, 35, host::text(kContinue), 10);
    showPointer(shell);
    shell.state.helpShown = true;
    runContinue(shell);
    shell.state.helpShown = false;
    hidePointer(shell);
    shell.host.closeBox(8, 15, 61, 10);
    saved.pop();
    showPointer(shell);
}

void showNoFontsBox(Shell& shell, std::string_view text) {
    // Draws into the save area that is current: the caller's window has made it its own.
    shell.host.openMessageBox(10, 15, 50, 8);
    const BoxLine line = placeInBox(15, 50, 30, host::text(text));
    shell.host.writeText(13, line.column, line.text);
    shell.host.drawButton(15, 35, host::text(kContinue), 9);
    showPointer(shell);
    host::ChoiceParams choice = kContinueChoice;
    choice.itemWidth = 11;
    shell.state.lastKey = shell.host.runChoice(choice).endCode;
    hidePointer(shell);
    shell.host.closeBox(10, 15, 50, 8);
}

void BusyNotice::show() {
    if (shown()) return;
    const WindowRect notice = placeBusyNotice(shell_);
    saved_.emplace(shell_, static_cast<uint8_t>(notice.width + 4),
                   static_cast<uint8_t>(notice.height));
    shell_.host.syncNotice();
    shell_.host.openNoticeBox(notice.top, notice.left, notice.width, notice.height);
    origin_.emplace(shell_, notice.top, notice.left);
    const WindowRect text = placeInWindow(shell_.state.origins.current(), 3, 10, 0, 0);
    shell_.host.writeText(text.top, text.left, host::text(kBusy));
    // The work that follows awaits no input, which is when the screen is otherwise shown.
    shell_.host.presentScreen();
}

void BusyNotice::hide() {
    if (!shown()) return;
    const WindowRect notice = placeBusyNotice(shell_);
    shell_.host.syncNotice();
    shell_.host.closeBox(notice.top, notice.left, notice.width, notice.height);
    saved_.reset();
    origin_.reset();
}

}  // namespace shell
