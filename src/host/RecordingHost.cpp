/*
 * Wraps another HostServices and turns the calls made to it into a list of HostCall entries. Each
 * override first appends an entry through log, then forwards its own arguments unchanged to
 * inner_, and where a value comes back it attaches that value to the same entry through logResults
 * before returning it. Small helpers map parameters to register names, so calls that share a
 * register layout are recorded alike. The list keeps growing until it is cleared, and callsTo,
 * functions and transcript read it back in call order.
 */
#include "host/RecordingHost.h"

#include <cstdio>

namespace host {

namespace {

// Copies bytes up to the first zero, or to the end of the span when it holds none, so a text
// without a terminator is still read within its bounds. The copy keeps the entry independent of
// the caller's buffer.
std::string textOf(Text t) {
    std::string s;
    for (uint8_t b : t) {
        if (b == 0) break;
        s.push_back(static_cast<char>(b));
    }
    return s;
}

// Linear search that returns the first match, so a register listed twice would yield its earlier
// value. The name must match exactly, including case. A recorded 0 comes back as a value, which
// keeps it distinct from a register that was not recorded.
std::optional<uint32_t> find(const HostCall::Values& values, std::string_view reg) {
    for (const auto& [name, value] : values)
        if (name == reg) return value;
    return std::nullopt;
}

// Puts the space before each pair rather than after it, so the output can follow the function
// number or the arrow directly and leaves no trailing blank.
void appendValues(std::string& out, const HostCall::Values& values) {
    for (const auto& [name, value] : values) {
        out += ' ';
        out += name;
        out += '=';
        out += std::to_string(value);
    }
}

// Shared by runChoice and runButtonBar, whose entries therefore differ only in function number,
// name and values. The order here is the order toString prints, so moving a pair changes the
// transcript.
HostCall::Values choiceArgs(const ChoiceParams& p) {
    return {{"AL", p.items},      {"BL", p.firstHighlighted}, {"BH", p.columns},
            {"SI", p.itemHeight}, {"DI", p.itemWidth},        {"DH", p.row},
            {"DL", p.column},     {"CH", p.rowGap},           {"CL", p.columnGap},
            {"BP", p.bp}};
}

HostCall::Values choiceResults(const ChoiceResult& r) {
    return {{"AL", r.item}, {"DH", r.endCode}, {"BH", r.row}, {"BL", r.column}};
}

// Describes a rectangle by its origin and size: top 5, left 10, width 30, height 8 is logged as
// BH=5 BL=10 CX=30 DX=8. Compare cornerArgs, which logs the far corner instead of a size.
HostCall::Values boxArgs(uint8_t top, uint8_t left, uint16_t width, uint16_t height) {
    return {{"BH", top}, {"BL", left}, {"CX", width}, {"DX", height}};
}

// Describes a rectangle by two opposite corners, each packed as row in the high register and
// column in the low one: 5, 10, 12, 39 gives BH=5 BL=10 CH=12 CL=39.
HostCall::Values cornerArgs(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    return {{"BH", top}, {"BL", left}, {"CH", bottom}, {"CL", right}};
}

}  // namespace

std::optional<uint32_t> HostCall::arg(std::string_view reg) const {
    return find(args, reg);
}
std::optional<uint32_t> HostCall::result(std::string_view reg) const {
    return find(results, reg);
}

std::string HostCall::toString() const {
    char number[8];
    // Two hex digits, the h and the terminator need four bytes, so the buffer is ample for any
    // uint8_t. Function 0Ah prints as "0Ah", keeping its leading zero.
    std::snprintf(number, sizeof number, "%02Xh", fn);
    std::string out = number;
    appendValues(out, args);
    // These four calls print their text even when it is empty, so a blank title or label shows up
    // as a pair of quotes. Other calls, editText among them, print quotes only for a non-empty
    // text. A new method that should show empty texts has to be added to this list by name.
    if (!text.empty() || name == "writeText" || name == "writeLines" || name == "drawButton" ||
        name == "drawFrame")
        out += " \"" + text + "\"";
    if (!bytes.empty()) {
        out += " [";
        for (size_t i = 0; i < bytes.size(); ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
            if (i > 0) out += ' ';
            out += hex;
        }
        out += ']';
    }
    // The arrow appears only once results have been attached. A call that returns nothing, or that
    // was left before logResults ran, ends without it.
    if (!results.empty()) {
        out += " ->";
        appendValues(out, results);
    }
    return out;
}

RecordingHost::RecordingHost(HostServices& inner) : inner_(inner) {}

// Copies the matching entries, so the returned list stays valid when further calls are logged or
// the log is cleared. Methods that share a number come back together: CBh yields both clearZones
// and registerZones.
HostCalls RecordingHost::callsTo(uint8_t fn) const {
    std::vector<HostCall> out;
    for (const HostCall& call : calls_)
        if (call.fn == fn) out.push_back(call);
    return HostCalls(std::move(out));
}

std::vector<uint8_t> RecordingHost::functions() const {
    std::vector<uint8_t> out;
    out.reserve(calls_.size());
    for (const HostCall& call : calls_)
        out.push_back(call.fn);
    return out;
}

std::string RecordingHost::transcript() const {
    std::string out;
    for (const HostCall& call : calls_)
        out += call.toString() + "\n";
    return out;
}

// Returns an index instead of a reference because a later push_back may reallocate calls_ and
// leave a reference dangling. The name and the other values are owned by the entry, so callers may
// pass temporaries.
size_t RecordingHost::log(uint8_t fn, std::string_view name, HostCall::Values args,
                          std::string text, std::vector<uint8_t> bytes) {
    HostCall call;
    call.fn = fn;
    call.name = name;
    call.args = std::move(args);
    call.text = std::move(text);
    call.bytes = std::move(bytes);
    calls_.push_back(std::move(call));
    return calls_.size() - 1;
}

// Replaces the entry's results as a whole. The index is not range-checked, so it must come from
// log, with no clear() in between.
void RecordingHost::logResults(size_t index, HostCall::Values results) {
    calls_[index].results = std::move(results);
}

void RecordingHost::attach() {
    log(0x07, "attach");
    inner_.attach();
}

ScreenLayoutReport RecordingHost::screenLayout() {
    size_t i = log(0x23, "screenLayout");
    ScreenLayoutReport r = inner_.screenLayout();
    logResults(i, {{"AH", r.rows}, {"SI", r.saveFactor}});
    return r;
}

uint8_t RecordingHost::pointerQuery(uint8_t al) {
    size_t i = log(0xA1, "pointerQuery", {{"AL", al}});
    uint8_t r = inner_.pointerQuery(al);
    logResults(i, {{"AL", r}});
    return r;
}

void RecordingHost::setInputMode(uint8_t al) {
    log(0x27, "setInputMode", {{"AL", al}});
    inner_.setInputMode(al);
}

void RecordingHost::resetInput() {
    log(0x69, "resetInput");
    inner_.resetInput();
}

void RecordingHost::syncNotice() {
    log(0x2F, "syncNotice");
    inner_.syncNotice();
}

void RecordingHost::prepareList() {
    log(0x6C, "prepareList");
    inner_.prepareList();
}

void RecordingHost::refreshPointer() {
    log(0x79, "refreshPointer");
    inner_.refreshPointer();
}

char RecordingHost::hostDriveLetter() {
    size_t i = log(0xA7, "hostDriveLetter");
    char r = inner_.hostDriveLetter();
    // The cast goes through uint8_t so that a negative char is not widened into a huge uint32_t.
    // The letter is logged as its code, so 'C' appears as AL=67.
    logResults(i, {{"AL", static_cast<uint8_t>(r)}});
    return r;
}

uint8_t RecordingHost::folderAttributeByte() {
    size_t i = log(0x81, "folderAttributeByte");
    uint8_t r = inner_.folderAttributeByte();
    logResults(i, {{"CL", r}});
    return r;
}

WordPair RecordingHost::listWordPair() {
    size_t i = log(0x51, "listWordPair");
    WordPair r = inner_.listWordPair();
    logResults(i, {{"SI", r.si}, {"DI", r.di}});
    return r;
}

void RecordingHost::writeText(uint8_t row, uint8_t column, Text t) {
    // DH is a fixed 0, not one of the parameters; writeLines logs the same layout under its own
    // number.
    log(0x0A, "writeText", {{"BH", row}, {"BL", column}, {"DH", 0}}, textOf(t));
    inner_.writeText(row, column, t);
}

void RecordingHost::writeLines(uint8_t row, uint8_t column, Text t) {
    log(0x47, "writeLines", {{"BH", row}, {"BL", column}, {"DH", 0}}, textOf(t));
    inner_.writeLines(row, column, t);
}

void RecordingHost::drawMark(uint8_t row, uint8_t column, uint8_t glyph) {
    // Only BH, BL and AL vary here. CH, CL and DH are constants, recorded so that the entry lists
    // them next to the values the caller chose.
    log(0x0D, "drawMark",
        {{"BH", row}, {"BL", column}, {"AL", glyph}, {"CH", 2}, {"CL", 1}, {"DH", 1}});
    inner_.drawMark(row, column, glyph);
}

void RecordingHost::clearCells(uint8_t row, uint8_t column, uint16_t width, uint16_t height) {
    log(0x11, "clearCells", boxArgs(row, column, width, height));
    inner_.clearCells(row, column, width, height);
}

void RecordingHost::drawButton(uint8_t row, uint8_t column, Text label, uint8_t width) {
    log(0xC2, "drawButton", {{"BH", row}, {"BL", column}, {"AL", width}, {"DL", 0}}, textOf(label));
    inner_.drawButton(row, column, label, width);
}

void RecordingHost::openBox(uint8_t top, uint8_t left, uint16_t width, uint16_t height) {
    log(0x1C, "openBox", boxArgs(top, left, width, height));
    inner_.openBox(top, left, width, height);
}

void RecordingHost::openMessageBox(uint8_t top, uint8_t left, uint16_t width, uint16_t height) {
    log(0x1F, "openMessageBox", boxArgs(top, left, width, height));
    inner_.openMessageBox(top, left, width, height);
}

void RecordingHost::openNoticeBox(uint8_t top, uint8_t left, uint16_t width, uint16_t height) {
    log(0x20, "openNoticeBox", boxArgs(top, left, width, height));
    inner_.openNoticeBox(top, left, width, height);
}

void RecordingHost::closeBox(uint8_t top, uint8_t left, uint16_t width, uint16_t height) {
    log(0x1D, "closeBox", boxArgs(top, left, width, height));
    inner_.closeBox(top, left, width, height);
}

void RecordingHost::saveRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    log(0x2A, "saveRect", cornerArgs(top, left, bottom, right));
    inner_.saveRect(top, left, bottom, right);
}

