/*
 * Asks how a font is to be added and, for a new size or style, lets the user pick an existing font
 * from a list. askAddMode shows the three-button question, closes its window, and then calls
 * selectFontName when the first button was chosen. The results go into library.state: targetFont
 * from the list, and addMode, worked out last from shell.state.lastItem. Both windows take their
 * place from shell.state.middleRow, computed once to open and again to close.
 */
#include "dialogs/AddMode.h"

#include <algorithm>
#include <string_view>

#include "host/ZoneTable.h"
#include "library/Directory.h"

namespace dialogs {

namespace {

constexpr std::string_view kQuestion =
    "Is the font that you are adding an additional\r\nsize and/or style, or is it an entirely new "
    "font?";
// The first caption fills a 14-column button exactly; the leading blanks move the shorter ones
// towards the middle.
constexpr std::array<std::string_view, 3> kQuestionButtons = {"New Size/Style", "   New Font",
                                                              "    Cancel"};
constexpr uint8_t kQuestionWidth = 57;
constexpr uint8_t kQuestionHeight = 7;
constexpr uint8_t kQuestionButtonWidth = 14;
// Choice items count from 1 in the order of kQuestionButtons, so reordering the captions means
// changing these three as well.
constexpr uint8_t kNewSizeItem = 1;
constexpr uint8_t kNewFontItem = 2;
constexpr uint8_t kCancelItem = 3;

constexpr std::string_view kListTitle = " Select Font Name ";
constexpr std::string_view kListCancel = " Cancel";
constexpr uint8_t kListWidth = 23;
constexpr uint8_t kListHeight = 14;
// These numbers serve twice: as the zone numbers in the pointer table, which a report gives back,
// and as the value of `zone` that tells selectFontName which of its two choices to run.
constexpr uint8_t kNameZone = 0;
constexpr uint8_t kCancelZone = 1;

// What the question's answer comes to: item 1, "New Size/Style", a new size (also when the list
// then picks nothing), item 2 a new font, and 0 (Cancel or Esc) cancelled.
library::AddMode addModeOf(uint8_t item) {
    switch (item) {
        case kNewSizeItem:
            return library::kNewSize;
        case kNewFontItem:
            return library::kNewFont;
        default:
            return library::kAddCancelled;
    }
}

shell::WindowRect placeQuestion(const shell::Shell& shell) {
    return shell::placeWindow(shell.state.middleRow, -5, 1, 7, 63);
}
shell::WindowRect placeList(const shell::Shell& shell) {
    return shell::placeWindow(shell.state.middleRow, -5, 8, 25, 47);
}

// Copies font `font`'s name, up to and with its NUL, into `fontName`.
void takeName(const library::Library& library, uint16_t font, FontName& fontName) {
    std::span<const uint8_t> name = library.state.directory.entry(font).name();
    auto nul = std::find(name.begin(), name.end(), uint8_t{0});
    // A name without a NUL is copied whole and then loses its last byte to the forced NUL. The
    // source must not be longer than the FontName array, since the copy does not check. Bytes
    // behind a copied NUL keep their old contents.
    std::copy(name.begin(), nul == name.end() ? nul : nul + 1, fontName.begin());
    fontName.back() = 0;
}

// Writes the table whose zone positions follow the list window at `top`, `left`.
void fillZones(FontNameZones& zones, uint8_t top, uint8_t left, uint8_t fontCount) {
    // Offsets are pixels, 8 to a cell: 56 and 88 are column 7 and row 11 of the window, where the
    // Cancel button is drawn. Move the button and these must follow.
    const shell::PixelRect cancel = shell::placePixels(
        static_cast<uint16_t>(left * 8), static_cast<uint16_t>(top * 8), 56, 88, 136, 103);
    const std::array<host::Zone, 2> table = {
        host::GridZone{.x = static_cast<uint16_t>((left + 1) * 8),
                       .y = static_cast<uint16_t>((top + 2) * 8),
                       .itemWidth = 168,
                       .itemHeight = 8,
                       .zone = kNameZone,
                       .endCode = host::kPointerEvent,
                       .columns = 1,
                       .rows = fontCount,
                       .columnGap = 0,
                       .rowGap = 0,
                       .lastRowItems = 1},
        host::RectZone{.left = cancel.left,
                       .top = cancel.top,
                       .right = cancel.right,
                       .bottom = cancel.bottom,
                       .zone = kCancelZone,
                       .endCode = host::kPointerEvent},
    };
    host::writeZoneTable(zones, table);
}

}  // namespace

void askAddMode(shell::Shell& shell, library::Library& library, FontName& fontName,
                FontNameZones& zones) {
    shell::ShellState& s = shell.state;
    host::HostServices& h = shell.host;
    s.lastItem = 0;
    shell::hidePointer(shell);
    const shell::WindowRect question = placeQuestion(shell);
    const uint8_t top = question.top, left = question.left;
    // The buffer and the origin are popped by hand further down, because this scope lasts beyond
    // selectFontName, which sets up its own pair.
    shell::ScopedSaveBuffer saved(shell, kQuestionWidth, kQuestionHeight);
    h.openBox(top, left, kQuestionWidth, kQuestionHeight);
    shell::ScopedOrigin origin(shell, top, left);
    h.writeLines(static_cast<uint8_t>(top + 1), static_cast<uint8_t>(left + 6),
                 host::text(kQuestion));
    for (size_t i = 0; i < kQuestionButtons.size(); ++i)
        h.drawButton(static_cast<uint8_t>(top + 4), static_cast<uint8_t>(left + 2 + 18 * i),
                     host::text(kQuestionButtons[i]), kQuestionButtonWidth);
    shell::showPointer(shell);
    h.setEndKeys({host::kScanEsc, host::kScanEsc, host::kScanEsc, host::kScanEsc, host::kScanEsc,
                  host::kScanEsc});
    // The items must lie on the drawn buttons: itemWidth 16 plus columnGap 2 makes the step of 18
    // used in drawing. With left = 10 they start at columns 12, 30 and 48.
    host::ChoiceResult choice = h.runChoice({.items = 3,
                                             .firstHighlighted = 0,
                                             .columns = 3,
                                             .itemHeight = 2,
                                             .itemWidth = 16,
                                             .row = static_cast<uint8_t>(top + 4),
                                             .column = static_cast<uint8_t>(left + 2),
                                             .rowGap = 0,
                                             .columnGap = 2,
                                             .bp = 0});
    s.lastItem = choice.item;
    s.lastKey = choice.endCode;

    shell::hidePointer(shell);
    const shell::WindowRect closing = placeQuestion(shell);
    h.closeBox(closing.top, closing.left, kQuestionWidth, kQuestionHeight);
    saved.pop();
    origin.pop();

    // Reset before the answer is looked at, so a new font and a cancelled question both leave
    // kNoFont; a font number can come only from the list.
    library.state.targetFont = library::kNoFont;
    // Esc counts as Cancel whichever item was highlighted when it was pressed.
    if (s.lastKey == host::kScanEsc || s.lastItem == kCancelItem)
        s.lastItem = 0;
    else if (s.lastItem == kNewSizeItem)
        selectFontName(shell, library, fontName, zones);
    // Read after the list, which may have stored its own Cancel item in lastItem. Enter on that
    // button gives item 1, equal to kNewSizeItem, so the mode is still a new size.
    library.state.addMode = addModeOf(s.lastItem);
}

void selectFontName(shell::Shell& shell, library::Library& library, FontName& fontName,
                    FontNameZones& zones) {
    shell::ShellState& s = shell.state;
    host::HostServices& h = shell.host;
    const uint8_t fontCount = library.state.header.fontCount();
    const shell::WindowRect list = placeList(shell);
    const uint8_t top = list.top, left = list.left, bottom = list.bottom, right = list.right;
    fillZones(zones, top, left, fontCount);

    // The save buffer has to exist before saveRect and is popped only after restoreRect at the
    // end.
    shell::ScopedSaveBuffer saved(shell, kListWidth, kListHeight);
    h.saveRect(top, left, bottom, right);
    h.drawFrame(top, left, bottom, right, host::text(kListTitle));
    shell::ScopedOrigin origin(shell, top, left);
    // Directory entries count from 1. Font 1 lands on row top + 2, the row where both the pointer
    // grid and the name choice begin; the three must agree.
    for (uint16_t k = 1; k <= fontCount; ++k)
        h.writeText(static_cast<uint8_t>(top + 1 + k), static_cast<uint8_t>(left + 1),
                    library.state.directory.entry(k).name());
    const shell::PixelRect line = shell::placePixels(
        static_cast<uint16_t>(left * 8), static_cast<uint16_t>(top * 8), 2, 79, 180, 80);
    h.drawLine(line.left, line.top, line.right);
    h.drawButton(static_cast<uint8_t>(top + 11), static_cast<uint8_t>(left + 7),
                 host::text(kListCancel), 8);
    // Tab takes one of the six slots so that it ends a run and the loop can switch between the
    // names and the Cancel button.
    h.setEndKeys({host::kScanEsc, host::kScanEsc, host::kScanEsc, host::kScanEsc, host::kScanEsc,
                  host::kScanTab});
    shell::registerPointerZones(shell, zones);
    shell::showPointer(shell);

    uint8_t zone = kNameZone;
    library.state.targetFont = library::kNoFont;
    for (bool picking = true; picking;) {
        // The name items are 21 columns wide, the same as the grid's 168 pixels, so keyboard and
        // pointer cover the same cells.
        host::ChoiceParams params =
            zone == kNameZone ? host::ChoiceParams{.items = fontCount,
                                                   .firstHighlighted = 0,
                                                   .columns = 1,
                                                   .itemHeight = 1,
                                                   .itemWidth = 21,
                                                   .row = static_cast<uint8_t>(top + 2),
                                                   .column = static_cast<uint8_t>(left + 1)}
                              : host::ChoiceParams{.items = 1,
                                                   .firstHighlighted = 0,
                                                   .columns = 1,
                                                   .itemHeight = 2,
                                                   .itemWidth = 10,
                                                   .row = static_cast<uint8_t>(top + 11),
                                                   .column = static_cast<uint8_t>(left + 7)};
        host::ChoiceResult choice = h.runChoice(params);
        // For the names, targetFont is provisional: it holds the run's item even after Tab or Esc,
        // and is settled only when the loop ends. lastItem keeps the question's answer unless the
        // Cancel button's choice runs.
        if (zone == kNameZone)
            library.state.targetFont = choice.item;
        else
            s.lastItem = choice.item;
        s.lastKey = choice.endCode;

        uint16_t picked = library::kNoFont;
        // `continue` here goes to the next run of the loop, while `break` leaves the switch and
        // ends the picking with whatever `picked` holds.
        switch (s.lastKey) {
            case host::kScanTab:
                zone = zone == kNameZone ? kCancelZone : kNameZone;
                continue;
            case host::kPointerEvent: {
                // A click on a name picks it as Enter on it does; a click anywhere else cancels.
                host::PointerReport report = h.pointerReport();
                if (report.zone == kNameZone) picked = report.itemRow;
                break;
            }
            case host::kScanEnter:
                // Enter on the Cancel button leaves `picked` at kNoFont and so ends the list
                // without a font.
                if (zone == kNameZone) picked = library.state.targetFont;
                break;
            case host::kScanEsc:
                break;
            default:
                continue;
        }
        picking = false;
        // One test covers both a missing item and kNoFont: with three fonts, 0 and FFFFh both fall
        // outside 1 to 3. fontName is left untouched in that case.
        if (picked >= 1 && picked <= fontCount) {
            library.state.targetFont = picked;
            takeName(library, picked, fontName);
        } else {
            library.state.targetFont = library::kNoFont;
        }
    }

    // Its zones go with it: no zone of a closed window may answer a later click. The pointer
    // stays shown.
    shell::clearPointerZones(shell);
    const shell::WindowRect closing = placeList(shell);
    h.restoreRect(closing.top, closing.left, closing.bottom, closing.right);
    saved.pop();
    origin.pop();
}

}  // namespace dialogs
