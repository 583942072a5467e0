#include "host/ZoneTable.h"

#include <algorithm>

namespace host {

namespace {

constexpr uint8_t kEndMarker = 0xFF;

void putWord(std::span<uint8_t> out, size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint16_t getWord(std::span<const uint8_t> in, size_t at) {
    return static_cast<uint16_t>(in[at] | (in[at + 1] << 8));
}

}  // namespace

void encodeGridZone(std::span<uint8_t> out, const GridZone& zone) {
    if (out.size() < kGridZoneSize) return;
    putWord(out, 0, kZoneKindGrid);
    putWord(out, 2, zone.x);
    putWord(out, 4, zone.y);
    putWord(out, 6, zone.itemWidth);
    putWord(out, 8, zone.itemHeight);
    out[10] = zone.zone;
    out[11] = zone.endCode;
    out[12] = zone.columns;
    out[13] = zone.rows;
    putWord(out, 14, zone.columnGap);
    putWord(out, 16, zone.rowGap);
    putWord(out, 18, zone.lastRowItems);
    putWord(out, 20, 0);
    putWord(out, 22, 0);
}

void encodeRectZone(std::span<uint8_t> out, const RectZone& zone) {
    if (out.size() < kRectZoneSize) return;
    putWord(out, 0, kZoneKindRect);
    putWord(out, 2, zone.left);
    putWord(out, 4, zone.top);
    putWord(out, 6, zone.right);
    putWord(out, 8, zone.bottom);
    out[10] = zone.zone;
    out[11] = zone.endCode;
    putWord(out, 12, 0);
    putWord(out, 14, 0);
}

std::vector<uint8_t> encodeZoneTable(std::span<const Zone> zones) {
    std::vector<uint8_t> table(kZoneTableHead, 0);
    putWord(table, 0, 0);
    putWord(table, 2, 2);
    for (const Zone& zone : zones) {
        size_t at = table.size();
        if (const auto* grid = std::get_if<GridZone>(&zone)) {
            table.resize(at + kGridZoneSize);
            encodeGridZone(std::span(table).subspan(at), *grid);
        } else {
            table.resize(at + kRectZoneSize);
            encodeRectZone(std::span(table).subspan(at), std::get<RectZone>(zone));
        }
    }
    table.push_back(kEndMarker);
    table.push_back(kEndMarker);
    return table;
}

std::vector<Zone> decodeZoneTable(std::span<const uint8_t> table) {
    std::vector<Zone> zones;
    size_t at = kZoneTableHead;
    // Each record is read only when all its bytes lie within the table.
    while (at < table.size() && table[at] != kEndMarker) {
        size_t left = table.size() - at;
        if (left < 2) break;
        uint16_t kind = getWord(table, at);
        if (kind == kZoneKindGrid && left >= kGridZoneSize) {
            GridZone grid;
            grid.x = getWord(table, at + 2);
            grid.y = getWord(table, at + 4);
            grid.itemWidth = getWord(table, at + 6);
            grid.itemHeight = getWord(table, at + 8);
            grid.zone = table[at + 10];
            grid.endCode = table[at + 11];
            grid.columns = table[at + 12];
            grid.rows = table[at + 13];
            grid.columnGap = getWord(table, at + 14);
            grid.rowGap = getWord(table, at + 16);
            grid.lastRowItems = getWord(table, at + 18);
            zones.emplace_back(grid);
            at += kGridZoneSize;
        } else if (kind == kZoneKindRect && left >= kRectZoneSize) {
            RectZone rect;
            rect.left = getWord(table, at + 2);
            rect.top = getWord(table, at + 4);
            rect.right = getWord(table, at + 6);
            rect.bottom = getWord(table, at + 8);
            rect.zone = table[at + 10];
            rect.endCode = table[at + 11];
            zones.emplace_back(rect);
            at += kRectZoneSize;
        } else {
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
    return size > 0 && from < cell + 8 && cell < from + size;
}

std::optional<ZoneHit> hitGrid(const GridZone& grid, int row, int column) {
    const int64_t cellX = int64_t{column} * 8, cellY = int64_t{row} * 8;
    const int64_t stepX = int64_t{grid.itemWidth} + grid.columnGap;
    const int64_t stepY = int64_t{grid.itemHeight} + grid.rowGap;
    const int lastRow = grid.rows - 1;
    for (int r = 0; r < grid.rows; ++r) {
        const int64_t top = grid.y + r * stepY;
        if (!overlaps(top, grid.itemHeight, cellY)) continue;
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
            hit.x = static_cast<uint16_t>(left);
            hit.y = static_cast<uint16_t>(top);
            return hit;
        }
    }
    return std::nullopt;
}

std::optional<ZoneHit> hitRect(const RectZone& rect, int row, int column) {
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
