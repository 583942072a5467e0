/*
 * Shows a dialog of three library choices and two buttons, then makes the picked library current.
 * runOptions repeats build() and run() until the user withdraws or a library is settled; run()
 * takes the window down through leave() before it returns, so the file chooser starts after the
 * dialog has closed. A tick goes straight into libraryChoice, which withdrawing puts back, while
 * the library is located anew only after Continue. For an alternate library acceptAlternate does
 * that, and a false from it brings the dialog up again.
 */
#include "dialogs/Options.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "chooser/FileChooser.h"
#include "host/HostServices.h"
#include "host/ZoneTable.h"
#include "library/Directory.h"
#include "library/Format.h"
#include "library/Rewrite.h"

namespace dialogs {

using chooser::Chooser;

namespace {

// The order follows libraryChoice: entry k is the label of choice k + 1. Reordering the labels
// alone would tick one library and name another.
constexpr std::array<std::string_view, 3> kChoiceLabels = {
    "Use standard font file", "Use standard Monospaced font file", "Use alternate font file"};
constexpr std::string_view kContinueLabel = " Continue";
constexpr std::string_view kCancelLabel = " Cancel";

// These are also the zone numbers in the pointer table, so run() can take a click's zone as the
// new focus without translating it.
constexpr uint8_t kFocusChoices = 0, kFocusButtons = 1;
constexpr uint8_t kContinueButton = 1, kCancelButton = 2;

enum class Leave { Withdrawn, Continue };

// One showing of the dialog, from building its window to leaving it.
struct OptionsDialog {
    Chooser& chooser;
    std::vector<uint8_t> zoneTable;   // registered while the dialog's window is open
    uint8_t focused = kFocusChoices;  // the part whose choice runs next: the choices or the buttons
    // Held while the window is open.
    std::optional<shell::ScopedSaveBuffer> saved{};
    std::optional<shell::ScopedOrigin> origin{};

    shell::Shell& shell() { return chooser.shell(); }
    host::HostServices& host() { return chooser.shell().host; }
    // A reference into the library's state, not a copy: a tick changes libraryChoice while the
    // dialog is still open, so whoever runs the dialog has to keep the old value.
    uint8_t& choice() { return chooser.library.state.libraryChoice; }
    uint8_t& focus() { return focused; }

    // Rows middleRow - 5 to middleRow + 5, columns 17 to 64: 48 x 11.
    shell::WindowRect place() { return shell::placeWindow(shell().state.middleRow, -5, 5, 17, 64); }

    // A position inside the window, as a screen cell.
    shell::WindowRect at(uint8_t row, uint8_t column) {
        return shell::placeInWindow(shell().state.origins.current(), row, column, 0, 0);
    }

    // Draws all three marks each time, which clears the old tick as it sets the new one. Choices
    // 1, 2 and 3 fall on window rows 1, 3 and 5, the same rows build() gives the labels.
    void drawChoiceMarks() {
        for (uint8_t k = 1; k <= 3; ++k) {
            const shell::WindowRect mark = at(static_cast<uint8_t>(2 * k - 1), 3);
            host().drawMark(mark.top, mark.left,
                            k == choice() ? host::kGlyphTicked : host::kGlyphEmpty);
        }
    }

    // The choice of the focused part: the three choices in a column, or the two buttons.
    host::ChoiceParams focusedChoice() {
        if (focus() == kFocusChoices) {
            const shell::WindowRect first = at(1, 2);
            return {.items = 3,
                    .firstHighlighted = choice(),
                    .columns = 1,
                    .itemHeight = 1,
                    .itemWidth = 38,
                    .row = first.top,
                    .column = first.left,
                    .rowGap = 1,
                    .columnGap = 0,
                    .bp = 0};
        }
        const shell::WindowRect first = at(8, 11);
        return {.items = 2,
                .firstHighlighted = 0,
                .columns = 2,
                .itemHeight = 2,
                .itemWidth = 11,
                .row = first.top,
                .column = first.left,
                .rowGap = 0,
                .columnGap = 9,
                .bp = 0};
    }

