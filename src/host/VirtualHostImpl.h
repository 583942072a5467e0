// The state behind VirtualHost, shared by its drawing and its input halves. Only the host's own
// sources include this.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "host/ChoiceLayout.h"
#include "host/VirtualHost.h"
#include "host/ZoneTable.h"

namespace host {

// PC text attributes: background in the high nibble, foreground in the low one. Every text and
// frame colour on its background keeps a contrast of at least 4.5:1 in xterm's standard colours.
struct Palette {
    uint8_t desktop = 0x17;         // light grey on blue
    uint8_t window = 0x70;          // black on light grey
    uint8_t frame = 0x70;           // black on light grey
    uint8_t title = 0x70;           // black on light grey
    uint8_t message = 0x4F;         // white on red: the message and help boxes (1Fh)
    uint8_t notice = 0x30;          // black on cyan: the busy notice (20h)
    uint8_t noticeFrame = 0x30;     // black on cyan
    uint8_t button = 0x20;          // black on green
    uint8_t buttonFocus = 0x1F;     // white on blue: the highlighted button
    uint8_t selection = 0x1F;       // white on blue: the highlighted item of a choice or list
    uint8_t listResting = 0x30;     // black on cyan: the list's entry while the list is not run
    uint8_t folder = 0x71;          // blue on light grey: folders in the file list
    uint8_t field = 0x1F;           // white on blue: an input field (97h)
    uint8_t cursor = 0x70;          // black on light grey: the editor's cursor cell
    uint8_t markForeground = 0x01;  // blue: the tick of a mark
};

// A window or box the host has opened and not yet closed, innermost last.
struct OpenWindow {
    CellRect rect;
    uint8_t background = 0;
    uint64_t opened = 0;  // the count of events read when it opened
};

// The scrolling file list's settings (ACh-AFh, C3h) and where it is (B0h-B2h).
struct FileList {
    uint16_t attributeArea = 0;  // positions in the work buffer
    uint16_t nameArea = 0;
    uint16_t count = 0;
    uint16_t segment = 0;  // the work buffer
    int left = 12, top = 8, right = 67, bottom = 17;
    int columns = 4, itemWidth = 12;
    int highlight = 0;   // entry, from 0
    int topRow = 0;      // first row of entries shown
    bool shown = false;  // drawn and not blanked or closed since
    // An entry clicked while the button bar ran: the next run of the list starts on it. A click
    // on a mark there pages the list (-1 up, 1 down) as the next run starts.
    std::optional<int> pendingClick;
    int pendingPage = 0;
    uint64_t handedOver = 0;  // the count of events read when its entries were last handed over
    std::vector<std::array<uint8_t, 2>> exitKeys;  // character code, scan code
};

struct VirtualHost::Impl {
    Impl(Backend& b, MemoryResolver m, char drive)
        : backend(b), memory(std::move(m)), hostDrive(drive) {}

    Backend& backend;
    MemoryResolver memory;
    char hostDrive;
    Screen screen;
    Palette palette;
    uint16_t saveArea = 0;  // segment of the current save area; 0 = none
    std::vector<OpenWindow> windows;
    std::array<uint8_t, 6> endKeys{};  // 68h; zeros until the first 68h
    bool upEnds = false, downEnds = false, leftEnds = false, rightEnds = false;  // 52h
    std::vector<Zone> zones;
    bool pointerShown = false;
    PointerReport report;
    FileList list;
    // For telling the second click of a double-click from a click of its own (see secondClick).
    uint64_t eventsRead = 0;  // from the backend, so far
    bool clicked = false;     // whether any click has come yet
    uint64_t lastClickTime = 0;
    uint64_t clicksBegan = 0;  // eventsRead at the first click of the latest quick series
    bool quickClick = false;   // the latest click came quickly after the one before it
    Waiting waitingIn;

    // Tells what the host waits in for as long as it lives.
    class WaitingScope {
      public:
        WaitingScope(Impl& impl, Waiting::Run run, int items = 0);
        ~WaitingScope() { impl_.waitingIn = saved_; }
        WaitingScope(const WaitingScope&) = delete;
        WaitingScope& operator=(const WaitingScope&) = delete;

      private:
        Impl& impl_;
        Waiting saved_;
    };

