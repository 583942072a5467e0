// Keys as the terminal delivers them, turned into the PC character and scan codes that the
// dialogs act on. Kept free of ncurses so that the decoding can be checked as a table.
#pragma once

#include <cstdint>
#include <optional>

#include "host/Backend.h"
#include "host/HostServices.h"
#include "host/Screen.h"

namespace host {

// The keys that the terminal's keypad mode names, apart from characters.
enum class TerminalKey : uint8_t {
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Delete,
    Backspace,
    Enter,
    ShiftTab,
    F1,
};

inline InputEvent keyEvent(uint8_t ch, uint8_t scan) {
    InputEvent event;
    event.kind = InputEvent::Kind::Key;
    event.ch = ch;
    event.scan = scan;
    return event;
}

inline InputEvent decodeKey(TerminalKey key) {
    switch (key) {
        case TerminalKey::Up:
            return keyEvent(0, kScanUp);
        case TerminalKey::Down:
            return keyEvent(0, kScanDown);
        case TerminalKey::Left:
            return keyEvent(0, kScanLeft);
        case TerminalKey::Right:
            return keyEvent(0, kScanRight);
        case TerminalKey::Home:
            return keyEvent(0, kScanHome);
        case TerminalKey::End:
            return keyEvent(0, kScanEnd);
        case TerminalKey::PageUp:
            return keyEvent(0, kScanPageUp);
        case TerminalKey::PageDown:
            return keyEvent(0, kScanPageDown);
        case TerminalKey::Delete:
            return keyEvent(0, kScanDelete);
        case TerminalKey::Backspace:
            return keyEvent(0x08, kScanBackspace);
        case TerminalKey::Enter:
            return keyEvent(0x0D, kScanEnter);
        case TerminalKey::ShiftTab:
            return keyEvent(0, kScanTab);
        case TerminalKey::F1:
            return keyEvent(0, kScanF1);
    }
    return keyEvent(0, 0);
}

// A character the terminal sent: the control characters that stand for keys, or a printable
// character as its CP437 byte. Nothing for the characters that have neither.
inline std::optional<InputEvent> decodeCharacter(char32_t ch) {
    switch (ch) {
        case 0x1B:
            return keyEvent(0x1B, kScanEsc);
        case U'\t':
            return keyEvent(0x09, kScanTab);
        case U'\r':
        case U'\n':
            return decodeKey(TerminalKey::Enter);
        case 0x08:
        case 0x7F:
            return decodeKey(TerminalKey::Backspace);
        default:
            break;
    }
    if (ch < 0x20) return std::nullopt;
    if (ch < 0x7F) return keyEvent(static_cast<uint8_t>(ch), 0);
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        if (cp437ToUnicode(static_cast<uint8_t>(byte)) == ch) {
            return keyEvent(static_cast<uint8_t>(byte), 0);
        }
    }
    return std::nullopt;
}

}  // namespace host
