#include "platform/TerminalInput.h"

#include <charconv>
#include <optional>
#include <utility>

#include "host/HostServices.h"
#include "host/Screen.h"

namespace platform {

namespace {

constexpr uint8_t kEsc = 0x1B;
// Longer parameters than any key or pointer report has: the sequence is dropped.
constexpr size_t kMaxParameters = 32;

TerminalEvent key(uint8_t ch, uint8_t scan) {
    TerminalEvent event;
    event.ch = ch;
    event.scan = scan;
    return event;
}

// The keys of the cursor block and of F1, by the final byte of their CSI or SS3 sequence.
std::optional<TerminalEvent> cursorKey(uint8_t final) {
    switch (final) {
        case 'A':
            return key(0, host::kScanUp);
        case 'B':
            return key(0, host::kScanDown);
        case 'C':
            return key(0, host::kScanRight);
        case 'D':
            return key(0, host::kScanLeft);
        case 'H':
            return key(0, host::kScanHome);
        case 'F':
            return key(0, host::kScanEnd);
        case 'P':
            return key(0, host::kScanF1);
        default:
            return std::nullopt;
    }
}

// The keys of "CSI n ~".
std::optional<TerminalEvent> tildeKey(int number) {
    switch (number) {
        case 1:
        case 7:
            return key(0, host::kScanHome);
        case 4:
        case 8:
            return key(0, host::kScanEnd);
        case 3:
            return key(0, host::kScanDelete);
        case 5:
            return key(0, host::kScanPageUp);
        case 6:
            return key(0, host::kScanPageDown);
        case 11:
            return key(0, host::kScanF1);
        default:
            return std::nullopt;
    }
}

// The numbers of a parameter string such as "1;5"; nothing when it holds anything else.
std::optional<std::vector<int>> numbers(std::string_view text) {
    std::vector<int> values;
    while (true) {
        size_t end = text.find(';');
        std::string_view field = text.substr(0, end);
        int value = 0;
        if (!field.empty()) {
            auto [at, error] = std::from_chars(field.data(), field.data() + field.size(), value);
            if (error != std::errc{} || at != field.data() + field.size()) return std::nullopt;
        }
        values.push_back(value);
        if (end == std::string_view::npos) return values;
        text.remove_prefix(end + 1);
    }
}

// Continuation bytes that follow a UTF-8 lead byte; -1 for a byte that leads nothing.
int continuationCount(uint8_t byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return 1;
    if (byte >= 0xE0 && byte <= 0xEF) return 2;
    if (byte >= 0xF0 && byte <= 0xF4) return 3;
    return -1;
}

}  // namespace

void TerminalDecoder::feed(uint8_t byte, std::vector<TerminalEvent>& out) {
    const size_t before = out.size();
    step(byte, out);
    // A sequence that came with Alt ends as nothing.
    if (alt_ && state_ == State::Ground) {
        out.resize(before);
        alt_ = false;
    }
}

void TerminalDecoder::step(uint8_t byte, std::vector<TerminalEvent>& out) {
    switch (state_) {
        case State::Ground:
            ground(byte, out);
            return;
        case State::Escape:
        case State::AltEscape:
            afterEscape(byte, out);
            return;
        case State::Csi:
            inCsi(byte, out);
            return;
        case State::LinuxKey:
            state_ = State::Ground;
            if (byte == 'A') out.push_back(key(0, host::kScanF1));
            return;
        case State::Ss3:
            if (byte >= '0' && byte <= '9') {
                parameters_ += static_cast<char>(byte);  // a modifier: the key is dropped
                return;
            }
            state_ = State::Ground;
            if (!parameters_.empty()) return;
            if (byte == 'M') {
                out.push_back(key(0x0D, host::kScanEnter));  // the keypad's Enter
            } else if (std::optional<TerminalEvent> k = cursorKey(byte)) {
                out.push_back(*k);
            }
            return;
        case State::X10Mouse:
            held_.push_back(byte);
            if (held_.size() < 3) return;
            state_ = State::Ground;
            {
                const int button = held_[0] - 32;
                mouse(button, held_[1] - 33, held_[2] - 33, (button & 3) != 3, out);
            }
            return;
        case State::Character:
        case State::Skipped:
            if ((byte & 0xC0) != 0x80) {
                // The character broke off: it is dropped, the byte counts anew.
                state_ = State::Ground;
                ground(byte, out);
                return;
            }
            codePoint_ = (codePoint_ << 6) | (byte & 0x3Fu);
            if (--remaining_ > 0) return;
            if (state_ == State::Character) character(codePoint_, out);
            state_ = State::Ground;
            return;
    }
}

void TerminalDecoder::inCsi(uint8_t byte, std::vector<TerminalEvent>& out) {
    if (byte == '[' && parameters_.empty()) {
        state_ = State::LinuxKey;
    } else if (byte == 'M' && parameters_.empty()) {
        state_ = State::X10Mouse;
        held_.clear();
    } else if (byte >= 0x20 && byte <= 0x3F) {
        if (parameters_.size() <= kMaxParameters) parameters_ += static_cast<char>(byte);
    } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::Ground;
        csiDone(byte, out);
    } else {
        // Not part of a sequence: what came so far is dropped, the byte counts anew.
        state_ = State::Ground;
        alt_ = false;
        ground(byte, out);
    }
}

