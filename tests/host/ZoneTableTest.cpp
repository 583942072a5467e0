#include "host/ZoneTable.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(ZoneTable, RecordsAreLaidOutFieldByField) {
    GridZone grid{0x0102, 0x0304, 48, 8, 1, 0xFF, 7, 2, 8, 9, 7};
    RectZone rect{96, 152, 223, 167, 0xFF, 4};
    const std::vector<Zone> zones = {grid, rect};
    const std::vector<uint8_t> expected = {
        0,    0,    2,    0,                                                         // head
        2,    0,    0x02, 0x01, 0x04, 0x03, 48,  0, 8,   0, 1,    0xFF, 7, 2, 8, 0,  // grid...
        9,    0,    7,    0,    0,    0,    0,   0,  // ...gaps, last row
        0,    0,    96,   0,    152,  0,    223, 0, 167, 0, 0xFF, 4,    0, 0, 0, 0,  // rect
        0xFF, 0xFF,                                                                  // end word
    };
    EXPECT_EQ(encodeZoneTable(zones), expected);
    EXPECT_EQ(decodeZoneTable(expected), zones);
}

TEST(ZoneTable, ADialogsOwnTableIsWrittenWholeOrNotAtAll) {
    const std::vector<Zone> zones = {RectZone{1, 2, 3, 4, 0, 0xFF}, GridZone{}};
    ZoneTableBytes<1, 1> exact{};
    ASSERT_TRUE(writeZoneTable(exact, zones));
    EXPECT_EQ(std::vector<uint8_t>(exact.begin(), exact.end()), encodeZoneTable(zones));

    // Room to spare is zero after the end word; too little room is left as it was.
    std::vector<uint8_t> roomy(exact.size() + 3, 0xAA);
    ASSERT_TRUE(writeZoneTable(roomy, zones));
    EXPECT_EQ(std::vector<uint8_t>(roomy.begin(), roomy.begin() + exact.size()),
              encodeZoneTable(zones));
    EXPECT_EQ(std::vector<uint8_t>(roomy.end() - 3, roomy.end()), std::vector<uint8_t>(3, 0));
    std::vector<uint8_t> tight(exact.size() - 1, 0xAA);
    EXPECT_FALSE(writeZoneTable(tight, zones));
    EXPECT_EQ(tight, std::vector<uint8_t>(exact.size() - 1, 0xAA));
}

TEST(ZoneTable, DecodingStopsAtTheEndByteAndAtDamage) {
    std::vector<uint8_t> table = encodeZoneTable(std::vector<Zone>{RectZone{1, 2, 3, 4, 0, 0xFF}});
    table.pop_back();  // the end marker as a single byte
    EXPECT_EQ(decodeZoneTable(table).size(), 1u);

    std::vector<uint8_t> cut = table;
    cut.resize(kZoneTableHead + kRectZoneSize - 1);  // a record with its last byte missing
    EXPECT_TRUE(decodeZoneTable(cut).empty());

    std::vector<uint8_t> unknown = table;
    unknown[kZoneTableHead] = 1;  // a kind that no record has
    EXPECT_TRUE(decodeZoneTable(unknown).empty());

    EXPECT_TRUE(decodeZoneTable({}).empty());
    EXPECT_TRUE(decodeZoneTable(std::vector<uint8_t>{0, 0, 2, 0}).empty());
}

TEST(ZoneTable, ClickFindsTheGridItemAndSkipsGaps) {
    // The form's point sizes: 7 x 2 items of 6 cells, one-cell gaps, from cell (7, 20).
    const std::vector<Zone> zones = {
        GridZone{160, 56, 48, 8, 1, 0xFF, 7, 2, 8, 8, 3},
        RectZone{400, 152, 527, 167, 0xFF, 3},
    };
    struct Case {
        int row, column;
        std::optional<ZoneHit> hit;
    };
    const Case cases[] = {
        {7, 20, ZoneHit{1, 0xFF, 1, 1, 160, 56}},
        {7, 25, ZoneHit{1, 0xFF, 1, 1, 160, 56}},
        {7, 26, std::nullopt},  // the gap between items
        {7, 27, ZoneHit{1, 0xFF, 1, 2, 216, 56}},
        {8, 20, std::nullopt},  // the gap between rows
        {9, 34, ZoneHit{1, 0xFF, 2, 3, 272, 72}},
        {9, 41, std::nullopt},  // past the last row's three items
        {20, 65, ZoneHit{0xFF, 3, 1, 1, 400, 152}},
        {21, 65, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findZoneHit(zones, c.row, c.column), c.hit) << c.row << "," << c.column;
    }
}

}  // namespace
}  // namespace host
