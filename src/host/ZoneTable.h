// The pointer zone table that dialogs register with CBh: a head (0, 2), zone records and an end
// marker FFh. All words little-endian, positions in pixels (8 per text cell). Every table the
// program registers is written by writeZoneTable (or encodeZoneTable, which uses it).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "host/HostServices.h"

namespace host {

inline constexpr size_t kZoneTableHead = 4;
inline constexpr size_t kGridZoneSize = 24;
inline constexpr size_t kRectZoneSize = 16;
inline constexpr size_t kZoneTableEnd = 2;  // the end word FFFFh
inline constexpr uint8_t kZoneKindRect = 0;
inline constexpr uint8_t kZoneKindGrid = 2;

// A grid of equal items, counted row by row from the top-left item.
struct GridZone {
    uint16_t x = 0, y = 0;  // the first item's top-left pixel
    uint16_t itemWidth = 0, itemHeight = 0;
    uint8_t zone = 0;                 // reported back by 6Ah
    uint8_t endCode = kPointerEvent;  // what ends the running choice
    uint8_t columns = 0, rows = 0;
    uint16_t columnGap = 0, rowGap = 0;  // pixels between items
    uint16_t lastRowItems = 0;
    bool operator==(const GridZone&) const = default;
};

struct RectZone {
    uint16_t left = 0, top = 0, right = 0, bottom = 0;  // inclusive
    uint8_t zone = 0;
    uint8_t endCode = kPointerEvent;
    bool operator==(const RectZone&) const = default;
};

using Zone = std::variant<GridZone, RectZone>;

// The bytes of a table of `grids` grid zones and `rects` rectangles, head and end word included.
constexpr size_t zoneTableSize(size_t grids, size_t rects) {
    return kZoneTableHead + grids * kGridZoneSize + rects * kRectZoneSize + kZoneTableEnd;
}
// A dialog's own table, of a size fixed by its zones.
template <size_t Grids, size_t Rects>
using ZoneTableBytes = std::array<uint8_t, zoneTableSize(Grids, Rects)>;

// Writes the whole table into `table`: the head, the zones' records in order, the end word, and
// zeros after it. False, and nothing written, when it does not fit.
bool writeZoneTable(std::span<uint8_t> table, std::span<const Zone> zones);
bool writeZoneTable(std::span<uint8_t> table, std::span<const GridZone> zones);
// The whole table, head and end word included, in a buffer of its own size.
std::vector<uint8_t> encodeZoneTable(std::span<const Zone> zones);
// Reads the zones of a table up to its end marker, an unknown kind or the end of the span.
std::vector<Zone> decodeZoneTable(std::span<const uint8_t> table);

// Where a click on a text cell landed: the first zone, in table order, with an item that
// overlaps the cell's 8 x 8 pixels.
struct ZoneHit {
    uint8_t zone = 0;
    uint8_t endCode = 0;
    uint8_t itemRow = 1, itemColumn = 1;  // from 1; a rectangle is its own single item
    uint16_t x = 0, y = 0;                // the item's top-left pixel
    bool operator==(const ZoneHit&) const = default;
};
std::optional<ZoneHit> findZoneHit(std::span<const Zone> zones, int row, int column);

}  // namespace host