void RecordingHost::restoreRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    log(0x2B, "restoreRect", cornerArgs(top, left, bottom, right));
    inner_.restoreRect(top, left, bottom, right);
}

void RecordingHost::drawFrame(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                              Text title) {
    HostCall::Values args = cornerArgs(top, left, bottom, right);
    // AL goes after the four corner registers, so it is printed last, just before the title. The
    // forwarded call uses the original parameters, which is why args can be moved into the log.
    args.emplace_back("AL", 0);
    log(0x2C, "drawFrame", std::move(args), textOf(title));
    inner_.drawFrame(top, left, bottom, right, title);
}

void RecordingHost::redrawFrame(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    HostCall::Values args = cornerArgs(top, left, bottom, right);
    args.emplace_back("AL", 0);
    log(0x4F, "redrawFrame", std::move(args));
    inner_.redrawFrame(top, left, bottom, right);
}

void RecordingHost::setSaveArea(uint16_t segment) {
    log(0x2E, "setSaveArea", {{"ES", segment}, {"SI", 0}});
    inner_.setSaveArea(segment);
}

void RecordingHost::drawPixelFrame(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
    log(0x97, "drawPixelFrame", {{"BX", left}, {"CX", top}, {"SI", right}, {"DI", bottom}});
    inner_.drawPixelFrame(left, top, right, bottom);
}

