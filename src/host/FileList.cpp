// The scrolling file list (ACh-B2h, C3h): the names and attribute words of the chooser's work
// buffer, shown in columns row by row and scrolled by rows.
#include <algorithm>
#include <string>
#include <string_view>

#include "common/LittleEndian.h"
#include "host/VirtualHost.h"
#include "host/VirtualHostImpl.h"

namespace host {

namespace {

constexpr uint8_t kFolderMark = '\\';
constexpr uint8_t kMarkAbove = 0x1E;  // a triangle pointing up
constexpr uint8_t kMarkBelow = 0x1F;  // and one pointing down

// Where the list keeps its place in the state block of B1h and B2h.
constexpr size_t kStateHighlight = 0x00;
constexpr size_t kStateTopRow = 0x02;

// The name is a view into the work buffer, not a copy, so it holds only as long as that memory
// stays in place.
struct Entry {
    std::span<const uint8_t> name;  // up to 12 characters
    bool folder = false;
};

// The entries that lie wholly inside the work buffer; a count past its end is cut short.
class Entries {
  public:
    // Counting stops at the first entry that does not fit, so an index below count() can be read
    // without another bounds check.
    Entries(std::span<const uint8_t> buffer, const FileList& list) : buffer_(buffer), list_(list) {
        size_t n = 0;
        while (n < list.count && fits(n))
            ++n;
        count_ = static_cast<int>(n);
    }
    int count() const { return count_; }
    // The caller keeps the index within 0 and count() - 1. The name ends at its first NUL or after
    // 12 characters, and trailing blanks stay in it.
    Entry operator[](int index) const {
        const size_t k = static_cast<size_t>(index);
        std::span<const uint8_t> record =
            buffer_.subspan(list_.nameArea + k * kListNameRecordSize, kListNameLength);
        auto end = std::find(record.begin(), record.end(), uint8_t{0});
        Entry entry;
        entry.name = record.first(static_cast<size_t>(end - record.begin()));
        // Attribute words take two bytes, so entry 3 has its word at attributeArea + 6. The low
        // byte alone decides whether it is a folder.
        entry.folder = buffer_[list_.attributeArea + 2 * k] == kFolderAttributeLow;
        return entry;
    }

  private:
    // Each start is compared with the buffer size before it is subtracted from it; otherwise the
    // unsigned difference could wrap and let an entry past the end through.
    bool fits(size_t k) const {
        const size_t name = list_.nameArea + k * kListNameRecordSize;
        const size_t attribute = list_.attributeArea + 2 * k;
        return name <= buffer_.size() && kListNameRecordSize <= buffer_.size() - name &&
               attribute <= buffer_.size() && 2 <= buffer_.size() - attribute;
    }
    std::span<const uint8_t> buffer_;
    // Held by reference, so the FileList must outlive this object. The count is taken once and
    // does not follow later changes to the list.
    const FileList& list_;
    int count_ = 0;
};

// An entry's cells in the list: its name in `width` columns of a slot of `slot`, and a folder's
// mark right after the name where the slot has room.
struct EntryCells {
    Screen& screen;
    int width = 0, slot = 0, right = 0;

