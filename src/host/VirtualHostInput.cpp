// The choice runs (22h, 1Eh) and the pointer's part in them.
#include <algorithm>

#include "host/VirtualHost.h"
#include "host/VirtualHostImpl.h"

namespace host {

namespace {

// Lights the item under a choice's highlight until undo(). A button's face lights alone, so
// that its shadow stays a shadow. When the key script runs out while waiting, the item stays
// lit: the screen written at exit shows where the run was.
class Highlight {
  public:
    // Works in two passes, since the first must see the whole rectangle before it is known whether
    // a button face lies in it. If one does, only cells in the button colour change (0x20 becomes
    // 0x1F) and the rest of the rectangle keeps its colours. If none does, every cell takes the
    // selection colour.
    Highlight(Screen& screen, const Palette& palette, const CellRect& rect) : screen_(screen) {
        bool hasFace = false;
        forCells(rect, [&](int row, int column) {
            hasFace = hasFace || screen.at(row, column).attr == palette.button;
        });
        forCells(rect, [&](int row, int column) {
            Cell& cell = screen.at(row, column);
            // Saved before the change below. Only the attribute is kept, as the characters are
            // never altered.
            saved_.push_back({row, column, cell.attr});
            if (!hasFace) {
                cell.attr = palette.selection;
            } else if (cell.attr == palette.button) {
                cell.attr = palette.buttonFocus;
            }
        });
    }
    // Emptying the list makes a further call do nothing.
    void undo() {
        for (const Saved& s : saved_)
            screen_.at(s.row, s.column).attr = s.attr;
        saved_.clear();
    }