void RecordingHost::blankPixels(uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
    // The keys are parameter names rather than registers, as in drawSeparator, so a lookup needs
    // arg("left") and not arg("BX").
    log(0x9B, "blankPixels", {{"left", left}, {"top", top}, {"width", width}, {"height", height}});
    inner_.blankPixels(left, top, width, height);
}

void RecordingHost::drawSeparator(uint16_t x, uint16_t y, uint16_t length, uint8_t value) {
    log(0x9C, "drawSeparator", {{"x", x}, {"y", y}, {"length", length}, {"value", value}});
    inner_.drawSeparator(x, y, length, value);
}

void RecordingHost::drawLine(uint16_t xFrom, uint16_t y, uint16_t xTo) {
    log(0x9E, "drawLine", {{"SI", xFrom}, {"DI", y}, {"BX", xTo}});
    inner_.drawLine(xFrom, y, xTo);
}

ChoiceResult RecordingHost::runChoice(const ChoiceParams& params) {
    size_t i = log(0x22, "runChoice", choiceArgs(params));
    ChoiceResult r = inner_.runChoice(params);
    logResults(i, choiceResults(r));
    return r;
}

ChoiceResult RecordingHost::runButtonBar(const ChoiceParams& params) {
    size_t i = log(0x1E, "runButtonBar", choiceArgs(params));
    ChoiceResult r = inner_.runButtonBar(params);
    logResults(i, choiceResults(r));
    return r;
}

