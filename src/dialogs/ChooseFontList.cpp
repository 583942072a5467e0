/*
 * Lets the user choose a stored font block by font, size and style in one window, and returns
 * where that block lies in the library file. viewFile opens the file, and runChooseFontList reads
 * the directory, draws the window and runs the choice loop. Choices flow downwards through the
 * shared ChooseFontListState: a new font rebuilds the sizes and styles, a new size rebuilds the
 * styles, and the changed zone table is then registered again. Continue looks up the block for the
 * current font, size and marked styles; cancelling or a failure gives a block of length 0.
 */
#include "dialogs/ChooseFontList.h"

#include <algorithm>
#include <string_view>

#include "dos/OpenFile.h"
#include "library/Directory.h"
#include "library/Format.h"

namespace dialogs {

namespace {

// The window covers rows 3 to 23 and columns 9 to 64; its save buffer is asked for larger.
constexpr uint8_t kWindowTop = 3;
constexpr uint8_t kWindowLeft = 9;
constexpr uint8_t kWindowBottom = 23;
constexpr uint8_t kWindowRight = 64;
// Counted in cells, 54 by 25 is 1350, while the window's 56 columns by 21 rows need 1176.
constexpr uint8_t kSaveColumns = 54;
constexpr uint8_t kSaveRows = 25;

constexpr uint8_t kLabelShift = 3;  // a label starts this many columns right of its mark

constexpr std::array<uint8_t, 6> kEndKeys = {host::kScanF1,  host::kScanEsc, host::kScanEsc,
                                             host::kScanEsc, host::kScanEsc, host::kScanEsc};

struct Style {
    std::string_view label;
    // A size stored only as StyleIndex 3 gives the presence bits 0x08, which meet 0xAA and 0xCC,
    // so both the Bold and the Italic row are shown.
    uint8_t mask;  // bit s: StyleIndex s carries this style
    // Not a StyleIndex: Normal has a bit of its own here, so Bold and Italic together make 2 + 4 =
    // 6.
    uint8_t bit;   // what a marked row adds to the wanted style
};
// In the order in which the style column shows them.
constexpr std::array<Style, kStyleRows> kStyles = {{
    {"Normal   ", 0x01, 1},
    {"Bold     ", 0xAA, 2},
    {"Italic   ", 0xCC, 4},
    {"Underline", 0xF0, 8},
}};

constexpr uint8_t kButtonContinue = 1;
constexpr uint8_t kButtonCancel = 2;

// Changes the zone list and its byte table together, but does not tell the host; reregisterZones
// has to follow once the table has been registered.
void setZoneRows(ChooseFontListState& state, uint8_t zone, uint8_t rows, uint16_t lastRowItems) {
    state.zones[zone].rows = rows;
    state.zones[zone].lastRowItems = lastRowItems;
    host::writeZoneTable(state.zoneTable, state.zones);
}

// Items count from 1, so 0 is refused. The parameters are int so that callers narrow a value only
// after it has passed.
bool inRange(int value, int count) {
    return value >= 1 && value <= count;
}

// The fonts the list shows: the directory never holds more than the font rows, but the rows
// are never passed.
uint8_t fontCount(ChooseFontList& list) {
    return std::min<uint8_t>(list.library.state.header.fontCount(), kFontRows);
}

// Keeps the flag and the screen in step. Code that sets `marked` directly must see to the
// redrawing itself.
void drawMark(ChooseFontList& list, ListRow& row, bool marked) {
    row.marked = marked ? 1 : 0;
    list.host().drawMark(row.row, row.column, marked ? host::kGlyphTicked : host::kGlyphEmpty);
}

void drawLabel(ChooseFontList& list, const ListRow& row, host::Text label) {
    list.host().writeText(row.row, static_cast<uint8_t>(row.column + kLabelShift), label);
}

// Sets currentFont and the size rows, and patches the font and size zones to match.
void listSizes(ChooseFontList& list, uint16_t font) {
    ChooseFontListState& state = list.state;
    library::SizeList sizes = library::listSizes(list.library, font);
    state.currentFont = font;
    // Limited before the copy, so sizeRows cannot overrun. Rows past sizeCount keep old values,
    // which the loops over sizeCount do not reach.
    state.sizeCount = std::min<uint8_t>(sizes.sizeCount, kSizeRows);
    for (size_t k = 0; k < state.sizeCount; ++k)
        state.sizeRows[k].value = sizes.sizeIndexes[k];
    setZoneRows(state, kZoneFonts, fontCount(list), 1);
    // Two sizes share a row: five sizes give (5 + 1) / 2 = 3 rows with one item in the last, four
    // give 2 rows with two.
    setZoneRows(state, kZoneSizes, static_cast<uint8_t>((state.sizeCount + 1) / 2),
                state.sizeCount % 2 == 1 ? 1 : 2);
}

// Marks the first size whatever currentSize says, so callers set currentSize to 1 before they come
// here.
void drawSizeColumn(ChooseFontList& list) {
    ChooseFontListState& state = list.state;
    // Cleared first because the previous font may have had more sizes, whose rows would otherwise
    // stay on the screen.
    list.host().clearCells(7, 35, 15, 13);
    for (size_t k = 0; k < state.sizeCount; ++k) {
        ListRow& row = state.sizeRows[k];
        drawMark(list, row, k == 0);
        if (row.value < library::kSizeCount)
            drawLabel(list, row, host::text(library::kSizeLabels[row.value]));
    }
}

// Finds which styles the current size holds and lists only those, packed from the top. Row k is
// therefore the k-th style shown, not a fixed style, and shownStyleBits[k] records which one it
// is. Without a valid size the column stays empty.
void drawStyleColumn(ChooseFontList& list) {
    ChooseFontListState& state = list.state;
    state.normalPresent = 0;
    list.host().clearCells(7, 52, 12, 7);

    uint8_t present = 0;
    if (inRange(state.currentSize, state.sizeCount)) {
        library::FontEntry entry = list.library.state.directory.entry(state.currentFont);
        // currentSize is a position in the list; the directory needs the size's own index. A
        // result of kSizeCount or more stops the loop below before it asks for a block.
        uint8_t sizeIndex = library::findSizeSlot(entry, state.currentSize);
        for (uint32_t s = 0; s < library::kStyleCount && sizeIndex < library::kSizeCount; ++s)
            if (entry.blockOffset(sizeIndex, s) != 0)
                present = static_cast<uint8_t>(present | 1u << s);
    }
    state.stylesPresent = present;
    state.normalPresent = present & 0x01;

    for (ListRow& row : state.styleRows) {
        row.value = 0;
        row.marked = 0;
    }
    state.shownStyleBits.fill(0);
    state.styleCount = 0;
    for (const Style& style : kStyles) {
        if ((style.mask & present) == 0) continue;
        // styleCount already includes this row when it is compared with the 1-based currentStyle
        // below. With only Bold and Underline present, rows 0 and 1 get the bits 2 and 8.
        size_t k = state.styleCount++;
        ListRow& row = state.styleRows[k];
        row.value = 1;
        drawMark(list, row, state.styleCount == state.currentStyle);
        drawLabel(list, row, host::text(style.label));
        state.shownStyleBits[k] = style.bit;
    }
    setZoneRows(state, kZoneStyles, state.styleCount, 1);
}

void drawChooseWindow(ChooseFontList& list) {
    host::HostServices& host = list.host();
    host.saveRect(kWindowTop, kWindowLeft, kWindowBottom, kWindowRight);
    host.drawFrame(kWindowTop, kWindowLeft, kWindowBottom, kWindowRight,
                   host::text(" Choose a Font "));

    host.writeText(5, 13, host::text("Font Name"));
    // The underlines are in pixels: 104 is column 13 times 8, and 176 is nine characters further
    // on, the length of the heading above. Moving a heading means moving its line.
    host.drawLine(104, 48, 176);
    host.writeText(5, 36, host::text("Point Size"));
    host.drawLine(288, 48, 368);
    host.writeText(5, 54, host::text("Style"));
    host.drawLine(432, 48, 472);

    host.drawButton(17, 52, host::text(" Continue"), 9);
    host.drawButton(20, 52, host::text(" Cancel"), 9);

    ChooseFontListState& state = list.state;
    for (uint8_t font = 1; font <= fontCount(list); ++font) {
        ListRow& row = state.fontRows[font - 1U];
        drawMark(list, row, font == state.currentFont);
        drawLabel(list, row, list.library.state.directory.entry(font).name());
    }
    drawSizeColumn(list);
    drawStyleColumn(list);
}

void redrawFontMarks(ChooseFontList& list) {
    ChooseFontListState& state = list.state;
    for (uint8_t font = 1; font <= fontCount(list); ++font)
        drawMark(list, state.fontRows[font - 1U], font == state.currentFont);
}

// Changes only the flags and draws nothing; applyFont redraws all three columns afterwards.
void resetMarks(ChooseFontList& list) {
    ChooseFontListState& state = list.state;
    for (size_t k = 0; k < kFontRows; ++k)
        state.fontRows[k].marked = k + 1 == state.currentFont ? 1 : 0;
    for (ListRow& row : state.sizeRows)
        row.marked = 0;
    for (ListRow& row : state.styleRows)
        row.marked = 0;
    state.shownStyleBits.fill(0);
}

// The host keeps the zones as they were when the table was registered, so a column that has
// been redrawn with other counts reaches the pointer only when the table is registered again.
void reregisterZones(ChooseFontList& list) {
    shell::registerPointerZones(list.shell(), list.state.zoneTable);
}

// currentFont is already set.
void applyFont(ChooseFontList& list) {
    // The order matters: listSizes fills the rows that drawSizeColumn shows, currentSize must be 1
    // before drawStyleColumn looks up its blocks, and registration comes last because both columns
    // patch the zone table. Choosing the current font again also returns to its first size and
    // style.
    ChooseFontListState& state = list.state;
    resetMarks(list);
    listSizes(list, state.currentFont);
    redrawFontMarks(list);
    state.currentSize = 1;
    state.currentStyle = 1;
    drawSizeColumn(list);
    drawStyleColumn(list);
    reregisterZones(list);
}

// currentSize is already set.
void moveSizeMark(ChooseFontList& list) {
    ChooseFontListState& state = list.state;
    for (size_t k = 0; k < state.sizeCount; ++k) {
        // At most one size is marked at a time, so the search can stop at the first mark.
        if (state.sizeRows[k].marked == 0) continue;
        drawMark(list, state.sizeRows[k], false);
        break;
    }
    drawMark(list, state.sizeRows[state.currentSize - 1U], true);
    // Set before the redraw, which marks exactly this row; a combination of styles marked for the
    // old size is dropped.
    state.currentStyle = 1;
    drawStyleColumn(list);
    reregisterZones(list);
}

// currentStyle is already set. Normal excludes the other three, which combine freely; the
// last marked style stays marked.
void toggleStyle(ChooseFontList& list) {
    ChooseFontListState& state = list.state;
    ListRow& current = state.styleRows[state.currentStyle - 1U];
    // Counts the marked rows, plus the current one if it is about to be marked. Unmarking the only
    // marked row gives 1 and is refused; marking a second gives 2 and goes ahead. This relies on
    // drawStyleColumn having left one row marked.
    int count = current.marked == 0 ? 1 : 0;
    for (size_t k = 0; k < state.styleCount; ++k)
        count += state.styleRows[k].marked;
    if (count <= 1) return;

    drawMark(list, current, current.marked == 0);
    // Normal comes first in kStyles, so when it is present it is row 1. When it is absent, row 1
    // is an ordinary style and nothing excludes anything.
    if (state.normalPresent != 1) return;
    if (state.currentStyle != 1) {
        if (state.styleRows[0].marked != 0) drawMark(list, state.styleRows[0], false);
        return;
    }
    for (size_t k = 1; k < state.styleCount; ++k)
        if (state.styleRows[k].marked != 0) drawMark(list, state.styleRows[k], false);
}

// The marked style rows' bits, combined.
uint8_t markedStyleBits(const ChooseFontListState& state) {
    uint8_t bits = 0;
    for (size_t k = 0; k < state.styleCount; ++k)
        if (state.styleRows[k].marked != 0)
            bits = static_cast<uint8_t>(bits | state.shownStyleBits[k]);
    return bits;
}

// The choice each zone runs, by listZone: columns, item rows and columns, the first item's row
// and column, the row and column gaps. The item count and the first highlighted item follow
// the list.
struct ZoneChoice {
    uint8_t columns;
    uint16_t itemHeight, itemWidth;
    uint8_t row, column, rowGap, columnGap;
};
// Indexed by zone number, and the cells must match the drawing: height 1 plus gap 1 gives the
// rows' step of 2, and for the buttons 2 + 1 puts them on rows 17 and 20.
constexpr std::array<ZoneChoice, 4> kZoneChoices = {{
    {1, 1, 21, 7, 10, 1, 0},   // font names
    {2, 1, 7, 7, 34, 1, 1},    // sizes
    {1, 1, 13, 7, 51, 1, 0},   // styles
    {1, 2, 11, 17, 52, 1, 0},  // buttons
}};

host::ChoiceParams choiceParams(ChooseFontList& list) {
    const ChooseFontListState& state = list.state;
    const std::array<uint8_t, 4> items = {fontCount(list), state.sizeCount, state.styleCount, 2};
    const std::array<uint8_t, 4> highlighted = {static_cast<uint8_t>(state.currentFont),
                                                state.currentSize, state.currentStyle, 0};
    const uint8_t zone = std::min(state.listZone, kZoneButtons);
    const ZoneChoice& c = kZoneChoices[zone];
    return {.items = items[zone],
            .firstHighlighted = highlighted[zone],
            .columns = c.columns,
            .itemHeight = c.itemHeight,
            .itemWidth = c.itemWidth,
            .row = c.row,
            .column = c.column,
            .rowGap = c.rowGap,
            .columnGap = c.columnGap,
            .bp = 0};
}

// Again runs another choice, Cancel ends the list without a block, and Choose looks up the block
// and then ends the list.
enum class Step : uint8_t { Again, Cancel, Choose };

Step pressButton(uint8_t button) {
    if (button == kButtonContinue) return Step::Choose;
    if (button == kButtonCancel) return Step::Cancel;
    return Step::Again;
}

// An item outside what the list shows is passed over: the list stays as it is.
void chooseFont(ChooseFontList& list, int font) {
    if (!inRange(font, fontCount(list))) return;
    list.state.currentFont = static_cast<uint16_t>(font);
    applyFont(list);
}

void chooseSize(ChooseFontList& list, int size) {
    if (!inRange(size, list.state.sizeCount)) return;
    list.state.currentSize = static_cast<uint8_t>(size);
    moveSizeMark(list);
}

void chooseStyle(ChooseFontList& list, int style) {
    if (!inRange(style, list.state.styleCount)) return;
    list.state.currentStyle = static_cast<uint8_t>(style);
    toggleStyle(list);
}

Step actOnClick(ChooseFontList& list, const host::PointerReport& click) {
    ChooseFontListState& state = list.state;
    if (click.zone > kZoneButtons) return Step::Again;
    // The clicked zone becomes the current one even if the click picks no item, so the next choice
    // runs there.
    state.listZone = click.zone;
    switch (click.zone) {
        case kZoneFonts:
            chooseFont(list, click.itemRow);
            return Step::Again;
        case kZoneSizes:
            // Row 3, column 1 is size (3 - 1) * 2 + 1 = 5. The column is tested first, since a
            // column 3 in row 1 would otherwise pass for size 3 of the next row. An empty last
            // cell is refused by chooseSize.
            if (click.itemRow >= 1 && inRange(click.itemColumn, 2))
                chooseSize(list, (click.itemRow - 1) * 2 + click.itemColumn);
            return Step::Again;
        case kZoneStyles:
            chooseStyle(list, click.itemRow);
            return Step::Again;
        default:
            return pressButton(click.itemRow);
    }
}

// F1, a click and Enter are dealt with first, whatever the zone. The keys that are left either
// move between zones or end the list.
Step actOnKey(ChooseFontList& list, const host::ChoiceResult& choice) {
    ChooseFontListState& state = list.state;
    uint8_t key = choice.endCode;
    if (key == host::kScanF1) {
        shell::showHelpBox(list.shell());
        return Step::Again;
    }
    if (key == host::kPointerEvent) return actOnClick(list, list.host().pointerReport());
    if (key == host::kScanEnter) {
        switch (state.listZone) {
            case kZoneFonts:
                chooseFont(list, choice.item);
                return Step::Again;
            case kZoneSizes:
                chooseSize(list, choice.item);
                return Step::Again;
            case kZoneStyles:
                chooseStyle(list, choice.item);
                return Step::Again;
            default:
                return pressButton(choice.item);
        }
    }
    if (state.listZone == kZoneButtons) {
        if (key == host::kScanEsc) return Step::Cancel;
        // From the buttons, Up goes back to the styles and the remaining keys wrap round to the
        // fonts.
        state.listZone = key == host::kScanUp ? kZoneStyles : kZoneFonts;
        return Step::Again;
    }
    if (key == host::kScanUp || key == host::kScanLeft) {
        state.listZone =
            state.listZone == kZoneFonts ? kZoneButtons : static_cast<uint8_t>(state.listZone - 1);
        return Step::Again;
    }
    if (key == host::kScanRight || key == host::kScanDown) {
        // Cannot run past the last zone, because the buttons were handled above.
        state.listZone = static_cast<uint8_t>(state.listZone + 1);
        return Step::Again;
    }
    // Esc arrives here from the three columns, as does an end code without a case of its own.
    return Step::Cancel;
}

// Runs the zones' choices until Continue, Cancel or a key that ends the list; the block that
// Continue names, or nothing.
library::BlockLocation runChoiceLoop(ChooseFontList& list, dos::Handle handle) {
    shell::Shell& shell = list.shell();
    host::HostServices& host = list.host();
    ChooseFontListState& state = list.state;

    host.setEndKeys(kEndKeys);
    // The moves between zones in actOnKey depend on arrow keys coming back as end codes. The
    // setting is put back to kArrowPasses when the loop is over.
    host.setArrowEndKeys(host::kArrowEnds, host::kArrowEnds, host::kArrowEnds, host::kArrowEnds);
    state.listZone = kZoneButtons;
    // Returned as it stands when the user cancels or the lookup fails.
    library::BlockLocation chosen;
    for (bool first = true;; first = false) {
        if (!first) {
            shell::showPointer(shell);
            host.setEndKeys(kEndKeys);
        }
        host::ChoiceResult choice = host.runChoice(choiceParams(list));
        shell.state.lastKey = choice.endCode;
        // Hidden before the step acts, since that may redraw columns; the next pass shows it
        // again.
        shell::hidePointer(shell);
        Step step = actOnKey(list, choice);
        if (step == Step::Again) continue;
        if (step == Step::Choose) {
            const library::Result<library::BlockLocation> found = library::findBlock(
                list.library, handle, state.currentFont, state.currentSize, markedStyleBits(state));
            // A failed lookup shows its message and then ends the list too; the user is not
            // returned to the choice.
            if (found.ok())
                chosen = found.value;
            else
                shell::showMessage(shell, library::statusText(found.status));
        }
        break;
    }
    shell::clearPointerZones(shell);
    host.setArrowEndKeys(host::kArrowPasses, host::kArrowPasses, host::kArrowPasses,
                         host::kArrowPasses);
    host.resetInput();
    return chosen;
}

}  // namespace

// Screen positions are fixed here once; a run resets only values and marks. Size k = 3, for
// example, sits on row 7 + 2 * 1 = 9 in column 43.
ChooseFontListState::ChooseFontListState() {
    for (size_t k = 0; k < kFontRows; ++k)
        fontRows[k] = {.value = 0, .row = static_cast<uint8_t>(7 + 2 * k), .column = 11};
    // Two sizes to a screen row, filled row by row.
    for (size_t k = 0; k < kSizeRows; ++k)
        sizeRows[k] = {.value = 0,
                       .row = static_cast<uint8_t>(7 + 2 * (k / 2)),
                       .column = static_cast<uint8_t>(k % 2 == 0 ? 35 : 43)};
    for (size_t k = 0; k < kStyleRows; ++k)
        styleRows[k] = {.value = 0, .row = static_cast<uint8_t>(7 + 2 * k), .column = 52};

    zones = kListZoneLayout;
    host::writeZoneTable(zoneTable, zones);
}

library::ChosenBlock runChooseFontList(ChooseFontList& list, dos::Handle handle) {
    shell::Shell& shell = list.shell();
    host::HostServices& host = list.host();
    ChooseFontListState& state = list.state;

    shell::detectPointer(shell);
    host.refreshPointer();
    shell::hidePointer(shell);

    const library::Status read = library::readDirectory(list.library, handle).status;
    if (read == library::Status::NoFonts) shell::showNoFontsBox(shell, library::kNoFontsText);
    if (read != library::Status::NoFonts && read != library::Status::Done)
        shell::showMessage(shell, library::statusText(read));
    // The font returned here is still the one from an earlier run, as currentFont has not been set
    // yet; length 0 tells that nothing was chosen.
    if (read != library::Status::Done)
        return {.dataOffset = 0, .length = 0, .font = state.currentFont};

    // Nothing of an earlier run is left marked.
    for (std::span<ListRow> rows :
         {std::span<ListRow>(state.fontRows), std::span<ListRow>(state.sizeRows),
          std::span<ListRow>(state.styleRows)})
        for (ListRow& row : rows) {
            row.value = 0;
            row.marked = 0;
        }
    for (size_t k = 0; k < fontCount(list); ++k)
        state.fontRows[k].value = 1;
    state.currentSize = 1;
    state.currentStyle = 1;
    // Has to come before the drawing, which needs currentFont and the size rows. Registration
    // waits until after it, because drawing the styles sets their zone rows.
    listSizes(list, 1);
    drawChooseWindow(list);
    shell::registerPointerZones(shell, state.zoneTable);
    shell::showPointer(shell);

    library::BlockLocation chosen = runChoiceLoop(list, handle);

    // Released only now, since the loop reads the directory for each redraw and for the final
    // lookup.
    library::releaseDirectory(list.library);
    shell::hidePointer(shell);
    host.restoreRect(kWindowTop, kWindowLeft, kWindowBottom, kWindowRight);
    return {.dataOffset = chosen.dataOffset, .length = chosen.length, .font = state.currentFont};
}

library::ChosenBlock viewFile(ChooseFontList& list) {
    library::Library& lib = list.library;
    ChooseFontListState& state = list.state;
    // Cleared first, so a file that cannot be opened does not leave the previous choice in the
    // state.
    state.chosenDataOffset = 0;
    state.chosenLength = 0;

    // Viewing never writes, so a library without write permission can still be viewed.
    dos::Result<dos::OpenFile> opened = dos::OpenFile::take(
        lib.dos(), library::openOrCreate(lib, library::pathText(lib.state.libraryPath),
                                         dos::Access::Read, library::Report::Silent));
    if (!opened.ok()) {
        shell::showMessage(list.shell(), library::messageText(library::kFontFileNotFound));
        return {.dataOffset = 0, .length = 0, .font = state.currentFont};
    }

    // Must surround the whole run, which saves the cells under the window and restores them before
    // it returns.
    shell::ScopedSaveBuffer saved(list.shell(), kSaveColumns, kSaveRows);
    // Taken before the directory is read, so that it describes the file the list was made from. If
    // it fails, chosen.listed keeps its initial value.
    const dos::Result<dos::FileStamp> listed = lib.dos().stamp(opened.value.handle());
    library::ChosenBlock chosen = runChooseFontList(list, opened.value.handle());
    if (listed.ok()) chosen.listed = listed.value;
    state.chosenDataOffset = chosen.dataOffset;
    state.chosenLength = chosen.length;
    saved.pop();
    opened.value.close();
    return chosen;
}

}  // namespace dialogs