    void build();
    Leave run();
    void leave();
};

void OptionsDialog::build() {
    shell::Shell& sh = shell();
    const shell::WindowRect window = place();
    saved.emplace(sh, static_cast<uint8_t>(window.width), static_cast<uint8_t>(window.height));
    host().openBox(window.top, window.left, window.width, window.height);
    // at() counts from the current origin, so this must come before the marks, labels and buttons
    // are placed.
    origin.emplace(sh, window.top, window.left);

    drawChoiceMarks();
    for (uint8_t k = 0; k < 3; ++k) {
        const shell::WindowRect label = at(static_cast<uint8_t>(2 * k + 1), 6);
        host().writeLines(label.top, label.left, host::text(kChoiceLabels[k]));
    }
    const shell::WindowRect continueButton = at(8, 11);
    host().drawButton(continueButton.top, continueButton.left, host::text(kContinueLabel), 9);
    const shell::WindowRect cancelButton = at(8, 30);
    host().drawButton(cancelButton.top, cancelButton.left, host::text(kCancelLabel), 9);

    // The zones are in pixels, 8 to a cell, and repeat the cell positions above: 48 and 8 are
    // column 6 and row 1, the first label; 88 and 64 are column 11 and row 8, the Continue button.
    // Moving a label or button means changing its zone too. Rows 8 high with a gap of 8 step 16
    // pixels, the labels' two rows.
    const auto x = static_cast<uint16_t>(8 * window.left);
    const auto y = static_cast<uint16_t>(8 * window.top);
    const shell::PixelRect choicesAt = shell::placePixels(x, y, 48, 8, 48, 8);
    const shell::PixelRect buttonsAt = shell::placePixels(x, y, 88, 64, 88, 64);
    const std::array<host::Zone, 2> zones = {
        host::GridZone{.x = choicesAt.left,
                       .y = choicesAt.top,
                       .itemWidth = 304,
                       .itemHeight = 8,
                       .zone = kFocusChoices,
                       .endCode = host::kPointerEvent,
                       .columns = 1,
                       .rows = 3,
                       .columnGap = 8,
                       .rowGap = 8,
                       .lastRowItems = 1},
        host::GridZone{.x = buttonsAt.left,
                       .y = buttonsAt.top,
                       .itemWidth = 88,
                       .itemHeight = 16,
                       .zone = kFocusButtons,
                       .endCode = host::kPointerEvent,
                       .columns = 2,
                       .rows = 1,
                       .columnGap = 64,
                       .rowGap = 0,
                       .lastRowItems = 2},
    };
    // Kept in the member because the local zones end with build(), while the table stays
    // registered until leave().
    zoneTable = host::encodeZoneTable(zones);

    // A choice here ends on Enter, Esc, Up, Down or a click; F1 and Tab do nothing.
    host().setEndKeys({host::kScanEsc, host::kScanEsc, host::kScanEsc, host::kScanEsc,
                       host::kScanEsc, host::kScanEsc});
    host().setArrowEndKeys(host::kArrowEnds, host::kArrowEnds, host::kArrowPasses,
                           host::kArrowPasses);
    shell::showPointer(sh);
    shell::registerPointerZones(sh, zoneTable);
    // The same object is built again after a refused file choice, so the focus left on the buttons
    // by Continue has to be reset.
    focus() = kFocusChoices;
}

Leave OptionsDialog::run() {
    shell::Shell& sh = shell();
    for (;;) {
        const host::ChoiceResult ran = host().runChoice(focusedChoice());
        sh.state.lastItem = ran.item;
        sh.state.lastKey = ran.endCode;

        // A true result withdraws the dialog; otherwise the focus may have changed, and the next
        // round runs the choice of the part that now has it.
        if (shell::moveFocus(sh.state.lastKey, focus(), kFocusChoices, kFocusButtons)) {
            leave();
            return Leave::Withdrawn;
        }
        if (sh.state.lastKey == host::kPointerEvent) {
            const host::PointerReport click = host().pointerReport();
            // A click outside both zones changes nothing, and the focused choice runs again.
            if (click.zone != kFocusChoices && click.zone != kFocusButtons) continue;
            focus() = click.zone;
            sh.state.lastKey = click.key;
            // The choices lie in one column and the buttons in one row, so the row or the column
            // alone gives the item. A click on the third label gives item 3, one on Cancel gives
            // item 2, numbered as the keyboard's items are.
            sh.state.lastItem = click.zone == kFocusChoices ? click.itemRow : click.itemColumn;
        }
        if (sh.state.lastKey != host::kScanEnter && sh.state.lastKey != host::kPointerEvent)
            continue;
        const uint8_t item = sh.state.lastItem;
        if (focus() == kFocusButtons) {
            if (item == kContinueButton || item == kCancelButton) {
                leave();
                return item == kContinueButton ? Leave::Continue : Leave::Withdrawn;
            }
        } else if (item >= library::kStandard && item <= library::kAlternate) {
            // Picking a library only moves the tick; the dialog stays open until a button or a
            // withdrawal ends it.
            choice() = item;
            shell::hidePointer(sh);
            drawChoiceMarks();
            shell::showPointer(sh);
        }
    }
}

// Takes the dialog down, its pointer zones with it.
void OptionsDialog::leave() {
    shell::Shell& sh = shell();
    shell::hidePointer(sh);
    shell::clearPointerZones(sh);
    host().resetInput();
    host().setArrowEndKeys(host::kArrowPasses, host::kArrowPasses, host::kArrowPasses,
                           host::kArrowPasses);
    // The rectangle is worked out again from middleRow, so it matches the opened box only if
    // middleRow has not changed since build().
    const shell::WindowRect window = place();
    host().closeBox(window.top, window.left, window.width, window.height);
    saved.reset();
    origin.reset();
}

}  // namespace

bool acceptAlternate(Chooser& chooser) {
    library::Library& lib = chooser.library;
    if (chooser::pickFontFile(chooser) != chooser::kChosen) return false;
    const library::Result<bool> begins =
        library::beginsAsLibrary(lib.dos(), library::pathText(chooser.state.chosenPath));
    // Two failures end here: the file could not be examined, which shows the status text, or it
    // was read but does not begin as a library. In both cases alternateName and the located
    // library are still the earlier ones.
    if (!begins.ok() || !begins.value) {
        shell::showMessage(chooser.shell(),
                           begins.ok() ? library::messageText(library::kIllegalAuxiliaryFile)
                                       : library::statusText(begins.status));
        return false;
    }
    // The name and the choice are set before locateLibrary, which is handed nothing but the
    // library's state and a drive letter to work from.
    lib.state.alternateName = chooser.state.chosenPath;
    lib.state.libraryChoice = library::kAlternate;
    library::locateLibrary(lib, chooser.shell().host.hostDriveLetter());
    shell::BusyNotice notice(chooser.shell());
    const library::Result<> loaded = library::loadForRewrite(
        lib,
        {.copyBegins = [&notice] { notice.show(); }, .copyEnds = [&notice] { notice.hide(); }});
    // No rewrite follows; the filled scratch file stays until the next load or shut-down.
    library::releaseRewriteState(lib);
    // It stays the library, since Remove All Fonts can still clear it, but the user hears of a
    // damaged or unreadable one now rather than at the next command.
    if (loaded.status == library::Status::Damaged || loaded.status == library::Status::NotRead)
        shell::showMessage(chooser.shell(), library::statusText(loaded.status));
    return true;
}

void runOptions(Chooser& chooser) {
    shell::Shell& sh = chooser.shell();
    library::LibraryState& lib = chooser.library.state;
    // Needed because the dialog overwrites libraryChoice. Starting from 1, ticking 3, continuing
    // and cancelling the file chooser brings the dialog back with 3 ticked; Esc then restores 1.
    const uint8_t savedChoice = lib.libraryChoice;
    shell::hidePointer(sh);
    OptionsDialog dialog{chooser, {}};
    // The dialog is built again after a cancelled or rejected file choice.
    for (;;) {
        dialog.build();
        if (dialog.run() == Leave::Withdrawn) {
            // Restoring the choice is enough: no library has been located since the command began,
            // as each path that does so leaves the loop.
            lib.libraryChoice = savedChoice;
            break;
        }
        if (lib.libraryChoice != library::kAlternate) {
            library::locateLibrary(chooser.library, sh.host.hostDriveLetter());
            break;
        }
        if (acceptAlternate(chooser)) break;
    }
    // leave() has already done this, but the file chooser may have run since.
    sh.host.setArrowEndKeys(host::kArrowPasses, host::kArrowPasses, host::kArrowPasses,
                            host::kArrowPasses);
}

}  // namespace dialogs