    void draw(int row, int column, const Entry& entry, uint8_t attr) const {
        for (int i = 0; i < width; ++i) {
            const size_t at = static_cast<size_t>(i);
            screen.put(row, column + i, at < entry.name.size() ? entry.name[at] : ' ', attr);
        }
        // Folders end in a backslash, right after the name where the slot has room.
        size_t shown = entry.name.size();
        // Names are blank-filled, so trailing blanks are left out of the length: a 3-letter name
        // gets its mark at column + 3, not column + 12.
        while (shown > 0 && entry.name[shown - 1] == ' ')
            --shown;
        // A name that fills its slot gets no mark, since the mark would fall into the next entry's
        // slot.
        if (!entry.folder || static_cast<int>(shown) >= slot) return;
        const int at = column + static_cast<int>(shown);
        // Only the character changes, so the mark takes on the attribute the cell already has.
        if (at <= right && row < kRows && at < kColumns) screen.at(row, at).ch = kFolderMark;
    }
};

uint8_t upper(uint8_t ch) {
    return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
}

bool letterOrDigit(uint8_t ch) {
    return (ch >= '0' && ch <= '9') || (upper(ch) >= 'A' && upper(ch) <= 'Z');
}

// What has been typed at the list: letters and digits that follow each other without a pause
// of kTypingPauseMs, as long as a name. Any other key or a click starts it afresh.
class TypedSearch {
  public:
    // Takes the event; true when it is a letter or digit, now the end of text().
    bool take(const InputEvent& event) {
        // A letter that arrives with a nonzero scan code does not count as typed.
        const bool typed =
            event.kind == InputEvent::Kind::Key && event.scan == 0 && letterOrDigit(event.ch);
        // Testing for an earlier time first keeps the unsigned difference from wrapping. A gap of
        // 999 ms continues the text; one of 1000 ms starts it afresh.
        if (!typed || event.time < last_ || event.time - last_ >= kTypingPauseMs) text_.clear();
        last_ = event.time;
        if (!typed) return false;
        // Letters past the twelfth are dropped, but they still count as typing and put off the
        // pause.
        if (text_.size() < kListNameLength) text_ += static_cast<char>(event.ch);
        return true;
    }
    // The view is good until the next take(), which may change the string.
    std::string_view text() const { return text_; }

