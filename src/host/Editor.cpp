// The name editor (BDh): a one-line field edited in place.
#include <algorithm>
#include <cstring>

#include "host/VirtualHost.h"
#include "host/VirtualHostImpl.h"

namespace host {

namespace {

bool printable(uint8_t ch) {
    return ch >= 0x20 && ch != 0x7F;
}

}  // namespace

// The text never grows past the span (less its NUL) nor past the end column; a text that
// starts longer than that is cut to fit, so that it always ends in a NUL inside the span.
EditResult VirtualHost::Impl::edit(std::span<uint8_t> text, int row, int column, int endColumn) {
    const size_t room = text.empty() ? 0 : text.size() - 1;
    const size_t maxLength = std::min(room, static_cast<size_t>(std::max(endColumn - column, 0)));
    size_t length =
        static_cast<size_t>(std::find(text.begin(), text.end(), uint8_t{0}) - text.begin());
    length = std::min(length, maxLength);
    if (!text.empty()) text[length] = 0;
    size_t cursor = length;

    // The field's own attributes, lit at the cursor while the editor waits.
    const int lastColumn = std::min(endColumn, kColumns - 1);
    const bool onScreen = row >= 0 && row < kRows;
    std::vector<uint8_t> attrs;
    for (int c = column; onScreen && c <= lastColumn; ++c)
        attrs.push_back(screen.at(row, c).attr);
    auto draw = [&](bool withCursor) {
        for (size_t i = 0; i < attrs.size(); ++i) {
            Cell& cell = screen.at(row, column + static_cast<int>(i));
            cell.ch = i < length ? text[i] : ' ';
            cell.attr = withCursor && i == cursor ? palette.cursor : attrs[i];
        }
    };
    auto end = [&](uint8_t key) {
        draw(false);
        return EditResult{static_cast<uint16_t>(length), key};
    };
    const bool clicksEnd =
        std::find(endKeys.begin(), endKeys.end(), kPointerEvent) != endKeys.end();
    const WaitingScope waiting(*this, Waiting::Run::Editor);

    while (true) {
        draw(true);
        const InputEvent event = waitForInput();
        if (event.kind == InputEvent::Kind::Click) {
            if (!clicksEnd) continue;
            if (std::optional<uint8_t> code = zoneClick(event)) return end(*code);
            continue;
        }
        if (endsByEndKey(event)) return end(event.scan);
        if (event.scan == kScanEnter) return end(kScanEnter);
        if (event.scan == kScanBackspace) {
            if (cursor == 0) continue;
            std::memmove(&text[cursor - 1], &text[cursor], length - cursor);
            --cursor;
            text[--length] = 0;
        } else if (printable(event.ch)) {
            if (length >= maxLength) continue;
            std::memmove(&text[cursor + 1], &text[cursor], length - cursor);
            text[cursor++] = event.ch;
            text[++length] = 0;
        } else if (event.ch == 0) {
            switch (event.scan) {
                case kScanDelete:
                    if (cursor < length) {
                        std::memmove(&text[cursor], &text[cursor + 1], length - cursor - 1);
                        text[--length] = 0;
                    }
                    break;
                case kScanLeft:
                    cursor = cursor > 0 ? cursor - 1 : 0;
                    break;
                case kScanRight:
                    cursor = std::min(cursor + 1, length);
                    break;
                case kScanHome:
                    cursor = 0;
                    break;
                case kScanEnd:
                    cursor = length;
                    break;
                default:
                    break;
            }
        }
    }
}

EditResult VirtualHost::editText(std::span<uint8_t> text, uint8_t row, uint8_t column,
                                 uint8_t endColumn) {
    return impl_->edit(text, row, column, endColumn);
}

}  // namespace host
