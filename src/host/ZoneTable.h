// The pointer zone table that dialogs register with CBh: a head (0, 2), zone records and an end
// marker FFh. All words little-endian, positions in pixels (8 per text cell).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace host {

inline constexpr size_t kZoneTableHead = 4;
inline constexpr size_t kGridZoneSize = 24;
inline constexpr size_t kRectZoneSize = 16;
inline constexpr uint8_t kZoneKindRect = 0;
inline constexpr uint8_t kZoneKindGrid = 2;

// A grid of equal items, counted row by row from the top-left item.
struct GridZone {
    uint16_t x = 0, y = 0;  // the first item's top-left pixel
    uint16_t itemWidth = 0, itemHeight = 0;
    uint8_t zone = 0;        // reported back by 6Ah
    uint8_t endCode = 0xFF;  // what ends the running choice; FFh = see 6Ah
    uint8_t columns = 0, rows = 0;
    uint16_t columnGap = 0, rowGap = 0;  // pixels between items
    uint16_t lastRowItems = 0;
    bool operator==(const GridZone&) const = default;
};

struct RectZone {
    uint16_t left = 0, top = 0, right = 0, bottom = 0;  // inclusive
    uint8_t zone = 0;
    uint8_t endCode = 0xFF;
    bool operator==(const RectZone&) const = default;
};

using Zone = std::variant<GridZone, RectZone>;

// Writes one record at the start of `out` (which must hold kGridZoneSize / kRectZoneSize bytes).
void encodeGridZone(std::span<uint8_t> out, const GridZone& zone);
void encodeRectZone(std::span<uint8_t> out, const RectZone& zone);
// The whole table, head and end word included.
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