  private:
    std::string text_;
    uint64_t last_ = 0;
};

}  // namespace

// Both bounds are inclusive: top 5 and bottom 14 give 10 rows.
int VirtualHost::Impl::visibleRows() const {
    return std::max(list.bottom - list.top + 1, 1);
}

// The division drops the remainder: 40 cells in 3 columns give slots of 13 and leave one cell
// over. The minimum of 1 matters because listEntryAt divides by this width.
int VirtualHost::Impl::slotWidth() const {
    return std::max((list.right - list.left + 1) / list.columns, 1);
}

// Scrolls no further than needed: with 10 rows visible from row 0, a highlight in row 12 makes row
// 3 the top row.
void VirtualHost::Impl::keepHighlightVisible() {
    const int row = list.highlight / list.columns;
    if (row < list.topRow) list.topRow = row;
    if (row >= list.topRow + visibleRows()) list.topRow = row - visibleRows() + 1;
}

// Finds the last cell a name or folder mark can use in the last column of entries and asks that
// the list's right edge lie beyond it. With left 0, right 39, 3 columns and names 12 wide, slots
// are 13 and the last used cell is 26 + 12 = 38, so the marks fit.
bool VirtualHost::Impl::marksFit() const {
    const int width = std::min(list.itemWidth, slotWidth());
    const int folderMarkAt = std::min(static_cast<int>(kListNameLength), slotWidth() - 1);
    const int lastUsed =
        list.left + (list.columns - 1) * slotWidth() + std::max(width - 1, folderMarkAt);
    return lastUsed < list.right;
}

bool VirtualHost::Impl::markAbove() const {
    return marksFit() && list.topRow > 0;
}

bool VirtualHost::Impl::markBelow() const {
    const int rows = (listCount() + list.columns - 1) / list.columns;
    return marksFit() && list.topRow + visibleRows() < rows;
}

// The result is a direction, -1 for up and 1 for down, which listClick multiplies by the visible
// rows. A cell counts only while its mark is due.
std::optional<int> VirtualHost::Impl::listMarkAt(int row, int column) const {
    if (column != list.right) return std::nullopt;
    if (row == list.top && markAbove()) return -1;
    if (row == list.bottom && markBelow()) return 1;
    return std::nullopt;
}

void VirtualHost::Impl::drawList(bool running) {
    const Entries entries(memory(list.segment), list);
    const uint8_t fill = background();
    list.shown = true;
    // The fill comes before the marks and names, because it wipes the whole rectangle, including
    // entries left from an earlier scroll position.
    screen.fill(list.top, list.left, list.bottom, list.right, Cell{' ', fill});
    // Entries above or below what is shown are marked in the list's last column, where no
    // name or folder mark ever reaches; a list that fits shows no mark.
    if (markAbove()) screen.put(list.top, list.right, kMarkAbove, fill);
    if (markBelow()) screen.put(list.bottom, list.right, kMarkBelow, fill);
    const EntryCells cells{screen, std::min(list.itemWidth, slotWidth()), slotWidth(), list.right};
    // The first index is a multiple of the column count, so the remainder and quotient below give
    // an entry's column and row on the screen.
    const int first = list.topRow * list.columns;
    const int end = std::min(entries.count(), first + visibleRows() * list.columns);
    for (int index = first; index < end; ++index) {
        const Entry entry = entries[index];
        uint8_t attr = entry.folder ? palette.folder : fill;
        // The highlight's attribute replaces the folder's; `running` tells a list that awaits
        // input from one that has ended.
        if (index == list.highlight) attr = running ? palette.selection : palette.listResting;
        const int r = (index - first) / list.columns, k = (index - first) % list.columns;
        cells.draw(list.top + r, list.left + k * slotWidth(), entry, attr);
    }
}

void VirtualHost::Impl::scrollList(int rows) {
    const int count = listCount();
    if (count == 0) return;
    const int allRows = (count + list.columns - 1) / list.columns;
    // The top row stops where the last page is full: 20 rows with 8 visible allow 12 at most, and
    // a list that fits stays at 0.
    list.topRow = std::clamp(list.topRow + rows, 0, std::max(allRows - visibleRows(), 0));
    // The highlight stays on the screen, in its column where that row has one.
    const int row =
        std::clamp(list.highlight / list.columns, list.topRow, list.topRow + visibleRows() - 1);
    // The last row may be short: with 3 columns, 13 entries and one visible row, highlight 7
    // scrolled to row 4 would become 13 and is cut to 12.
    list.highlight = std::min(row * list.columns + list.highlight % list.columns, count - 1);
}

// Looks from the first entry on each call, not from the highlight, and ignores the case of the
// letters A to Z.
std::optional<int> VirtualHost::Impl::firstEntryBeginning(std::string_view typed) const {
    const Entries entries(memory(list.segment), list);
    for (int index = 0; index < entries.count(); ++index) {
        const std::span<const uint8_t> name = entries[index].name;
        // A name shorter than the typed text cannot match, and comparing it would read past its
        // end.
        if (name.size() < typed.size()) continue;
        if (std::equal(typed.begin(), typed.end(), name.begin(), [](char t, uint8_t n) {
                return upper(static_cast<uint8_t>(t)) == upper(n);
            }))
            return index;
    }
    return std::nullopt;
}

int VirtualHost::Impl::listCount() const {
    return Entries(memory(list.segment), list).count();
}

std::optional<int> VirtualHost::Impl::listEntryAt(int row, int column) const {
    const int r = row - list.top, c = column - list.left;
    // A negative column offset must be refused before the division, since -1 / 13 is 0 and would
    // pass for the first column.
    if (r < 0 || r >= visibleRows() || c < 0) return std::nullopt;
    const int k = c / slotWidth();
    // Cells between the item width and the slot's end belong to no entry: with items 12 wide in
    // slots of 13, offset 12 hits nothing.
    if (k >= list.columns || c % slotWidth() >= list.itemWidth) return std::nullopt;
    const int index = (list.topRow + r) * list.columns + k;
    if (index >= listCount()) return std::nullopt;
    return index;
}

// The order matters: a pending click overrides the mode's starting place, the clamp then fits the
// highlight to the present count, and a pending page scrolls from there. Both pending values are
// used up, so the next run does not repeat them.
void VirtualHost::Impl::startList(uint8_t mode, int count) {
    if (mode == kListFromFirst) list.highlight = list.topRow = 0;
    if (list.pendingClick) list.highlight = *list.pendingClick;
    list.pendingClick.reset();
    list.highlight = std::clamp(list.highlight, 0, std::max(count - 1, 0));
    keepHighlightVisible();
    if (list.pendingPage != 0) scrollList(list.pendingPage * visibleRows());
    list.pendingPage = 0;
}

// A returned code ends the run; nullopt lets it go on. Zones are asked first, so their codes win
// over the entries beneath them.
std::optional<uint8_t> VirtualHost::Impl::listClick(const InputEvent& click) {
    if (std::optional<uint8_t> code = zoneClick(click)) return code;
    if (!pointerShown || listNewToClick()) return std::nullopt;
    if (std::optional<int> way = listMarkAt(click.row, click.column)) {
        scrollList(*way * visibleRows());
        return std::nullopt;
    }
    const std::optional<int> index = listEntryAt(click.row, click.column);
    if (!index) return std::nullopt;
    // The first click on an entry highlights it and a click on the highlighted entry acts as
    // Enter, so no timing is involved here.
    if (*index == list.highlight) return kScanEnter;
    list.highlight = *index;
    return std::nullopt;
}

// Returns true for a wheel turn even when nothing scrolls. runList then skips the event before the
// typed search sees it, so turning the wheel does not clear the typed text.
bool VirtualHost::Impl::listWheel(const InputEvent& event) {
    if (event.kind != InputEvent::Kind::WheelUp && event.kind != InputEvent::Kind::WheelDown)
        return false;
    if (pointerShown && overList(event.row, event.column))
        scrollList(event.kind == InputEvent::Kind::WheelUp ? -1 : 1);
    return true;
}

// Both bytes of a pair must match, yet only the scan code is reported. Enter ends the run even
// when it is not among the pairs.
std::optional<uint8_t> VirtualHost::Impl::listEndKey(const InputEvent& key) const {
    for (const auto& [ch, scan] : list.exitKeys) {
        if (key.ch == ch && key.scan == scan) return scan;
    }
    if (key.scan == kScanEnter) return kScanEnter;
    return std::nullopt;
}

// Needs a count of at least 1, as an empty list would make `last` -1. The highlight is changed in
// place through the reference.
void VirtualHost::Impl::moveListHighlight(uint8_t scan, int count) {
    int& at = list.highlight;
    const int last = count - 1;
    const int page = list.columns * visibleRows();
    switch (scan) {
        case kScanLeft:
            at = std::max(at - 1, 0);
            break;
        case kScanRight:
            at = std::min(at + 1, last);
            break;
        case kScanUp:
            if (at >= list.columns) at -= list.columns;
            break;
        case kScanDown:
            // From the row above a short last row, Down goes to the last entry.
            if (at + list.columns <= last) {
                at += list.columns;
            } else if (last / list.columns > at / list.columns) {
                // With 3 columns and 8 entries, Down from entry 5 finds no entry 8 and goes to 7.
                // Within the last row, Down changes nothing.
                at = last;
            }
            break;
        case kScanPageUp:
            // With less than a page above, the highlight goes to the first row and keeps its
            // column.
            at = at >= page ? at - page : at % list.columns;
            list.topRow = std::max(list.topRow - visibleRows(), 0);
            break;
        case kScanPageDown:
            at = std::min(at + page, last);
            // The top row moves by a page along with the highlight, which keeps its place on the
            // screen where it can. Any overshoot is cut back after the switch.
            list.topRow += visibleRows();
            break;
        case kScanHome:
            at = 0;
            break;
        case kScanEnd:
            at = last;
            break;
        default:
            break;
    }
    // Never scroll past the last row of entries.
    const int rows = (count + list.columns - 1) / list.columns;
    list.topRow = std::clamp(list.topRow, 0, std::max(rows - visibleRows(), 0));
    keepHighlightVisible();
}

// Each round draws the list, waits for one event and either changes the highlight or scroll
// position, or ends. The entry count is read once and serves the whole run.
ListRunResult VirtualHost::Impl::runList(uint8_t mode) {
    const int count = listCount();
    startList(mode, count);
    TypedSearch search;
    const WaitingScope waiting(*this, Waiting::Run::FileList, count);
    // Redraws the list in its resting look before returning. Entries are reported from 1, so 0
    // stands for an empty list.
    auto end = [&](uint8_t code) {
        drawList(false);
        return ListRunResult{static_cast<uint16_t>(count == 0 ? 0 : list.highlight + 1), code};
    };
    while (true) {
        drawList(true);
        const InputEvent event = waitForChoiceInput(true);
        if (listWheel(event)) continue;
        // Clicks and other keys are passed in as well, since they are what clears the typed text.
        const bool typing = search.take(event);
        if (event.kind == InputEvent::Kind::Click) {
            if (std::optional<uint8_t> code = listClick(event)) return end(*code);
            continue;
        }
        // End keys are tested before typing is acted on, so a letter registered as an exit key
        // ends the run instead of searching.
        if (std::optional<uint8_t> code = listEndKey(event)) return end(*code);
        if (typing) {
            // Without a match the highlight stays, but the typed text is kept, so further letters
            // extend it until it is cleared.
            if (std::optional<int> found = firstEntryBeginning(search.text())) {
                list.highlight = *found;
                keepHighlightVisible();
            }
        } else if (event.ch == 0 && count > 0) {
            moveListHighlight(event.scan, count);
        }
    }
}

void VirtualHost::listSetAttributes(uint16_t, uint16_t, uint16_t attributeArea, uint16_t,
                                    uint16_t) {
    impl_->list.attributeArea = attributeArea;
}

void VirtualHost::listSetNames(uint8_t, uint16_t, uint16_t, uint16_t nameArea, uint16_t, uint16_t) {
    impl_->list.nameArea = nameArea;
}

// A click or page still pending belongs to the entries shown before, so a new count discards both.
void VirtualHost::listSetCount(uint16_t, uint16_t count, uint16_t, uint16_t) {
    impl_->list.count = count;
    impl_->list.handedOver = impl_->eventsRead;
    impl_->list.pendingClick.reset();
    impl_->list.pendingPage = 0;
}

void VirtualHost::listSetArea(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom,
                              uint8_t columns, uint8_t itemWidth, uint16_t, uint16_t segment) {
    FileList& list = impl_->list;
    list.left = left;
    list.top = top;
    // Reversed bounds shrink to a single column or row, which keeps the list's sizes at 1 or more.
    list.right = std::max(right, left);
    list.bottom = std::max(bottom, top);
    // Other methods divide by the column count, so it must not be 0.
    list.columns = columns == 0 ? 1 : columns;
    list.itemWidth = itemWidth == 0 ? 1 : itemWidth;
    list.segment = segment;
}

ListRunResult VirtualHost::listRun(uint8_t mode) {
    return impl_->runList(mode);
}

// Just three words are stored and the rest of the block is zero. The count, the area and the
// attribute position are not part of it and must be set separately.
void VirtualHost::listSaveState(std::span<uint8_t, kListStateSize> block) {
    std::fill(block.begin(), block.end(), uint8_t{0});
    le::putWord(block, kStateHighlight, static_cast<uint16_t>(impl_->list.highlight));
    le::putWord(block, kStateTopRow, static_cast<uint16_t>(impl_->list.topRow));
    le::putWord(block, kListStateNameArea, static_cast<uint16_t>(impl_->list.nameArea));
}

// The words are taken as they come; startList later fits the highlight to the entry count and
// brings the top row into line with it.
void VirtualHost::listRestoreState(std::span<const uint8_t, kListStateSize> block) {
    impl_->list.highlight = le::getWord(block, kStateHighlight);
    impl_->list.topRow = le::getWord(block, kStateTopRow);
    impl_->list.nameArea = le::getWord(block, kListStateNameArea);
}

// Replaces the earlier pairs; an empty table leaves Enter as the one key listEndKey accepts.
void VirtualHost::listSetExitKeys(std::span<const uint8_t> pairs) {
    std::vector<std::array<uint8_t, 2>>& keys = impl_->list.exitKeys;
    keys.clear();
    for (size_t at = 0; at + 1 < pairs.size(); at += 2) {
        // Both bytes must be 0 to end the table, as a key without a character has a first byte of
        // 0. An odd last byte is ignored.
        if (pairs[at] == 0 && pairs[at + 1] == 0) break;
        keys.push_back({pairs[at], pairs[at + 1]});
    }
}

}  // namespace host