void RecordingHost::setEndKeys(const std::array<uint8_t, 6>& k) {
    // The array position decides the register: k[0] and k[1] go to BH and BL, k[2] and k[3] to CH
    // and CL, k[4] and k[5] to DH and DL.
    log(0x68, "setEndKeys",
        {{"BH", k[0]}, {"BL", k[1]}, {"CH", k[2]}, {"CL", k[3]}, {"DH", k[4]}, {"DL", k[5]}});
    inner_.setEndKeys(k);
}

void RecordingHost::setArrowEndKeys(uint8_t up, uint8_t down, uint8_t left, uint8_t right) {
    log(0x52, "setArrowEndKeys", {{"BH", up}, {"BL", down}, {"CH", left}, {"CL", right}});
    inner_.setArrowEndKeys(up, down, left, right);
}

PointerReport RecordingHost::pointerReport() {
    size_t i = log(0x6A, "pointerReport");
    PointerReport r = inner_.pointerReport();
    logResults(i, {{"CH", r.zone},
                   {"DH", r.itemRow},
                   {"DL", r.itemColumn},
                   {"AX", r.x},
                   {"SI", r.y},
                   {"BL", r.key}});
    return r;
}

EditResult RecordingHost::editText(std::span<uint8_t> t, uint8_t row, uint8_t column,
                                   uint8_t endColumn) {
    // The text is captured before the edit runs, because the span is writable and may be changed
    // in place. The entry thus holds the starting text, while the results give only the length and
    // end key. Note that the row is in CL and the column in CH, unlike writeText, which uses BH
    // and BL.
    size_t i =
        log(0xBD, "editText",
            {{"CL", row}, {"CH", column}, {"AL", endColumn}, {"DL", 1}, {"DH", 0}}, textOf(t));
    EditResult r = inner_.editText(t, row, column, endColumn);
    logResults(i, {{"DX", r.length}, {"AH", r.endKey}});
    return r;
}

