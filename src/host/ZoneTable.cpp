/*
 * Converts pointer zones between a list of variants and a flat table of little-endian records, and
 * finds the zone under a text cell. The encoders, recordSize and decodeZoneTable all rely on one
 * record layout, so a change to a field's place or a record's length has to be made in each of
 * them. Lookup works on the decoded list: zones are measured in pixels, and a cell counts as a
 * square of 8 by 8 pixels that hits whatever it overlaps.
 */
#include "host/ZoneTable.h"

#include <algorithm>

#include "common/LittleEndian.h"

namespace host {

namespace {

// The decoder compares this with the first byte of a record, the low byte of its kind, so no zone
// kind may have 0xFF there.
constexpr uint8_t kEndMarker = 0xFF;

size_t recordSize(const GridZone&) {
    return kGridZoneSize;
}
size_t recordSize(const RectZone&) {
    return kRectZoneSize;
}
// Each alternative of Zone needs an overload of its own above. One without it would convert back
// to Zone and call this function again without end.
size_t recordSize(const Zone& zone) {
    return std::visit([](const auto& z) { return recordSize(z); }, zone);
}

// Writes 24 bytes, so `out` must hold at least that many. The last four are zero and are not read
// back.
void encodeZone(std::span<uint8_t> out, const GridZone& zone) {
    le::putWord(out, 0, kZoneKindGrid);
    le::putWord(out, 2, zone.x);
    le::putWord(out, 4, zone.y);
    le::putWord(out, 6, zone.itemWidth);
    le::putWord(out, 8, zone.itemHeight);
    out[10] = zone.zone;
    out[11] = zone.endCode;
    out[12] = zone.columns;
    out[13] = zone.rows;
    le::putWord(out, 14, zone.columnGap);
    le::putWord(out, 16, zone.rowGap);
    le::putWord(out, 18, zone.lastRowItems);
    le::putWord(out, 20, 0);
    le::putWord(out, 22, 0);
}

// Writes 16 bytes. The zone number and end code sit at 10 and 11, as in a grid record.
void encodeZone(std::span<uint8_t> out, const RectZone& zone) {
    le::putWord(out, 0, kZoneKindRect);
    le::putWord(out, 2, zone.left);
    le::putWord(out, 4, zone.top);
    le::putWord(out, 6, zone.right);
    le::putWord(out, 8, zone.bottom);
    out[10] = zone.zone;
    out[11] = zone.endCode;
    le::putWord(out, 12, 0);
    le::putWord(out, 14, 0);
}

void encodeZone(std::span<uint8_t> out, const Zone& zone) {
    std::visit([out](const auto& z) { encodeZone(out, z); }, zone);
}

// With no zones this is still the head and the end marker, so an empty table is valid.
template <typename Z>
size_t tableSize(std::span<const Z> zones) {
    size_t size = kZoneTableHead + kZoneTableEnd;
    for (const Z& zone : zones)
        size += recordSize(zone);
    return size;
}

template <typename Z>
bool writeTable(std::span<uint8_t> table, std::span<const Z> zones) {
    // Checked before anything is written, so a table that is too small is left untouched.
    if (table.size() < tableSize(zones)) return false;
    // A table may be larger than needed; clearing it all leaves no old records behind the end
    // marker.
    std::fill(table.begin(), table.end(), uint8_t{0});
    le::putWord(table, 0, 0);
    le::putWord(table, 2, 2);
    size_t at = kZoneTableHead;
    for (const Z& zone : zones) {
        encodeZone(table.subspan(at), zone);
        at += recordSize(zone);
    }
    table[at] = kEndMarker;
    table[at + 1] = kEndMarker;
    return true;
}

}  // namespace

bool writeZoneTable(std::span<uint8_t> table, std::span<const Zone> zones) {
    return writeTable(table, zones);
}

// Takes plain grids without wrapping them as Zone first; the bytes written are the same.
bool writeZoneTable(std::span<uint8_t> table, std::span<const GridZone> zones) {
    return writeTable(table, zones);
}

std::vector<uint8_t> encodeZoneTable(std::span<const Zone> zones) {
    // Sized exactly by the same function that writeTable checks against, so the write cannot fail
    // and its result is not tested.
    std::vector<uint8_t> table(tableSize(zones));
    writeTable(std::span<uint8_t>(table), zones);
    return table;
}

// Skips the head unread and stops at the end marker, at the end of the bytes, or at a record it
// cannot read. Zones decoded up to there are kept; a table no longer than its head gives none.
std::vector<Zone> decodeZoneTable(std::span<const uint8_t> table) {
    std::vector<Zone> zones;
    size_t at = kZoneTableHead;
    // Each record is read only when all its bytes lie within the table.
    while (at < table.size() && table[at] != kEndMarker) {
        size_t left = table.size() - at;
        // The kind takes two bytes, so a single trailing byte cannot begin a record.
        if (left < 2) break;
        uint16_t kind = le::getWord(table, at);
        if (kind == kZoneKindGrid && left >= kGridZoneSize) {
            GridZone grid;
            grid.x = le::getWord(table, at + 2);
            grid.y = le::getWord(table, at + 4);
            grid.itemWidth = le::getWord(table, at + 6);
            grid.itemHeight = le::getWord(table, at + 8);
            grid.zone = table[at + 10];
            grid.endCode = table[at + 11];
            grid.columns = table[at + 12];
            grid.rows = table[at + 13];
            grid.columnGap = le::getWord(table, at + 14);
            grid.rowGap = le::getWord(table, at + 16);
            grid.lastRowItems = le::getWord(table, at + 18);
            zones.emplace_back(grid);
            at += kGridZoneSize;
        } else if (kind == kZoneKindRect && left >= kRectZoneSize) {
            RectZone rect;
            rect.left = le::getWord(table, at + 2);
            rect.top = le::getWord(table, at + 4);
            rect.right = le::getWord(table, at + 6);
            rect.bottom = le::getWord(table, at + 8);
            rect.zone = table[at + 10];
            rect.endCode = table[at + 11];
            zones.emplace_back(rect);
            at += kRectZoneSize;
        } else {
            // The length of an unknown kind is not known, so there is no way to find the record
            // after it.
            break;
        }
    }
    return zones;
}

}  // namespace host

