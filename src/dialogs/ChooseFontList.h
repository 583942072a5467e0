// The Choose a Font list behind View File and Remove A Font: the fonts of the current library,
// the point sizes of the marked font and the styles of the marked size, side by side in one
// window; Continue names one block, Cancel or Esc nothing.
#pragma once

#include <array>
#include <cstdint>

#include "dos/Dos.h"
#include "host/ZoneTable.h"
#include "library/Library.h"
#include "library/Removal.h"
#include "shell/Shell.h"

namespace dialogs {

// One visible item: its value, where its mark is drawn (the label goes 3 columns further
// right) and whether the mark is drawn marked.
struct ListRow {
    uint8_t value = 0;  // fonts: 1 in use; sizes: the SizeIndex shown; styles: 1 when shown
    uint8_t row = 0;
    uint8_t column = 0;
    uint8_t marked = 0;
};

inline constexpr size_t kFontRows = 8;
inline constexpr size_t kSizeRows = 14;
inline constexpr size_t kStyleRows = 4;

// Four grid zones: font names, sizes, styles, buttons.
inline constexpr size_t kListZones = 4;

// Values of listZone: which part of the list has the keyboard (also the zones' numbers).
inline constexpr uint8_t kZoneFonts = 0;
inline constexpr uint8_t kZoneSizes = 1;
inline constexpr uint8_t kZoneStyles = 2;
inline constexpr uint8_t kZoneButtons = 3;

// A column of the list: items 8 pixels high from y = 56, 8 pixels apart either way.
constexpr host::GridZone listColumnZone(uint8_t zone, uint16_t x, uint16_t itemWidth,
                                        uint8_t columns) {
    return {.x = x,
            .y = 56,
            .itemWidth = itemWidth,
            .itemHeight = 8,
            .zone = zone,
            .endCode = host::kPointerEvent,
            .columns = columns,
            .rows = 0,
            .columnGap = 8,
            .rowGap = 8,
            .lastRowItems = 1};
}
// The rows of the three columns and the sizes' last row are patched before use.
inline constexpr std::array<host::GridZone, kListZones> kListZoneLayout = {
    listColumnZone(kZoneFonts, 80, 168, 1),
    listColumnZone(kZoneSizes, 272, 56, 2),
    listColumnZone(kZoneStyles, 408, 104, 1),
    host::GridZone{.x = 416,
                   .y = 136,
                   .itemWidth = 88,
                   .itemHeight = 16,
                   .zone = kZoneButtons,
                   .endCode = host::kPointerEvent,
                   .columns = 1,
                   .rows = 2,
                   .columnGap = 0,
                   .rowGap = 8,
                   .lastRowItems = 1},
};

// The list's state. Rows and counts from 1 as the list shows them; currentFont stays readable
// after the list closes.
struct ChooseFontListState {
    std::array<ListRow, kFontRows> fontRows;
    std::array<ListRow, kSizeRows> sizeRows;
    std::array<ListRow, kStyleRows> styleRows;
    uint16_t currentFont = 1;
    uint8_t currentSize = 1;
    uint8_t currentStyle = 1;
    uint8_t listZone = kZoneButtons;
    uint8_t sizeCount = 0;
    uint8_t styleCount = 0;
    uint8_t stylesPresent = 0;  // bit s: StyleIndex s of the current size has a block
    uint8_t normalPresent = 0;  // 1: style row 1 is Normal
    std::array<uint8_t, kStyleRows> shownStyleBits{};  // style bit of each shown row, else 0
    // The zones, their rows and the sizes' last row patched to what the columns show, and the
    // table written from them.
    std::array<host::GridZone, kListZones> zones;
    host::ZoneTableBytes<kListZones, 0> zoneTable;
    // What the last View File chose; both 0 when nothing was chosen.
    uint32_t chosenDataOffset = 0;
    uint32_t chosenLength = 0;

    ChooseFontListState();
};

// The lifetimes of `shell` and `library` exceed the list's.
class ChooseFontList {
  public:
    ChooseFontList(shell::Shell& sh, library::Library& lib) : library(lib), shell_(sh) {}
    ChooseFontList(const ChooseFontList&) = delete;
    ChooseFontList& operator=(const ChooseFontList&) = delete;

    library::Library& library;
    ChooseFontListState state{};
    shell::Shell& shell() { return shell_; }
    host::HostServices& host() { return shell_.host; }

  private:
    shell::Shell& shell_;
};

// The View File command: runs the list on the current library, opened for reading only (a
// missing library is created empty). Keeps the result as chosenDataOffset and chosenLength.
library::ChosenBlock viewFile(ChooseFontList& list);

// Runs the list on the open library `handle`, positioned at its start. Nothing chosen is a
// dataOffset and a length of 0.
library::ChosenBlock runChooseFontList(ChooseFontList& list, dos::Handle handle);

}  // namespace dialogs
