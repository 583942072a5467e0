// What sits under the display services: a source of keys and clicks and a place to show the
// screen. The terminal backend is ncurses; the headless one plays a key script.
#pragma once

#include <cstdint>

#include "host/Screen.h"

namespace host {

struct InputEvent {
    enum class Kind : uint8_t { Key, Click };
    Kind kind = Kind::Key;
    uint8_t ch = 0;    // character code of a key (0 for keys without one)
    uint8_t scan = 0;  // scan code of a key
    uint8_t row = 0;   // cell of a left click
    uint8_t column = 0;
};

// Thrown by the headless backend when its key script has run out before the program ended; the
// launcher catches it, writes the screen and exits with status 3.
struct ScriptEnded {};

class Backend {
  public:
    virtual ~Backend() = default;
    // Shows the screen as it is now.
    virtual void present(const Screen& screen) = 0;
    // Waits for the next key or click.
    virtual InputEvent nextEvent() = 0;
    // Whether the terminal reports pointer events.
    virtual bool pointerAvailable() const = 0;
};

}  // namespace host