namespace host {

namespace {

// Whether the pixel spans [from, from + size) and [cell, cell + 8) overlap.
bool overlaps(int64_t from, int64_t size, int64_t cell) {
    // Example: a span from 10 of size 5 covers 10 to 14. It overlaps cell 8, as 10 < 16 and 8 <
    // 15, but not cell 16, as 16 < 15 fails. An empty span overlaps nothing.
    return size > 0 && from < cell + 8 && cell < from + size;
}

// Example: with x 16, itemWidth 24 and columnGap 8 the items start 32 pixels apart, at 16 and 48.
// Column 5 (pixels 40 to 47) falls in the gap and hits nothing; column 6 starts at 48 and hits the
// second item, reported as itemColumn 2.
std::optional<ZoneHit> hitGrid(const GridZone& grid, int row, int column) {
    const int64_t cellX = int64_t{column} * 8, cellY = int64_t{row} * 8;
    const int64_t stepX = int64_t{grid.itemWidth} + grid.columnGap;
    const int64_t stepY = int64_t{grid.itemHeight} + grid.rowGap;
    const int lastRow = grid.rows - 1;
    for (int r = 0; r < grid.rows; ++r) {
        const int64_t top = grid.y + r * stepY;
        if (!overlaps(top, grid.itemHeight, cellY)) continue;
        // The last row may be partly filled: with 4 columns and lastRowItems 2, its third place is
        // no hit. The minimum keeps a larger count from reaching past the columns. In a grid of
        // one row, that row is the last.
        const int itemsInRow =
            r == lastRow ? std::min<int>(grid.lastRowItems, grid.columns) : grid.columns;
        for (int c = 0; c < itemsInRow; ++c) {
            const int64_t left = grid.x + c * stepX;
            if (!overlaps(left, grid.itemWidth, cellX)) continue;
            ZoneHit hit;
            hit.zone = grid.zone;
            hit.endCode = grid.endCode;
            hit.itemRow = static_cast<uint8_t>(r + 1);
            hit.itemColumn = static_cast<uint8_t>(c + 1);
            // The corner of the item, not of the cell that was clicked.
            hit.x = static_cast<uint16_t>(left);
            hit.y = static_cast<uint16_t>(top);
            return hit;
        }
    }
    return std::nullopt;
}

std::optional<ZoneHit> hitRect(const RectZone& rect, int row, int column) {
    // Right and bottom belong to the rectangle, hence the 1: left 8 and right 15 make a width of
    // 8, which is column 1 alone. If right is less than left, the width is zero or negative and
    // nothing hits.
    const int64_t width = int64_t{rect.right} - rect.left + 1;
    const int64_t height = int64_t{rect.bottom} - rect.top + 1;
    if (!overlaps(rect.left, width, int64_t{column} * 8) ||
        !overlaps(rect.top, height, int64_t{row} * 8)) {
        return std::nullopt;
    }
    ZoneHit hit;
    hit.zone = rect.zone;
    hit.endCode = rect.endCode;
    hit.x = rect.left;
    hit.y = rect.top;
    return hit;
}

}  // namespace

// Where zones overlap, the one earlier in the list wins.
std::optional<ZoneHit> findZoneHit(std::span<const Zone> zones, int row, int column) {
    for (const Zone& zone : zones) {
        std::optional<ZoneHit> hit = std::holds_alternative<GridZone>(zone)
                                         ? hitGrid(std::get<GridZone>(zone), row, column)
                                         : hitRect(std::get<RectZone>(zone), row, column);
        if (hit) return hit;
    }
    return std::nullopt;
}

}  // namespace host
