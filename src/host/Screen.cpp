/*
 * Holds a grid of character cells with attributes and reads it back as UTF-8 text. Writes through
 * put and fill are clipped to the grid, so callers may pass rectangles that hang over an edge.
 * Reading goes through regionText, which converts each cell from CP437 to a code point and then to
 * bytes; rowText and toText are built on it, and attributes do not appear in the result.
 */
#include "host/Screen.h"

#include <algorithm>

namespace host {

namespace {

// The display glyphs that a PC shows for the control codes 01h-1Fh.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    U' ',   0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// 80h-FFh as iconv's CP437 converts them.
constexpr std::array<char32_t, 128> kHighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

bool onScreen(int row, int column) {
    return row >= 0 && row < kRows && column >= 0 && column < kColumns;
}

}  // namespace

// Maps each byte to one visible position: 00h becomes a space and 0Ah a glyph, so a cell can never
// inject a line break into the text. Bytes from 80h index the high table from zero, so E1h reads
// entry 97, U+00DF. FFh gives U+00A0, which does not compare equal to a plain space.
char32_t cp437ToUnicode(uint8_t ch) {
    if (ch < 0x20) return kLowGlyphs[ch];
    if (ch == 0x7F) return 0x2302;
    if (ch >= 0x80) return kHighGlyphs[ch - 0x80u];
    return ch;
}

std::string utf8(char32_t codePoint) {
    std::string out;
    auto byte = [&out](char32_t value) { out.push_back(static_cast<char>(value & 0xFF)); };
    if (codePoint < 0x80) {
        byte(codePoint);
    } else if (codePoint < 0x800) {
        byte(0xC0 | (codePoint >> 6));
        byte(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        // Three-byte form: U+2591 splits into 2h, 16h and 11h and becomes E2 96 91. One cell can
        // thus take several bytes, so a byte offset in the text is not a column number.
        byte(0xE0 | (codePoint >> 12));
        byte(0x80 | ((codePoint >> 6) & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    } else {
        byte(0xF0 | (codePoint >> 18));
        byte(0x80 | ((codePoint >> 12) & 0x3F));
        byte(0x80 | ((codePoint >> 6) & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    }
    return out;
}

Screen::Screen() {
    cells_.fill(Cell{});
}

void Screen::put(int row, int column, uint8_t ch, uint8_t attr) {
    if (onScreen(row, column)) at(row, column) = Cell{ch, attr};
}

void Screen::fill(int top, int left, int bottom, int right, Cell cell) {
    // Both end coordinates are inclusive. Clamping happens in the loop bounds, so rows -2 to 3
    // fill rows 0 to 3, and a reversed or fully off-screen rectangle writes nothing.
    for (int row = std::max(top, 0); row <= std::min(bottom, kRows - 1); ++row) {
        for (int column = std::max(left, 0); column <= std::min(right, kColumns - 1); ++column) {
            at(row, column) = cell;
        }
    }
}

std::string Screen::rowText(int row) const {
    // A row outside the grid yields an empty string, because clamping leaves regionText with top
    // greater than bottom.
    return regionText(row, 0, row, kColumns - 1);
}

std::string Screen::toText() const {
    std::string out;
    for (int row = 0; row < kRows; ++row) {
        out += rowText(row);
        // Ends each row with a newline, the last included, whereas regionText puts newlines only
        // between rows.
        out += '\n';
    }
    return out;
}

std::string Screen::regionText(int top, int left, int bottom, int right) const {
    std::string out;
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, kRows - 1);
    right = std::min(right, kColumns - 1);
    for (int row = top; row <= bottom; ++row) {
        // Compares with the clamped top; with the caller's value, a region starting at row -1
        // would begin with a stray newline.
        if (row > top) out += '\n';
        for (int column = left; column <= right; ++column) {
            out += utf8(cp437ToUnicode(at(row, column).ch));
        }
    }
    return out;
}

}  // namespace host