void RecordingHost::showPointer() {
    log(0x77, "showPointer");
    inner_.showPointer();
}

void RecordingHost::hidePointer() {
    log(0x78, "hidePointer");
    inner_.hidePointer();
}

void RecordingHost::clearZones() {
    // Shares function CBh with registerZones; AL tells them apart, 0 for clearing and 1 for
    // registering a table.
    log(0xCB, "clearZones", {{"AL", 0}});
    inner_.clearZones();
}

void RecordingHost::registerZones(std::span<const uint8_t> table) {
    log(0xCB, "registerZones", {{"AL", 1}}, {}, {table.begin(), table.end()});
    inner_.registerZones(table);
}

void RecordingHost::listSetAttributes(uint16_t bx, uint16_t cx, uint16_t attributeArea, uint16_t si,
                                      uint16_t di) {
    log(0xAC, "listSetAttributes",
        {{"BX", bx}, {"CX", cx}, {"DX", attributeArea}, {"SI", si}, {"DI", di}});
    inner_.listSetAttributes(bx, cx, attributeArea, si, di);
}

void RecordingHost::listSetNames(uint8_t al, uint16_t bx, uint16_t cx, uint16_t nameArea,
                                 uint16_t si, uint16_t di) {
    log(0xAD, "listSetNames",
        {{"AL", al}, {"BX", bx}, {"CX", cx}, {"DX", nameArea}, {"SI", si}, {"DI", di}});
    inner_.listSetNames(al, bx, cx, nameArea, si, di);
}

void RecordingHost::listSetCount(uint16_t bx, uint16_t count, uint16_t dx, uint16_t si) {
    log(0xAE, "listSetCount", {{"BX", bx}, {"CX", count}, {"DX", dx}, {"SI", si}});
    inner_.listSetCount(bx, count, dx, si);
}

void RecordingHost::listSetArea(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom,
                                uint8_t columns, uint8_t itemWidth, uint16_t di, uint16_t segment) {
    // Here the column comes first in each pair: left is in BH and top in BL, the reverse of
    // cornerArgs. That helper therefore cannot be reused for this call.
    log(0xAF, "listSetArea",
        {{"BH", left},
         {"BL", top},
         {"CH", right},
         {"CL", bottom},
         {"DH", columns},
         {"DL", itemWidth},
         {"DI", di},
         {"SI", segment}});
    inner_.listSetArea(left, top, right, bottom, columns, itemWidth, di, segment);
}

ListRunResult RecordingHost::listRun(uint8_t mode) {
    size_t i = log(0xB0, "listRun", {{"AL", mode}});
    ListRunResult r = inner_.listRun(mode);
    logResults(i, {{"AX", r.entry}, {"DH", r.exitCode}});
    return r;
}

void RecordingHost::listSaveState(std::span<uint8_t, kListStateSize> block) {
    // The entry is made with no bytes, since the block has no meaningful content before the call.
    // The index is kept to fill them in afterwards; if the inner call throws, the entry remains
    // with its bytes empty.
    size_t i = log(0xB1, "listSaveState");
    inner_.listSaveState(block);
    // The block is what the host filled in.
    calls_[i].bytes.assign(block.begin(), block.end());
}

void RecordingHost::listRestoreState(std::span<const uint8_t, kListStateSize> block) {
    // The empty braces stand for no registers and no text. The block is an input here, so it can
    // be copied up front, unlike in listSaveState.
    log(0xB2, "listRestoreState", {}, {}, {block.begin(), block.end()});
    inner_.listRestoreState(block);
}

void RecordingHost::listSetExitKeys(std::span<const uint8_t> pairs) {
    log(0xC3, "listSetExitKeys", {}, {}, {pairs.begin(), pairs.end()});
    inner_.listSetExitKeys(pairs);
}

}  // namespace host
