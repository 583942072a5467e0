#include "dialogs/AddFont.h"

#include <algorithm>
#include <optional>

#include "chooser/FileChooser.h"
#include "library/Rewrite.h"
#include "library/Store.h"

namespace dialogs {

namespace {

constexpr std::string_view kTitle = " Add a Font ";
constexpr uint8_t kTop = 2, kLeft = 7, kBottom = 21, kRight = 71;
constexpr uint8_t kWidth = kRight - kLeft + 1;   // 65
constexpr uint8_t kHeight = kBottom - kTop + 1;  // 20
constexpr uint16_t kX0 = kLeft * 8, kY0 = kTop * 8;
constexpr uint8_t kNameRow = 3, kNameColumn = 15;
constexpr uint8_t kNameLength = 20;

constexpr uint8_t kItemNormal = 3, kItemUnderline = 6;
constexpr uint8_t kContinueButton = 1;

constexpr std::array<uint8_t, 7> kBoxColumns = {14, 21, 28, 35, 42, 49, 56};

// The option grid's rows: a heading (or none) and the labels of its two boxes, at columns 14
// and 35, each label three columns to the right of its box.
struct OptionRow {
    uint8_t row;
    std::string_view heading, leftLabel, rightLabel;
};
constexpr std::array<OptionRow, 4> kOptionRows = {{
    {9, "Proportional", "Yes", "No"},
    {11, "Style", "Normal", "Bold"},
    {13, "", "Italic", "Underline"},
    {15, "Print Font?", "Yes", "No"},
}};
constexpr std::array<uint8_t, 2> kOptionBoxColumns = {14, 35};

// Window positions are screen positions less the window's corner.
constexpr uint8_t screenRow(uint8_t row) {
    return static_cast<uint8_t>(kTop + row);
}
constexpr uint8_t screenColumn(uint8_t column) {
    return static_cast<uint8_t>(kLeft + column);
}

// The choices of the point sizes, the option grid and the buttons (fields 1 to 3): each grid
// item begins one column to the left of its box. The item highlighted first is set per run.
constexpr std::array<host::ChoiceParams, 3> kFieldChoices = {{
    {.items = 14,
     .columns = 7,
     .itemHeight = 1,
     .itemWidth = 6,
     .row = screenRow(5),
     .column = screenColumn(13),
     .rowGap = 1,
     .columnGap = 1},
    {.items = 8,
     .columns = 2,
     .itemHeight = 1,
     .itemWidth = 13,
     .row = screenRow(9),
     .column = screenColumn(13),
     .rowGap = 1,
     .columnGap = 8},
    {.items = 2,
     .columns = 2,
     .itemHeight = 2,
     .itemWidth = 11,
     .row = screenRow(17),
     .column = screenColumn(14),
     .rowGap = 0,
     .columnGap = 11},
}};

// The command's objects, as one reference. The lifetimes of both exceed the command.
struct Command {
    chooser::Chooser& chooser;
    AddFontState& state;
    library::Library& library() { return chooser.library; }
    shell::Shell& shell() { return chooser.shell(); }
    host::HostServices& host() { return chooser.shell().host; }
    uint8_t& focus() { return state.focus; }
    // The form's, while it is open.
    std::optional<shell::ScopedSaveBuffer> saved{};
    std::optional<shell::ScopedOrigin> origin{};
};

void drawEmptyBox(Command& c, uint8_t row, uint8_t column) {
    c.host().drawMark(screenRow(row), screenColumn(column), host::kGlyphEmpty);
}

void writeLabel(Command& c, uint8_t row, uint8_t column, std::string_view text) {
    c.host().writeLines(screenRow(row), screenColumn(column), host::text(text));
}

// The zones of the fields, window-relative: x, y, item width and height, columns, rows,
// horizontal and vertical gaps, items in the last row.
constexpr std::array<host::GridZone, 3> kFieldZones = {{
    {.x = 104,
     .y = 40,
     .itemWidth = 48,
     .itemHeight = 8,
     .zone = kSizeField,
     .columns = 7,
     .rows = 2,
     .columnGap = 8,
     .rowGap = 8,
     .lastRowItems = 7},
    {.x = 104,
     .y = 72,
     .itemWidth = 104,
     .itemHeight = 8,
     .zone = kOptionField,
     .columns = 2,
     .rows = 4,
     .columnGap = 64,
     .rowGap = 8,
     .lastRowItems = 2},
    {.x = 112,
     .y = 136,
     .itemWidth = 88,
     .itemHeight = 16,
     .zone = kButtonField,
     .columns = 2,
     .rows = 1,
     .columnGap = 88,
     .rowGap = 0,
     .lastRowItems = 2},
}};

// Fills the form's zone table from the window's corner pixel.
void fillZones(Command& c) {
    std::array<host::Zone, 1 + kFieldZones.size()> zones;
    const shell::PixelRect name = shell::placePixels(kX0, kY0, 120, 24, 288, 31);
    zones[0] = host::RectZone{.left = name.left,
                              .top = name.top,
                              .right = name.right,
                              .bottom = name.bottom,
                              .zone = kNameField,
                              .endCode = host::kPointerEvent};
    for (size_t i = 0; i < kFieldZones.size(); ++i) {
        host::GridZone zone = kFieldZones[i];
        const shell::PixelRect at = shell::placePixels(
            kX0, kY0, zone.x, zone.y, static_cast<uint16_t>(zone.x + zone.itemWidth - 1),
            static_cast<uint16_t>(zone.y + zone.itemHeight - 1));
        zone.x = at.left;
        zone.y = at.top;
        zones[1 + i] = zone;
    }
    host::writeZoneTable(c.state.zones, zones);
}

void drawForm(Command& c) {
    shell::Shell& sh = c.shell();
    host::HostServices& h = c.host();
    AddFontState& st = c.state;
    const shell::WindowRect p =
        shell::placeInWindow(sh.state.origins.current(), kTop, kLeft, kBottom, kRight);
    shell::hidePointer(sh);
    c.saved.emplace(sh, kWidth, kHeight);
    h.saveRect(p.top, p.left, p.bottom, p.right);
    h.drawFrame(p.top, p.left, p.bottom, p.right, host::text(kTitle));
    c.origin.emplace(sh, kTop, kLeft);

    writeLabel(c, kNameRow, 1, "Font Name");
    if (c.library().state.addMode == library::kNewFont)
        defaultFontName(library::pathText(c.chooser.state.chosenPath), st.answers.fontName);
    h.writeText(screenRow(kNameRow), screenColumn(kNameColumn), st.answers.fontName);
    h.drawPixelFrame(kX0 + 112, kY0 + 20, kX0 + 288, kY0 + 33);

    writeLabel(c, 5, 1, "Point Size");
    for (size_t i = 0; i < library::kSizeLabels.size(); ++i) {
        const auto row = static_cast<uint8_t>(i < 7 ? 5 : 7);
        const uint8_t column = kBoxColumns[i % 7];
        drawEmptyBox(c, row, column);
        writeLabel(c, row, static_cast<uint8_t>(column + 3), library::kSizeLabels[i]);
    }

    // The Style boxes' places are kept for the tick rules.
    for (size_t r = 0; r < kOptionRows.size(); ++r) {
        const OptionRow& row = kOptionRows[r];
        if (!row.heading.empty()) writeLabel(c, row.row, 1, row.heading);
        for (size_t side = 0; side < 2; ++side) {
            const uint8_t column = kOptionBoxColumns[side];
            drawEmptyBox(c, row.row, column);
            writeLabel(c, row.row, static_cast<uint8_t>(column + 3),
                       side == 0 ? row.leftLabel : row.rightLabel);
            if (r == 1 || r == 2)
                st.styleBoxes[2 * (r - 1) + side] = {screenRow(row.row), screenColumn(column)};
        }
    }
    h.drawButton(screenRow(17), screenColumn(14), host::text(" Continue"), 9);
    h.drawButton(screenRow(17), screenColumn(36), host::text(" Cancel"), 9);

    fillZones(c);
    h.setArrowEndKeys(host::kArrowEnds, host::kArrowEnds, host::kArrowPasses, host::kArrowPasses);
    c.focus() = kNameField;
    st.fieldRunLast = kNameField;
    h.setEndKeys({host::kScanEsc, host::kScanF1, host::kScanF1, host::kScanF1, host::kScanF1,
                  host::kScanF1});
    shell::showPointer(sh);
    shell::registerPointerZones(sh, st.zones);
}

// Runs the focused field: the name editor, or a choice over a grid or the buttons.
void runField(Command& c) {
    shell::ShellState& s = c.shell().state;
    host::HostServices& h = c.host();
    AddFontState& st = c.state;
    if (c.focus() == kNameField) {
        h.setEndKeys({host::kScanUp, host::kScanDown, host::kScanEsc, host::kPointerEvent,
                      host::kScanF1, host::kScanF1});
        const uint8_t column = screenColumn(kNameColumn);
        host::EditResult edit = h.editText(st.answers.fontName, screenRow(kNameRow), column,
                                           static_cast<uint8_t>(column + kNameLength));
        st.answers.fontNameLength = edit.length;
        s.lastKey = edit.endKey;
        h.resetInput();
        h.setEndKeys({host::kScanF1, host::kScanEsc, host::kScanEsc, host::kScanEsc, host::kScanEsc,
                      host::kScanEsc});
        return;
    }
    host::ChoiceParams params = kFieldChoices[c.focus() - kSizeField];
    if (c.focus() == kSizeField) params.firstHighlighted = st.answers.sizeChoice;
    if (c.focus() == kOptionField) params.firstHighlighted = s.lastItem;
    host::ChoiceResult choice = h.runChoice(params);
    s.lastItem = choice.item;
    s.lastKey = choice.endCode;
    if (c.focus() == kSizeField || c.focus() == kOptionField)
        st.currentItem = {choice.row, choice.column};
}

// Takes a click as 6Ah reports it: the zone hit becomes the focus and its item lastItem. False
// when the report names no zone or item of the form: the click is then passed over.
bool takePointerEvent(Command& c) {
    shell::ShellState& s = c.shell().state;
    host::PointerReport report = c.host().pointerReport();
    uint8_t item = 0, items = 0;
    switch (report.zone) {
        case kNameField:
            break;
        case kSizeField:
            item = static_cast<uint8_t>((report.itemRow - 1) * 7 + report.itemColumn);
            items = 14;
            break;
        case kOptionField:
            item = static_cast<uint8_t>((report.itemRow - 1) * 2 + report.itemColumn);
            items = 8;
            break;
        case kButtonField:
            item = report.itemColumn;
            items = 2;
            break;
        default:
            return false;
    }
    if (report.zone != kNameField && (report.itemRow < 1 || item < 1 || item > items)) return false;
    s.lastKey = report.key;
    c.focus() = report.zone;
    if (report.zone == kNameField) return true;
    s.lastItem = item;
    c.state.currentItem = {static_cast<uint8_t>(report.y / 8), static_cast<uint8_t>(report.x / 8)};
    return true;
}

// The single-choice rule: the row's ticked box, if any, empty; the current item's box ticked.
void tickOnly(host::HostServices& h, const CellPosition& item, CellPosition& ticked) {
    if (ticked != CellPosition{}) h.drawMark(ticked.row, ticked.column, host::kGlyphEmpty);
    ticked = {item.row, static_cast<uint8_t>(item.column + 1)};
    h.drawMark(ticked.row, ticked.column, host::kGlyphTicked);
}

// Normal, Bold, Italic and Underline, in the order of the Style boxes.
uint8_t& styleFlag(Answers& a, size_t style) {
    switch (style) {
        case 0:
            return a.styleNormal;
        case 1:
            return a.styleBold;
        case 2:
            return a.styleItalic;
        default:
            return a.styleUnderline;
    }
}

void drawStyle(host::HostServices& h, const CellPosition& box, uint8_t flag) {
    h.drawMark(box.row, box.column, flag != 0 ? host::kGlyphTicked : host::kGlyphEmpty);
}

enum class Outcome : uint8_t { Open, Closed, Written };

// The buttons: Continue stores the font, and a refusal keeps the form open; Cancel closes it.
Outcome pressButton(Command& c) {
    shell::Shell& sh = c.shell();
    if (sh.state.lastItem != kContinueButton) return Outcome::Closed;
    library::Library& lib = c.library();
    AddFontState& st = c.state;
    if (checkAnswers(sh, st.answers, lib.state.header) != library::kNoMessage) return Outcome::Open;
    // "One moment please..." goes up once the library's new file is being written, and is down
    // before any message: a store refused before the write shows none. A library replaced whose
    // folder could not be flushed is written: it is the new one.
    shell::BusyNotice notice(sh);
    const library::Result<> stored = library::storeFont(
        lib, blockOf(st.answers), st.source.handle(), [&notice] { notice.show(); });
    notice.hide();
    sh.state.statusCode = library::messageFor(stored.status);
    if (stored.ok()) return Outcome::Written;
    shell::showMessage(sh, library::statusText(stored.status));
    return Outcome::Closed;
}

// What a pass of the input loop does with the key that ended its field.
Outcome reactToKey(Command& c) {
    shell::Shell& sh = c.shell();
    shell::ShellState& s = sh.state;
    AddFontState& st = c.state;
    shell::hidePointer(sh);
    if (shell::moveFocus(s.lastKey, c.focus(), kNameField, kButtonField)) return Outcome::Closed;
    if (s.lastKey == host::kScanF1) {
        shell::showHelpBox(sh);
        return Outcome::Open;
    }
    if (s.lastKey == host::kPointerEvent && !takePointerEvent(c)) return Outcome::Open;
    if (c.focus() == kButtonField &&
        (s.lastKey == host::kScanEnter || s.lastKey == host::kPointerEvent))
        return pressButton(c);
    if ((st.fieldRunLast == kSizeField || st.fieldRunLast == kOptionField) &&
        s.lastKey == host::kScanEnter)
        applyChoice(sh, st, st.fieldRunLast);
    else if ((c.focus() == kSizeField || c.focus() == kOptionField) &&
             s.lastKey == host::kPointerEvent)
        applyChoice(sh, st, c.focus());
    st.fieldRunLast = c.focus();
    // The option grid opens on the current choice of the row the focus came in by.
    if (c.focus() == kOptionField) {
        if (s.lastKey == host::kScanUp) s.lastItem = st.answers.printChoice;
        if (s.lastKey == host::kScanDown) s.lastItem = st.answers.proportionalChoice;
    }
    return Outcome::Open;
}

void closeForm(Command& c) {
    shell::Shell& sh = c.shell();
    AddFontState& st = c.state;
    clearAnswers(st.answers);
    st.tickedSize = st.tickedProportional = st.tickedPrint = {};
    shell::hidePointer(sh);
    shell::clearPointerZones(sh);
    // Up and Down must not go on ending the choices of the dialogs that follow.
    sh.host.setArrowEndKeys(host::kArrowPasses, host::kArrowPasses, host::kArrowPasses,
                            host::kArrowPasses);
    c.origin.reset();
    sh.host.restoreRect(kTop, kLeft, kBottom, kRight);
    c.saved.reset();
    st.source.close();
    library::releaseRewriteState(c.library());
}

// Ends the command before the form: nothing of it may stay behind.
void endEarly(Command& c) {
    library::releaseRewriteState(c.library());
    c.state.source.close();
    clearAnswers(c.state.answers);
}

}  // namespace

void defaultFontName(std::string_view path, FontName& fontName) {
    const size_t slash = path.find_last_of('\\');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    name = name.substr(0, std::min(name.find('.'), name.size()));
    name = name.substr(0, std::min<size_t>(name.size(), fontName.size() - 1));
    std::fill(fontName.begin(), fontName.end(), uint8_t{0});
    std::copy(name.begin(), name.end(), fontName.begin());
}

void applyChoice(shell::Shell& shell, AddFontState& state, uint8_t field) {
    host::HostServices& h = shell.host;
    Answers& a = state.answers;
    const uint8_t item = shell.state.lastItem;
    if (field == kSizeField) {
        if (item < 1 || item > library::kSizeCount) return;
        tickOnly(h, state.currentItem, state.tickedSize);
        a.sizeChoice = item;
        return;
    }
    if (field != kOptionField) return;
    if (item == kProportionalYes || item == kProportionalNo) {
        tickOnly(h, state.currentItem, state.tickedProportional);
        a.proportionalChoice = item;
    } else if (item == kPrintYes || item == kPrintNo) {
        tickOnly(h, state.currentItem, state.tickedPrint);
        a.printChoice = item;
    } else if (item == kItemNormal) {
        // Normal excludes the other three.
        for (size_t style = 1; style < 4; ++style) {
            uint8_t& flag = styleFlag(a, style);
            if (flag == 1) {
                flag = 0;
                drawStyle(h, state.styleBoxes[style], 0);
            }
        }
        a.styleNormal = 1;
        drawStyle(h, state.styleBoxes[0], 1);
    } else if (item > kItemNormal && item <= kItemUnderline) {
        if (a.styleNormal == 1) {
            a.styleNormal = 0;
            drawStyle(h, state.styleBoxes[0], 0);
        }
        const size_t style = item - kItemNormal;
        uint8_t& flag = styleFlag(a, style);
        flag = flag == 1 ? 0 : 1;
        drawStyle(h, state.styleBoxes[style], flag);
    }
}

void addFont(chooser::Chooser& chooser, AddFontState& state) {
    Command c{chooser, state};
    library::Library& lib = c.library();
    shell::Shell& sh = c.shell();
    if (chooser::pickFontFile(chooser) != chooser::kChosen) return;

    // Read only: a source that is missing or cannot be read ends the command before the library
    // is touched.
    dos::Result<dos::OpenFile> source = dos::OpenFile::open(
        lib.dos(), library::pathText(chooser.state.chosenPath), dos::Access::Read);
    lib.state.lastOpenError = source.error;
    if (!source.ok()) {
        sh.state.statusCode = library::kFontFileNotFound;
        shell::showMessage(sh, library::messageText(library::kFontFileNotFound));
        return;
    }
    state.source = std::move(source.value);

    lib.state.targetFont = library::kNoFont;
    shell::BusyNotice notice(sh);
    // The busy notice stands over the load's copy of the blocks.
    const library::RewriteHooks hooks{
        .askAddMode = [&] { askAddMode(sh, lib, state.answers.fontName, state.listZones); },
        .copyBegins = [&notice] { notice.show(); },
        .copyEnds = [&notice] { notice.hide(); }};
    const library::Result<> load = library::loadForRewrite(lib, hooks);
    if (!load.ok()) {
        sh.state.statusCode = library::messageFor(load.status);
        shell::showMessage(sh, library::statusText(load.status));
        endEarly(c);
        return;
    }
    const library::LibraryState& ls = lib.state;
    if (ls.addMode == library::kAddCancelled || ls.lastOpenError != dos::kOk ||
        (ls.addMode == library::kNewSize && ls.targetFont == library::kNoFont)) {
        endEarly(c);
        return;
    }
    // A library holds at most kMaxFonts fonts: while it holds that many, nothing is added to it,
    // and the user, who has chosen a file and answered the question, is told why.
    static_assert(library::kMaxFonts == 7, "the message names the most a library holds");
    if (ls.header.fontCount() >= library::kMaxFonts) {
        endEarly(c);
        sh.state.statusCode = library::kFontFileHoldsSevenFonts;
        shell::showMessage(sh, library::messageText(library::kFontFileHoldsSevenFonts));
        return;
    }

    drawForm(c);
    Outcome outcome = Outcome::Open;
    while (outcome == Outcome::Open) {
        runField(c);
        outcome = reactToKey(c);
        if (outcome == Outcome::Open) shell::showPointer(sh);
    }
    closeForm(c);
}

}  // namespace dialogs
