// What the terminal named by TERM can do, from its terminfo description: the strings that move
// the cursor, set colours and modes, and its alternate character set.
#pragma once

#include <array>
#include <string>

#include "platform/Result.h"

namespace platform {

struct TerminalInfo {
    std::string clear, resetAttributes, bold, reverse;
    std::string enterLineDrawing, exitLineDrawing;  // the alternate character set
    std::string hideCursor, showCursor;
    std::string enterScreen, exitScreen;  // the alternate screen
    std::string keypadOn, keypadOff;
    // The window title: set as titleStart, the text, titleEnd; all empty where the terminal
    // shows none. titlePush and titlePop keep the title from before on the terminal's title
    // stack where it has one; titleGone is sent at exit where it has not.
    std::string titleStart, titleEnd, titlePush, titlePop, titleGone;
    // GNU screen holds a lone Esc back, while the pointer is reported, until the next key.
    bool escHeldBack = false;
    int colours = 0;            // 0 for a terminal without colours
    bool mouse = false;         // reports the pointer as xterm does
    int rows = 0, columns = 0;  // as the description gives them, for when the system does not
    // The terminal's character for each VT100 letter of the alternate set; 0 where it has none.
    std::array<char, 128> lineDrawing{};

    std::string moveTo(int row, int column) const;
    std::string foreground(int colour) const;
    std::string background(int colour) const;

    std::string cursorAddress, setForeground, setBackground;  // parameterised
};

// The description of the terminal that TERM names; why not, and what to set, when TERM is not
// set, names no known terminal or one that cannot move the cursor.
Result<TerminalInfo> readTerminalInfo();

}  // namespace platform
