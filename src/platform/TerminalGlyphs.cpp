#include "platform/TerminalGlyphs.h"

#include <array>
#include <initializer_list>
#include <string_view>

namespace platform {

namespace {

// The ASCII character of 00h-1Fh and of 80h-FFh, sixteen a line.
constexpr std::string_view kLowAscii = " oo****.ooomfdd*><|!PS-|^v><L-^v";
constexpr std::string_view kHighAscii =
    "CueaaaaceeeiiiAA"   // 80h: accented letters
    "EaAooouuyOUcLYPf"   // 90h
    "aiounNao?--%%!<>"   // A0h
    "###|++++++|+++++"   // B0h: shades and lines
    "++++-++++++++=++"   // C0h
    "+++++++++++     "   // D0h: lines, then the blocks
    "aBGpSsutFOOd8fen"   // E0h: Greek letters and signs
    "=+><()/~o..Xn2# ";  // F0h: signs; FBh, the tick, as X
static_assert(kLowAscii.size() == 32 && kHighAscii.size() == 128);

constexpr std::array<GlyphFallback, 256> makeTable() {
    std::array<GlyphFallback, 256> table{};
    for (size_t i = 0; i < table.size(); ++i) {
        char ascii = '?';
        if (i < 0x20) {
            ascii = kLowAscii[i];
        } else if (i < 0x7F) {
            ascii = static_cast<char>(i);
        } else if (i == 0x7F) {
            ascii = '^';  // the house
        } else {
            ascii = kHighAscii[i - 0x80];
        }
        table[i].ascii = ascii;
    }
    auto set = [&table](std::initializer_list<uint8_t> bytes, char letter) {
        for (uint8_t byte : bytes)
            table[byte].lineDrawing = letter;
    };
    // Single and double lines alike, as the alternate set has single ones only.
    set({0xB3, 0xBA}, 'x');
    set({0xC4, 0xCD}, 'q');
    set({0xDA, 0xC9, 0xD5, 0xD6}, 'l');
    set({0xBF, 0xBB, 0xB8, 0xB7}, 'k');
    set({0xC0, 0xC8, 0xD4, 0xD3}, 'm');
    set({0xD9, 0xBC, 0xBE, 0xBD}, 'j');
    set({0xC3, 0xCC, 0xC6, 0xC7}, 't');
    set({0xB4, 0xB9, 0xB5, 0xB6}, 'u');
    set({0xC2, 0xCB, 0xD1, 0xD2}, 'w');
    set({0xC1, 0xCA, 0xCF, 0xD0}, 'v');
    set({0xC5, 0xCE, 0xD7, 0xD8}, 'n');
    set({0xB0, 0xB1, 0xB2}, 'a');  // shades are meant to be a checkerboard
    set({0xFE}, '0');
    set({0x18, 0x1E}, '-');  // up arrows
    set({0x19, 0x1F}, '.');  // down arrows
    set({0x1A, 0x10}, '+');  // right arrows
    set({0x1B, 0x11}, ',');  // left arrows
    set({0x04}, '`');
    set({0x07, 0xF9, 0xFA}, '~');
    set({0xF8}, 'f');
    set({0xF1}, 'g');
    set({0xF2}, 'z');
    set({0xF3}, 'y');
    set({0xE3}, '{');
    set({0x9C}, '}');
    for (uint8_t block : std::initializer_list<uint8_t>{0xDB, 0xDC, 0xDD, 0xDE, 0xDF})
        table[block].swapColours = true;
    return table;
}

constexpr std::array<GlyphFallback, 256> kFallbacks = makeTable();

}  // namespace

GlyphFallback glyphFallback(uint8_t ch) {
    return kFallbacks[ch];
}

}  // namespace platform
