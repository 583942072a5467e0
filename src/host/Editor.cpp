// The name editor (BDh): a one-line field edited in place. Its three jobs are kept apart, as
// text-mode toolkits keep a field's input from its drawing: FieldText edits the text, FieldView
// draws it, and Impl::edit runs the input loop between them.
#include <algorithm>
#include <cstring>

#include "host/VirtualHost.h"
#include "host/VirtualHostImpl.h"

namespace host {

namespace {

bool printable(uint8_t ch) {
    return ch >= 0x20 && ch != 0x7F;
}

// The text of the field and its cursor, and what each editing key does to them. The text never
// grows past the span (less its NUL) nor past `maxLength`; a text that starts longer than that
// is cut to fit, so that it always ends in a NUL inside the span.
class FieldText {
  public:
    FieldText(std::span<uint8_t> text, size_t maxLength)
        : text_(text), maxLength_(std::min(maxLength, text.empty() ? size_t{0} : text.size() - 1)) {
        const auto nul = std::find(text.begin(), text.end(), uint8_t{0});
        length_ = std::min(static_cast<size_t>(nul - text.begin()), maxLength_);
        if (!text_.empty()) text_[length_] = 0;
        cursor_ = length_;
    }

    size_t length() const { return length_; }
    size_t cursor() const { return cursor_; }
    uint8_t at(size_t i) const { return text_[i]; }

    // Backspace, Delete, a printable character, or a cursor key; any other key changes nothing.
    void apply(const InputEvent& key) {
        if (key.scan == kScanBackspace) {
            eraseBefore();
        } else if (printable(key.ch)) {
            insert(key.ch);
        } else if (key.ch == 0) {
            deleteOrMove(key.scan);
        }
    }

  private:
    void eraseBefore() {
        if (cursor_ == 0) return;
        std::memmove(&text_[cursor_ - 1], &text_[cursor_], length_ - cursor_);
        --cursor_;
        text_[--length_] = 0;
    }

    void insert(uint8_t ch) {
        if (length_ >= maxLength_) return;
        std::memmove(&text_[cursor_ + 1], &text_[cursor_], length_ - cursor_);
        text_[cursor_++] = ch;
        text_[++length_] = 0;
    }

    void deleteOrMove(uint8_t scan) {
        switch (scan) {
            case kScanDelete:
                if (cursor_ < length_) {
                    std::memmove(&text_[cursor_], &text_[cursor_ + 1], length_ - cursor_ - 1);
                    text_[--length_] = 0;
                }
                break;
            case kScanLeft:
                cursor_ = cursor_ > 0 ? cursor_ - 1 : 0;
                break;
            case kScanRight:
                cursor_ = std::min(cursor_ + 1, length_);
                break;
            case kScanHome:
                cursor_ = 0;
                break;
            case kScanEnd:
                cursor_ = length_;
                break;
            default:
                break;
        }
    }

    std::span<uint8_t> text_;
    size_t maxLength_;
    size_t length_ = 0;
    size_t cursor_ = 0;
};

// The field's cells on the screen, with the attributes they had when the editor began: the
// text over them, and the cell at the cursor lit while the editor waits.
class FieldView {
  public:
    FieldView(Screen& screen, int row, int column, int endColumn, uint8_t cursorAttr)
        : screen_(screen), row_(row), column_(column), cursorAttr_(cursorAttr) {
        const int lastColumn = std::min(endColumn, kColumns - 1);
        if (row < 0 || row >= kRows) return;
        for (int c = column; c <= lastColumn; ++c)
            attrs_.push_back(screen.at(row, c).attr);
    }

    void draw(const FieldText& text, bool withCursor) {
        for (size_t i = 0; i < attrs_.size(); ++i) {
            Cell& cell = screen_.at(row_, column_ + static_cast<int>(i));
            cell.ch = i < text.length() ? text.at(i) : ' ';
            cell.attr = withCursor && i == text.cursor() ? cursorAttr_ : attrs_[i];
        }
    }

  private:
    Screen& screen_;
    int row_, column_;
    uint8_t cursorAttr_;
    std::vector<uint8_t> attrs_;
};

}  // namespace

EditResult VirtualHost::Impl::edit(std::span<uint8_t> text, int row, int column, int endColumn) {
    FieldText field(text, static_cast<size_t>(std::max(endColumn - column, 0)));
    FieldView view(screen, row, column, endColumn, palette.cursor);
    auto end = [&](uint8_t key) {
        view.draw(field, false);
        return EditResult{static_cast<uint16_t>(field.length()), key};
    };
    const bool clicksEnd =
        std::find(endKeys.begin(), endKeys.end(), kPointerEvent) != endKeys.end();
    const WaitingScope waiting(*this, Waiting::Run::Editor);

    while (true) {
        view.draw(field, true);
        const InputEvent event = waitForInput();
        if (event.kind == InputEvent::Kind::Click) {
            if (!clicksEnd) continue;
            if (std::optional<uint8_t> code = zoneClick(event)) return end(*code);
            continue;
        }
        if (endsByEndKey(event)) return end(event.scan);
        if (event.scan == kScanEnter) return end(kScanEnter);
        field.apply(event);
    }
}

EditResult VirtualHost::editText(std::span<uint8_t> text, uint8_t row, uint8_t column,
                                 uint8_t endColumn) {
    return impl_->edit(text, row, column, endColumn);
}

}  // namespace host
