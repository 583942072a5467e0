// The virtual text screen that all drawing lands on: 80 x 25 cells of a CP437 character and a
// colour attribute. The backends only show it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/HostServices.h"

namespace host {

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;  // PC text attribute: background in the high nibble, foreground low
    bool operator==(const Cell&) const = default;
};

class Screen {
  public:
    Screen();
    Cell& at(int row, int column) { return cells_[static_cast<size_t>(row * kColumns + column)]; }
    const Cell& at(int row, int column) const {
        return cells_[static_cast<size_t>(row * kColumns + column)];
    }
    // Writes one CP437 character; cells off the screen are ignored.
    void put(int row, int column, uint8_t ch, uint8_t attr);
    void fill(int top, int left, int bottom, int right, Cell cell);
    // The characters of one row, or of the whole screen as 25 lines, as UTF-8 text. Every row
    // is all 80 cells, trailing blanks kept; toText() ends each row with a line feed.
    std::string rowText(int row) const;
    std::string toText() const;
    // The cells of a rectangle (inclusive, clipped to the screen), rows joined by line feeds
    // with no final one: the smallest picture a test needs to compare.
    std::string regionText(int top, int left, int bottom, int right) const;

  private:
    std::array<Cell, kColumns * kRows> cells_;
};

// The Unicode code point that CP437 byte `ch` is shown as (0x01-0x1F and 0x7F as their glyphs).
char32_t cp437ToUnicode(uint8_t ch);
std::string utf8(char32_t codePoint);

}  // namespace host
