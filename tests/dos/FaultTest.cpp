#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos/Dos.h"
#include "dos/TempFolder.h"

namespace {

using dos::Access;
using dos::Call;
using dos::Dos;

std::span<const uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}
std::string text(const std::vector<uint8_t>& v) {
    return {v.begin(), v.end()};
}

struct FaultTest : ::testing::Test {
    support::TempFolder c;
    Dos dos{{{'C', c.path()}}, 'C'};
};

TEST_F(FaultTest, TheNthCallOfAKindFailsOnce) {
    auto h = dos.create("C:\\F.TXT");
    dos.failCall(Call::Write, 2, dos::kWriteFault);
    EXPECT_EQ(dos.write(h.value, bytes("a")).error, dos::kOk);
    EXPECT_EQ(dos.seek(h.value, 0, dos::SeekFrom::End).value, 1u);  // other kinds do not count
    auto failed = dos.write(h.value, bytes("b"));
    EXPECT_EQ(failed.error, dos::kWriteFault);
    EXPECT_EQ(failed.value, 0);
    EXPECT_EQ(dos.write(h.value, bytes("c")).error, dos::kOk);
    dos.close(h.value);
    EXPECT_EQ(text(c.read("F.TXT")), "ac");  // the failed call did nothing
}

TEST_F(FaultTest, APersistentFaultFailsEveryLaterCall) {
    c.write("F.TXT", "f");
    dos.failCall(Call::Open, 2, dos::kAccessDenied, true);
    auto first = dos.open("C:\\F.TXT", Access::Read);
    EXPECT_TRUE(first.ok());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dos.open("C:\\F.TXT", Access::Read).error, dos::kAccessDenied);
    dos.clearFaults();
    auto again = dos.open("C:\\F.TXT", Access::Read);
    EXPECT_TRUE(again.ok());
    dos.close(first.value);
    dos.close(again.value);
    EXPECT_EQ(dos.openHandleCount(), 0u);
}

TEST_F(FaultTest, CountsCoverEveryService) {
    uint64_t before = dos.callCount();
    std::array<uint8_t, dos::kDtaSize> dta{};
    dos.setDiskTransferArea(dta);      // Any
    dos.selectDrive(2);                // Any
    auto h = dos.create("C:\\F.TXT");  // Create
    dos.write(h.value, bytes("x"));    // Write
    dos.close(h.value);                // Close
    dos.findFirst("C:\\*.*", 0);       // FindFirst
    dos.allocate(1);                   // Allocate
    dos.memory(dos.programSegment());  // not a service
    (void)dos.hostPath("C:\\F.TXT");   // not a service
    // Queries that can neither fail nor change anything are not counted.
    (void)dos.currentDrive();
    (void)dos.version();
    (void)dos.equipmentWord();
    EXPECT_EQ(dos.callCount() - before, 7u);
    EXPECT_EQ(dos.callCount(Call::Create), 1u);
    EXPECT_EQ(dos.callCount(Call::FindFirst), 1u);
    // A failed call counts too.
    dos.failCall(Call::Any, 1, dos::kAccessDenied);
    EXPECT_EQ(dos.open("C:\\F.TXT", Access::Read).error, dos::kAccessDenied);
    EXPECT_EQ(dos.callCount() - before, 8u);
    EXPECT_EQ(dos.callCount(Call::Open), 1u);
}

TEST_F(FaultTest, AFailedCloseStillReleasesTheHandle) {
    auto h = dos.create("C:\\F.TXT");
    dos.failCall(Call::Close, 1, dos::kWriteFault);
    EXPECT_EQ(dos.close(h.value), dos::kWriteFault);
    EXPECT_EQ(dos.openHandleCount(), 0u);
    EXPECT_EQ(dos.close(h.value), dos::kInvalidHandle);
}

