// The bytes a terminal sends, turned into the PC keys that the dialogs act on and into the
// pointer's presses and wheel turns. Pushed one byte at a time and free of any I/O, so that a
// lone Esc, an Alt key and every escape sequence can be checked as a table of byte strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct TerminalEvent {
    enum class Kind : uint8_t { Key, Click, WheelUp, WheelDown };
    Kind kind = Kind::Key;
    uint8_t ch = 0;    // a key's character code (0 for keys without one)
    uint8_t scan = 0;  // a key's scan code
    int row = 0;       // the terminal's cell of a click or wheel turn, from 0
    int column = 0;
    bool operator==(const TerminalEvent&) const = default;
};

class TerminalDecoder {
  public:
    // `utf8`: characters arrive as UTF-8; otherwise bytes from 80h on stand for nothing.
    // `escHeldBack`: the terminal holds a lone Esc back until the next key comes (GNU screen
    // does while the pointer is reported), so two Escs at once are that Esc and the next.
    explicit TerminalDecoder(bool utf8, bool escHeldBack = false)
        : utf8_(utf8), escHeldBack_(escHeldBack) {}

    // Takes the next byte; the events it completes are appended to `out`.
    void feed(uint8_t byte, std::vector<TerminalEvent>& out);
    // No byte followed within the Esc delay: an Esc on its own is the Esc key, and an
    // unfinished sequence is dropped.
    void timeout(std::vector<TerminalEvent>& out);
    // Whether bytes are held that wait for the rest of a sequence; the reader then waits no
    // longer than the Esc delay for more.
    bool waiting() const { return state_ != State::Ground; }

  private:
    enum class State : uint8_t {
        Ground,
        Escape,     // after Esc
        AltEscape,  // after Esc Esc: Alt with Esc, or with a key whose sequence follows
        Csi,        // after Esc [
        LinuxKey,   // after Esc [ [: the Linux console's F1 to F5
        Ss3,        // after Esc O
        X10Mouse,   // after Esc [ M: three bytes of button, column and row
        Character,  // within a UTF-8 character
        Skipped,    // within a UTF-8 character that Alt came with
    };
    void step(uint8_t byte, std::vector<TerminalEvent>& out);
    void afterEscape(uint8_t byte, std::vector<TerminalEvent>& out);
    void inCsi(uint8_t byte, std::vector<TerminalEvent>& out);
    void ground(uint8_t byte, std::vector<TerminalEvent>& out);
    void csiDone(uint8_t final, std::vector<TerminalEvent>& out);
    void mouse(int button, int column, int row, bool pressed, std::vector<TerminalEvent>& out);
    void character(char32_t ch, std::vector<TerminalEvent>& out);

    bool utf8_;
    bool escHeldBack_;
    bool escCounted_ = false;  // the Esc under way was counted already
    State state_ = State::Ground;
    bool alt_ = false;        // the sequence under way came with Alt: it is dropped
    std::string parameters_;  // of a CSI sequence, bounded
    std::vector<uint8_t> held_;
    int remaining_ = 0;  // bytes of the UTF-8 character or the X10 report still to come
    char32_t codePoint_ = 0;
};

}  // namespace platform