void TerminalDecoder::afterEscape(uint8_t byte, std::vector<TerminalEvent>& out) {
    const bool alt = state_ == State::AltEscape;
    const bool counted = std::exchange(escCounted_, false);
    if (byte == kEsc && escHeldBack_ && !alt && !counted) {
        // The Esc held back, let go by the next Esc: counted once, and what follows the second
        // is read as after any Esc.
        out.push_back(key(0x1B, host::kScanEsc));
        escCounted_ = true;
    } else if (byte == '[' || byte == 'O') {
        state_ = byte == '[' ? State::Csi : State::Ss3;
        parameters_.clear();
        alt_ = alt;
    } else if (alt) {
        // Alt with Esc is over: the byte counts anew.
        state_ = State::Ground;
        ground(byte, out);
    } else if (byte == kEsc) {
        // Two Escs at once are Alt with Esc (xterm's Alt+Esc), or Alt with a key whose sequence
        // follows (rxvt's Alt+Up): no key of the program's either way.
        state_ = State::AltEscape;
    } else if (utf8_ && continuationCount(byte) > 0) {
        state_ = State::Skipped;
        remaining_ = continuationCount(byte);
    } else {
        // Alt with a key: no key of the program's, so nothing at all.
        state_ = State::Ground;
    }
}

void TerminalDecoder::timeout(std::vector<TerminalEvent>& out) {
    if (state_ == State::Escape && !escCounted_) out.push_back(key(0x1B, host::kScanEsc));
    state_ = State::Ground;
    alt_ = false;
    escCounted_ = false;
}

void TerminalDecoder::ground(uint8_t byte, std::vector<TerminalEvent>& out) {
    switch (byte) {
        case kEsc:
            state_ = State::Escape;
            return;
        case '\t':
            out.push_back(key(0x09, host::kScanTab));
            return;
        case '\r':
        case '\n':
            out.push_back(key(0x0D, host::kScanEnter));
            return;
        case 0x08:
        case 0x7F:
            out.push_back(key(0x08, host::kScanBackspace));
            return;
        default:
            break;
    }
    if (byte < 0x20) return;
    if (byte < 0x80) {
        out.push_back(key(byte, 0));
        return;
    }
    if (!utf8_) return;
    int count = continuationCount(byte);
    if (count < 0) return;
    state_ = State::Character;
    remaining_ = count;
    codePoint_ = byte & (0x3Fu >> count);
}

void TerminalDecoder::csiDone(uint8_t final, std::vector<TerminalEvent>& out) {
    if (parameters_.size() > kMaxParameters) return;
    std::string_view text = parameters_;
    if (text.starts_with('<')) {
        // An SGR pointer report: button;column;row, M for a press and m for a release.
        std::optional<std::vector<int>> values = numbers(text.substr(1));
        if (values && values->size() == 3 && (final == 'M' || final == 'm')) {
            mouse((*values)[0], (*values)[1] - 1, (*values)[2] - 1, final == 'M', out);
        }
        return;
    }
    std::optional<std::vector<int>> values = numbers(text);
    if (!values) return;  // a private report (?, >, =) or sub-parameters
    if (final == 'M' && values->size() == 3) {
        // The decimal pointer report of rxvt: 32 + button;column;row.
        mouse((*values)[0] - 32, (*values)[1] - 1, (*values)[2] - 1, true, out);
        return;
    }
    const int first = (*values)[0] == 0 ? 1 : (*values)[0];
    const int modifier = values->size() > 1 && (*values)[1] != 0 ? (*values)[1] : 1;
    // A key with Shift, Alt or Ctrl is none of the program's keys.
    if (modifier != 1 || values->size() > 2) return;
    std::optional<TerminalEvent> k;
    if (final == '~') {
        k = tildeKey(first);
    } else if (final == 'Z') {
        k = key(0, host::kScanTab);  // Shift-Tab
    } else if (first == 1) {
        k = cursorKey(final);
    }
    if (k) out.push_back(*k);
}

void TerminalDecoder::mouse(int button, int column, int row, bool pressed,
                            std::vector<TerminalEvent>& out) {
    if (!pressed || row < 0 || column < 0) return;
    TerminalEvent event;
    event.row = row;
    event.column = column;
    if (button & 64) {
        if ((button & 3) > 1) return;
        event.kind =
            (button & 3) == 0 ? TerminalEvent::Kind::WheelUp : TerminalEvent::Kind::WheelDown;
    } else if ((button & 32) != 0 || (button & 3) != 0) {
        return;  // a move, or another button
    } else {
        event.kind = TerminalEvent::Kind::Click;
    }
    out.push_back(event);
}

// A character as its CP437 byte; one that CP437 has not is dropped.
void TerminalDecoder::character(char32_t ch, std::vector<TerminalEvent>& out) {
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        if (host::cp437ToUnicode(static_cast<uint8_t>(byte)) == ch) {
            out.push_back(key(static_cast<uint8_t>(byte), 0));
            return;
        }
    }
}

}  // namespace platform