    // ---- drawing (VirtualHost.cpp) ----
    uint8_t background() const;  // of the innermost open window, else the desktop
    void saveOrRestore(const CellRect& rect, bool restoring);
    void openWindow(const CellRect& rect, uint8_t background, uint8_t frameAttr, bool doubleLine);
    void closeWindow(const CellRect& rect);
    void border(const CellRect& rect, uint8_t attr, bool doubleLine);
    void text(int row, int column, Text text);
    void horizontalLine(int row, int fromColumn, int toColumn);

    // ---- input (VirtualHostInput.cpp) ----
    // A choice (22h) ends on the keys of 68h and the arrows of 52h; the button bar (1Eh) on
    // Esc, Tab and Shift-Tab. Both end on Enter and clicks.
    enum class RunKind : uint8_t { Choice, ButtonBar };
    // Whether `click` comes within kDoubleClickMs of the click before it, in a series of such
    // clicks whose first came before the window in front opened: that first click put up what
    // this one lands in, which the person has not seen yet, so this one is passed over.
    bool secondClick(const InputEvent& click);
    ChoiceResult choose(const ChoiceParams& params, RunKind run);
    // A click while a run goes on: the code that ends it (a zone's; Enter on an item, which
    // becomes `current`; Tab on the file list beside the button bar), or nothing when it is
    // passed over.
    std::optional<uint8_t> choiceClick(const InputEvent& click, const ChoiceLayout& layout,
                                       RunKind run, int& current);
    // Whether a key ends the run as it is (an end key of 68h, or the button bar's Esc and Tab),
    // and whether an arrow does (52h, for a choice only).
    bool endsRun(const InputEvent& key, RunKind run) const;
    bool arrowEnds(Arrow arrow, RunKind run) const;
    bool endsByEndKey(const InputEvent& key) const;
    // A click while the pointer is shown on a registered zone: records it for 6Ah.
    std::optional<uint8_t> zoneClick(const InputEvent& click);
    // Shows the screen and waits for a key or a click; wheel turns too when `wheel` is set (the
    // file list scrolls by them), else they are passed over, and so is a second click.
    InputEvent waitForInput(bool wheel = false);
    // As waitForInput, for a run that edits no text: "?" comes as F1, which many terminal
    // emulators keep for themselves, so that it ends the run wherever F1 does, and Space as
    // Enter, as in other text-mode dialogs.
    InputEvent waitForChoiceInput(bool wheel = false);

    // File list (FileList.cpp)
    ListRunResult runList(uint8_t mode);
    // The highlight and the rows as a run in `mode` starts, a pending click or page taken.
    void startList(uint8_t mode, int count);
    // A click while the list runs: the code that ends the run (a zone's, or Enter on the entry
    // highlighted), or nothing when it highlights an entry, pages, or is passed over.
    std::optional<uint8_t> listClick(const InputEvent& click);
    // A wheel step scrolls the list a row when the pointer is shown over it; false for any
    // other event.
    bool listWheel(const InputEvent& event);
    // The code of a key that ends the run: one of the exit keys (C3h), or Enter.
    std::optional<uint8_t> listEndKey(const InputEvent& key) const;
    // The highlight moved by a key with no character (arrows, pages, Home, End), kept in view.
    void moveListHighlight(uint8_t scan, int count);
    int listCount() const;
    std::optional<int> listEntryAt(int row, int column) const;
    // Whether the latest click is a quick one after a click that had the list's entries handed
    // over anew (a folder opened, a drive changed): what it lands on there is not yet seen, so
    // it is passed over, as a second click is in a new window.
    bool listNewToClick() const { return quickClick && list.handedOver >= clicksBegan; }
    // The way (-1 up, 1 down) of the mark shown at the cell, if the list shows one there.
    std::optional<int> listMarkAt(int row, int column) const;
    bool overList(int row, int column) const {
        return row >= list.top && row <= list.bottom && column >= list.left && column <= list.right;
    }
    void drawList(bool running);
    // Whether the list's last column is free for the marks, and whether each is shown.
    bool marksFit() const;
    bool markAbove() const;
    bool markBelow() const;
    // The first entry whose name begins with `typed`, in any case.
    std::optional<int> firstEntryBeginning(std::string_view typed) const;
    // Scrolls the list by `rows` rows (up when negative) as far as it goes, the highlight kept
    // in view.
    void scrollList(int rows);
    int visibleRows() const;
    int slotWidth() const;
    void keepHighlightVisible();

    // Name editor (Editor.cpp)
    EditResult edit(std::span<uint8_t> text, int row, int column, int endColumn);
};

}  // namespace host
