// How the CP437 characters of the screen are shown where the locale has no Unicode: line
// drawing from the terminal's alternate character set, the rest as the nearest ASCII.
#pragma once

#include <cstdint>

namespace platform {

struct GlyphFallback {
    // The VT100 letter of the alternate character set's glyph (q for a horizontal line, l for a
    // top-left corner...), 0 for none; used when the terminal has that glyph.
    char lineDrawing = 0;
    // The printable ASCII character shown otherwise.
    char ascii = ' ';
    // Block glyphs (full and half blocks): a blank in the character's colour, that is with its
    // colours swapped, so that a shadow stays a shadow.
    bool swapColours = false;
};

GlyphFallback glyphFallback(uint8_t ch);

}  // namespace platform