TEST_F(FaultTest, AFullDiskShowsWhenTheBytesGoOut) {
    // Written bytes wait in the handle, so the disk fills only when they go out: here at the
    // seek, which sends them first. The file holds what fit; the truncation needs no room.
    auto h = dos.create("C:\\F.TXT");
    dos.diskFullAfter(5);
    EXPECT_EQ(dos.write(h.value, bytes("abc")).value, 3);
    EXPECT_EQ(dos.write(h.value, bytes("defg")).value, 4);
    EXPECT_TRUE(dos.seek(h.value, 1, dos::SeekFrom::Start).ok());
    EXPECT_EQ(text(c.read("F.TXT")), "abcde");
    // From then on the handle's writes fall short, and its commit and close tell why.
    EXPECT_EQ(dos.write(h.value, bytes("h")).value, 0);
    EXPECT_TRUE(dos.write(h.value, {}).ok());
    EXPECT_EQ(dos.commit(h.value), dos::kDiskFull);
    EXPECT_EQ(dos.close(h.value), dos::kDiskFull);
    EXPECT_EQ(text(c.read("F.TXT")), "a");
    EXPECT_EQ(dos.openHandleCount(), 0u);

    // A file written through a handle of its own is not held up by the full one.
    dos.diskFullAfter(3);
    auto g = dos.create("C:\\G.TXT");
    EXPECT_EQ(dos.write(g.value, bytes("xyz")).value, 3);
    EXPECT_EQ(dos.close(g.value), dos::kOk);
    EXPECT_EQ(text(c.read("G.TXT")), "xyz");
}

TEST_F(FaultTest, ACrashLosesWhatTheHandleStillHolds) {
    auto h = dos.create("C:\\F.TXT");
    std::vector<std::string> seen;
    dos.crashAtCall(3, [&] { seen.push_back(text(c.read("F.TXT"))); });
    dos.write(h.value, bytes("one"));
    dos.write(h.value, bytes("two"));
    EXPECT_EQ(seen, std::vector<std::string>{}) << "not before its call";
    dos.write(h.value, bytes("three"));
    // The two writes still wait in the handle: a power cut there leaves the file empty.
    EXPECT_EQ(seen, std::vector<std::string>{""});
    // The crashed call itself runs, and the crash point is used up.
    EXPECT_EQ(dos.write(h.value, bytes("!")).value, 1);
    // After a commit a crash finds every byte written before it.
    EXPECT_EQ(dos.commit(h.value), dos::kOk);
    dos.crashAtCall(1, [&] { seen.push_back(text(c.read("F.TXT"))); });
    dos.close(h.value);
    EXPECT_EQ(seen, (std::vector<std::string>{"", "onetwothree!"}));
    EXPECT_EQ(text(c.read("F.TXT")), "onetwothree!");
}

// The safe replace as the library uses it: a new file, written, committed and put in place.
uint16_t rewrite(Dos& dos, std::string_view content) {
    auto h = dos.create("C:\\QUENDAL\\NEW.TMP");
    if (!h.ok()) return h.error;
    auto w = dos.write(h.value, bytes(content));
    uint16_t committed = dos.commit(h.value);
    uint16_t closed = dos.close(h.value);
    if (!w.ok() || w.value != content.size() || committed || closed) return dos::kWriteFault;
    return dos.replace("C:\\QUENDAL\\NEW.TMP", "C:\\QUENDAL\\FONTS.FNT");
}

TEST(FaultSweep, NoFailedOrCrashedCallLosesTheOldFile) {
    uint64_t calls = 0;
    {
        support::TempFolder c;
        c.write("QUENDAL/FONTS.FNT", "old");
        Dos dos{{{'C', c.path()}}, 'C'};
        ASSERT_EQ(rewrite(dos, "new content"), 0);
        calls = dos.callCount();
        EXPECT_EQ(text(c.read("QUENDAL/FONTS.FNT")), "new content");
    }
    for (uint64_t i = 1; i <= calls; ++i) {
        for (bool crash : {false, true}) {
            support::TempFolder c;
            c.write("QUENDAL/FONTS.FNT", "old");
            Dos dos{{{'C', c.path()}}, 'C'};
            std::optional<std::string> atCrash;
            if (crash)
                dos.crashAtCall(i, [&] { atCrash = text(c.read("QUENDAL/FONTS.FNT")); });
            else
                dos.failCall(Call::Any, i, dos::kGeneralFailure);
            uint16_t result = rewrite(dos, "new content");
            if (crash) {
                ASSERT_TRUE(atCrash) << "call " << i;
                // Every call is before the replace or is the replace itself.
                EXPECT_EQ(*atCrash, "old") << "call " << i << " crashed";
                continue;
            }
            std::string now = text(c.read("QUENDAL/FONTS.FNT"));
            EXPECT_TRUE(now == "old" || (now == "new content" && result == 0))
                << "call " << i << " failed: " << now;
        }
    }
}

}  // namespace
