// What sits under the display services: a source of keys, clicks and wheel turns and a place
// to show the screen. The terminal backend draws on a terminal; the headless one plays a key
// script.
#pragma once

#include <cstdint>

#include "host/Screen.h"

namespace host {

struct InputEvent {
    // WheelUp and WheelDown: the pointer's wheel turned while over the cell (row, column).
    enum class Kind : uint8_t { Key, Click, WheelUp, WheelDown };
    Kind kind = Kind::Key;
    uint8_t ch = 0;    // character code of a key (0 for keys without one)
    uint8_t scan = 0;  // scan code of a key
    uint8_t row = 0;   // cell of a left click or of the pointer at a wheel turn
    uint8_t column = 0;
    // When it came, in milliseconds of a clock that never goes back: only the time between
    // events counts (a double-click, the pause that ends a typed search).
    uint64_t time = 0;
};

// A click within this long of the click before it may be the second click of a double-click.
inline constexpr uint64_t kDoubleClickMs = 500;
// A pause this long in typing starts the file list's search afresh.
inline constexpr uint64_t kTypingPauseMs = 1000;

// Thrown by a backend's nextEvent when no more input will come. The shell runs its shut-down
// and lets it pass on to the launcher, which ends with the status it stands for.
struct InputStopped {};
// The key script has run out before the program ended: status 3, the screen still written.
struct ScriptEnded : InputStopped {};
// The person asked to leave where the program could not be shown (a terminal too small for
// the screen): the program ends as at Quit, status 0.
struct QuitRequested : InputStopped {};
// A stop signal came, or the terminal went away (as SIGHUP): status 128 + the signal's number.
struct StopRequested : InputStopped {
    explicit StopRequested(int number) : signal(number) {}
    int signal = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;
    // Shows the screen as it is now.
    virtual void present(const Screen& screen) = 0;
    // Waits for the next key, click or wheel turn.
    virtual InputEvent nextEvent() = 0;
    // Whether the terminal reports pointer events.
    virtual bool pointerAvailable() const = 0;
};

}  // namespace host