  private:
    template <typename F>
    static void forCells(const CellRect& rect, F f) {
        // Clamped to the screen, so a rectangle that hangs over an edge is lit only where cells
        // exist, and one whose bottom lies above its top yields no cell.
        for (int row = std::max(rect.top, 0); row <= std::min(rect.bottom, kRows - 1); ++row) {
            for (int column = std::max(rect.left, 0); column <= std::min(rect.right, kColumns - 1);
                 ++column) {
                f(row, column);
            }
        }
    }
    struct Saved {
        int row, column;
        uint8_t attr;
    };
    Screen& screen_;
    std::vector<Saved> saved_;
};

std::optional<Arrow> arrowOf(uint8_t scan) {
    switch (scan) {
        case kScanUp:
            return Arrow::Up;
        case kScanDown:
            return Arrow::Down;
        case kScanLeft:
            return Arrow::Left;
        case kScanRight:
            return Arrow::Right;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Call this once for each click: it updates the click state as well as answering. Example: a click
// read as event 5 after a pause sets clicksBegan to 5, and the box it puts up is opened at 5. A
// quick click read as event 6 finds 5 >= 5 and is passed over. Had the window been opened at 3,
// the click would count.
bool VirtualHost::Impl::secondClick(const InputEvent& click) {
    // The order test comes first because the times are subtracted unsigned: an earlier time would
    // wrap to a huge gap.
    const bool quick =
        clicked && click.time >= lastClickTime && click.time - lastClickTime < kDoubleClickMs;
    clicked = true;
    lastClickTime = click.time;
    // A quick click leaves the start of the series alone, so a third or fourth one is still
    // measured from the first.
    if (!quick) clicksBegan = eventsRead;
    quickClick = quick;
    return quick && !windows.empty() && windows.back().opened >= clicksBegan;
}

InputEvent VirtualHost::Impl::waitForInput(bool wheel) {
    backend.present(screen);
    for (;;) {
        InputEvent event = backend.nextEvent();
        // Counted before secondClick looks at it, so that clicksBegan includes the click itself
        // and a window opened in answer compares as no older.
        ++eventsRead;
        if (event.kind == InputEvent::Kind::Click && secondClick(event)) continue;
        const bool turn =
            event.kind == InputEvent::Kind::WheelUp || event.kind == InputEvent::Kind::WheelDown;
        if (wheel || !turn) return event;
    }
}

// Only typed characters, which come with scan code 0, are changed. They are given the character
// and scan code of the real key, so the tests that follow need no case of their own for them.
InputEvent VirtualHost::Impl::waitForChoiceInput(bool wheel) {
    InputEvent event = waitForInput(wheel);
    if (event.kind == InputEvent::Kind::Key && event.scan == 0) {
        if (event.ch == '?') {
            event.ch = 0;
            event.scan = kScanF1;
        } else if (event.ch == ' ') {
            event.ch = 0x0D;
            event.scan = kScanEnter;
        }
    }
    return event;
}

// Slots of endKeys that hold zero stand for no key. Without the test for 0, a typed character
// would match them and end the run.
bool VirtualHost::Impl::endsByEndKey(const InputEvent& key) const {
    // A scan code of 0 (a typed character) never names an end key.
    return key.kind == InputEvent::Kind::Key && key.scan != 0 &&
           std::find(endKeys.begin(), endKeys.end(), key.scan) != endKeys.end();
}

// On a miss the previous report stays as it was; only a hit replaces it.
std::optional<uint8_t> VirtualHost::Impl::zoneClick(const InputEvent& click) {
    if (!pointerShown || click.kind != InputEvent::Kind::Click) return std::nullopt;
    std::optional<ZoneHit> hit = findZoneHit(zones, click.row, click.column);
    if (!hit) return std::nullopt;
    report = PointerReport{hit->zone, hit->itemRow, hit->itemColumn, hit->x, hit->y, kPointerEvent};
    return hit->endCode;
}

// Each pass lights the current item, waits for one event, puts the colours back and then acts on
// the event. Keys that neither end the run nor move the highlight just lead to another pass.
ChoiceResult VirtualHost::Impl::choose(const ChoiceParams& params, RunKind run) {
    ChoiceLayout layout(params);
    const WaitingScope waiting(
        *this, run == RunKind::Choice ? Waiting::Run::Choice : Waiting::Run::ButtonBar,
        layout.count());
    int current = layout.firstHighlighted(params.firstHighlighted);
    // Items are reported counting from 1, so index 0 gives item 1. With no items, the item and its
    // position keep the defaults of ChoiceResult and only the end code is set.
    auto result = [&](uint8_t endCode) {
        ChoiceResult r;
        r.endCode = endCode;
        if (layout.count() > 0) {
            CellRect rect = layout.item(current);
            r.item = static_cast<uint8_t>(current + 1);
            r.row = static_cast<uint8_t>(rect.top);
            r.column = static_cast<uint8_t>(rect.left);
        }
        return r;
    };
    while (true) {
        Highlight lit(screen, palette,
                      layout.count() > 0 ? layout.item(current) : CellRect{0, 0, -1, -1});
        const InputEvent event = waitForChoiceInput();
        // Must come before the event is handled: the next Highlight would otherwise save lit
        // colours as the original ones, and a finished run would leave its item lit.
        lit.undo();
        if (event.kind == InputEvent::Kind::Click) {
            // The click may have moved `current`, which result() then reports.
            if (std::optional<uint8_t> code = choiceClick(event, layout, run, current))
                return result(*code);
            continue;
        }
        // Tested ahead of Enter and the arrows, so an arrow that is also an end key ends the run
        // without moving the highlight.
        if (endsRun(event, run)) return result(event.scan);
        if (event.scan == kScanEnter) return result(kScanEnter);
        // On a PC keypad a digit shares its scan code with an arrow but carries a character, so
        // the test of `ch` keeps digits from moving the highlight.
        if (std::optional<Arrow> arrow = arrowOf(event.scan); arrow && event.ch == 0) {
            // When the layout gives no item to move to, the run ends with the arrow's own scan
            // code and `current` still names the item it left.
            std::optional<int> next = layout.move(current, *arrow, arrowEnds(*arrow, run));
            if (!next) return result(event.scan);
            current = *next;
        }
    }
}

std::optional<uint8_t> VirtualHost::Impl::choiceClick(const InputEvent& click,
                                                      const ChoiceLayout& layout, RunKind run,
                                                      int& current) {
    // Zones go first: where one covers an item, its end code wins and the highlight does not move.
    if (std::optional<uint8_t> code = zoneClick(click)) return code;
    if (!pointerShown) return std::nullopt;
    if (std::optional<int> item = layout.itemAt(click.row, click.column)) {
        current = *item;
        return kScanEnter;
    }
    // A click on the file list moves there as Tab does, and the list starts on the entry that
    // was clicked, or pages as a click on its mark asks.
    if (run != RunKind::ButtonBar || !list.shown || listNewToClick()) return std::nullopt;
    std::optional<int> entry = listEntryAt(click.row, click.column);
    std::optional<int> mark = listMarkAt(click.row, click.column);
    if (!entry && !mark) return std::nullopt;
    // Both are set together, so nothing remains of an earlier click. Without a mark the page is 0,
    // and without an entry the pending click is empty.
    list.pendingClick = entry;
    list.pendingPage = mark.value_or(0);
    return kScanTab;
}

bool VirtualHost::Impl::endsRun(const InputEvent& key, RunKind run) const {
    // For the button bar only the scan code is compared, which Tab and Shift-Tab share on the PC,
    // so the end code does not tell them apart.
    return run == RunKind::Choice ? endsByEndKey(key)
                                  : key.scan == kScanEsc || key.scan == kScanTab;
}

bool VirtualHost::Impl::arrowEnds(Arrow arrow, RunKind run) const {
    if (run != RunKind::Choice) return false;
    return (arrow == Arrow::Up && upEnds) || (arrow == Arrow::Down && downEnds) ||
           (arrow == Arrow::Left && leftEnds) || (arrow == Arrow::Right && rightEnds);
}

ChoiceResult VirtualHost::runChoice(const ChoiceParams& params) {
    return impl_->choose(params, Impl::RunKind::Choice);
}

// The button bar ends on Enter, Esc, Tab and Shift-Tab and on clicks (a click on the file list
// as Tab); 68h and 52h are the choices' and do not reach it.
ChoiceResult VirtualHost::runButtonBar(const ChoiceParams& params) {
    return impl_->choose(params, Impl::RunKind::ButtonBar);
}

}  // namespace host
