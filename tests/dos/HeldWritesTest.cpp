// What a handle holds back: written bytes go out to the host file in pieces that end on a
// multiple of the piece size, and whatever looks at the file first sees every byte written.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/LittleEndian.h"
#include "dos/Dos.h"
#include "dos/FaultPlan.h"
#include "dos/TempFolder.h"

namespace {

using dos::Access;
using dos::Dos;
using dos::SeekFrom;

constexpr uint64_t kPiece = 256 * 1024;

std::span<const uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>((i * 131 + i / 977) & 0xFF);
    return v;
}

struct HeldWritesTest : ::testing::Test {
    support::TempFolder c;
    Dos dos{{{'C', c.path()}}, 'C'};
    support::FaultPlan faults{dos};

    uint64_t onDisk(std::string_view name) { return std::filesystem::file_size(c / name); }
    std::string readAt(dos::Handle h, uint32_t at, size_t n) {
        EXPECT_TRUE(dos.seek(h, static_cast<int32_t>(at), SeekFrom::Start).ok());
        std::vector<uint8_t> got(n);
        auto r = dos.read(h, got);
        EXPECT_TRUE(r.ok());
        return {got.begin(), got.begin() + r.value};
    }
};

TEST_F(HeldWritesTest, PiecesGoOutEndingOnAPieceBoundary) {
    // Writing starts at an odd offset, as the library's blocks do, in 65,000-byte writes.
    const std::vector<uint8_t> data = pattern(1000 + 9 * 65000);
    auto h = dos.create("C:\\F.BIN");
    ASSERT_TRUE(h.ok());
    ASSERT_EQ(dos.write(h.value, std::span(data).first(1000)).value, 1000);
    std::vector<uint64_t> sizes;
    for (size_t i = 0; i < 9; ++i) {
        ASSERT_EQ(dos.write(h.value, std::span(data).subspan(1000 + i * 65000, 65000)).value,
                  65000);
        sizes.push_back(onDisk("F.BIN"));
    }
    // Nothing goes out until a write reaches 256 KiB, then 512 KiB; the rest waits.
    EXPECT_EQ(sizes,
              (std::vector<uint64_t>{0, 0, 0, 0, kPiece, kPiece, kPiece, kPiece, 2 * kPiece}));
    EXPECT_EQ(dos.close(h.value), dos::kOk);
    EXPECT_EQ(c.read("F.BIN"), data);
}

TEST_F(HeldWritesTest, APieceTheDiskCannotTakeMakesItsWriteFallShort) {
    const std::vector<uint8_t> data = pattern(65000);
    auto h = dos.create("C:\\F.BIN");
    faults.diskFullAfter(100000);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dos.write(h.value, data).value, 65000) << "write " << i;
    // The fifth write completes the first piece, which does not fit.
    EXPECT_EQ(dos.write(h.value, data).value, 0);
    EXPECT_EQ(onDisk("F.BIN"), 100000u);
    EXPECT_EQ(dos.close(h.value), dos::kDiskFull);
}

TEST_F(HeldWritesTest, EveryHandleSeesWhatAnotherWrote) {
    auto writer = dos.create("C:\\F.TXT");
    ASSERT_EQ(dos.write(writer.value, bytes("abc")).value, 3);
    auto reader = dos.open("C:\\F.TXT", Access::Read);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(readAt(reader.value, 0, 10), "abc") << "at the open";
    dos.write(writer.value, bytes("def"));
    EXPECT_EQ(readAt(reader.value, 3, 10), "def") << "at a read";
    EXPECT_EQ(readAt(reader.value, 0, 2), "ab");
    // What the reader read ahead is forgotten when the writer changes those bytes.
    dos.seek(writer.value, 1, SeekFrom::Start);
    dos.write(writer.value, bytes("X"));
    EXPECT_EQ(readAt(reader.value, 0, 10), "aXcdef");

    dos.seek(writer.value, 0, SeekFrom::End);
    dos.write(writer.value, bytes("gh"));
    EXPECT_EQ(dos.seek(reader.value, 0, SeekFrom::End).value, 8u) << "at a seek from the end";
    dos.write(writer.value, bytes("h"));
    EXPECT_EQ(dos.stamp(reader.value).value.size, 9u) << "in a stamp";
    dos.seek(writer.value, 8, SeekFrom::Start);
    dos.write(writer.value, bytes("i"));
    std::array<uint8_t, dos::kDtaSize> dta{};
    dos.setDiskTransferArea(dta);
    ASSERT_EQ(dos.findFirst("C:\\F.TXT", 0), dos::kOk);
    EXPECT_EQ(le::getDword(dta, dos::kDtaSize32), 9u) << "in a directory search";
    dos.write(writer.value, bytes("j"));
    ASSERT_EQ(dos.rename("C:\\F.TXT", "C:\\G.TXT"), dos::kOk);
    const std::vector<uint8_t> renamed = c.read("G.TXT");
    EXPECT_EQ(std::string(renamed.begin(), renamed.end()), "aXcdefghij") << "at a rename";
    dos.close(reader.value);
    EXPECT_EQ(dos.close(writer.value), dos::kOk);
}

TEST_F(HeldWritesTest, ReadsAfterSeeksReturnTheFilesBytes) {
    const std::vector<uint8_t> data = pattern(20000);
    c.write("F.BIN", data);
    auto h = dos.open("C:\\F.BIN", Access::Read);
    ASSERT_TRUE(h.ok());
    struct Case {
        uint32_t at;
        size_t count;
    };
    // Small reads within and across what was read ahead, back and forth, large ones that start
    // in it, and reads at and past the end.
    const Case cases[] = {{10, 11},    {21, 151},    {5000, 11}, {4000, 2000},
                          {100, 9000}, {19990, 100}, {20000, 1}, {25000, 11},
                          {0, 65535},  {3, 4093},    {4095, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.count << " bytes at " << k.at);
        const std::string all(data.begin(), data.end());
        const std::string expected = k.at >= all.size() ? std::string() : all.substr(k.at, k.count);
        EXPECT_EQ(readAt(h.value, k.at, k.count), expected);
    }
    // Reads go on from where the last one ended.
    readAt(h.value, 7, 3);
    std::vector<uint8_t> next(5);
    ASSERT_EQ(dos.read(h.value, next).value, 5);
    EXPECT_TRUE(std::equal(next.begin(), next.end(), data.begin() + 10));
    dos.close(h.value);
}

}  // namespace
