#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos/Dos.h"
#include "dos/FaultPlan.h"
#include "dos/FaultSweep.h"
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
    support::FaultPlan faults{dos};
};

TEST_F(FaultTest, TheNthCallOfAKindFailsOnce) {
    auto h = dos.create("C:\\F.TXT");
    faults.failCall(Call::Write, 2, dos::kWriteFault);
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
    faults.failCall(Call::Open, 2, dos::kAccessDenied, true);
    auto first = dos.open("C:\\F.TXT", Access::Read);
    EXPECT_TRUE(first.ok());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dos.open("C:\\F.TXT", Access::Read).error, dos::kAccessDenied);
    faults.clearFaults();
    auto again = dos.open("C:\\F.TXT", Access::Read);
    EXPECT_TRUE(again.ok());
    dos.close(first.value);
    dos.close(again.value);
    EXPECT_EQ(dos.openHandleCount(), 0u);
}

TEST_F(FaultTest, CountsCoverEveryService) {
    uint64_t before = faults.callCount();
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
    EXPECT_EQ(faults.callCount() - before, 7u);
    EXPECT_EQ(faults.callCount(Call::Create), 1u);
    EXPECT_EQ(faults.callCount(Call::FindFirst), 1u);
    // A failed call counts too.
    faults.failCall(Call::Any, 1, dos::kAccessDenied);
    EXPECT_EQ(dos.open("C:\\F.TXT", Access::Read).error, dos::kAccessDenied);
    EXPECT_EQ(faults.callCount() - before, 8u);
    EXPECT_EQ(faults.callCount(Call::Open), 1u);
}

TEST_F(FaultTest, AFailedCloseStillReleasesTheHandle) {
    auto h = dos.create("C:\\F.TXT");
    faults.failCall(Call::Close, 1, dos::kWriteFault);
    EXPECT_EQ(dos.close(h.value), dos::kWriteFault);
    EXPECT_EQ(dos.openHandleCount(), 0u);
    EXPECT_EQ(dos.close(h.value), dos::kInvalidHandle);
}

TEST_F(FaultTest, AFullDiskShowsWhenTheBytesGoOut) {
    // Written bytes wait in the handle, so the disk fills only when they go out: here at the
    // seek, which sends them first. The file holds what fit; the truncation needs no room.
    auto h = dos.create("C:\\F.TXT");
    faults.diskFullAfter(5);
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
    faults.diskFullAfter(3);
    auto g = dos.create("C:\\G.TXT");
    EXPECT_EQ(dos.write(g.value, bytes("xyz")).value, 3);
    EXPECT_EQ(dos.close(g.value), dos::kOk);
    EXPECT_EQ(text(c.read("G.TXT")), "xyz");
}

TEST_F(FaultTest, ACrashLosesWhatTheHandleStillHolds) {
    auto h = dos.create("C:\\F.TXT");
    std::vector<std::string> seen;
    faults.onPowerCut([&] { seen.push_back(text(c.read("F.TXT"))); });
    faults.crashAtCall(3);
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
    faults.crashAtCall(1);
    dos.close(h.value);
    EXPECT_EQ(seen, (std::vector<std::string>{"", "onetwothree!"}));
    EXPECT_EQ(text(c.read("F.TXT")), "onetwothree!");
}

// The safe replace as the library uses it: the library's stamp when it is loaded, then a new
// file beside it, written, committed and put in place.
dos::Error rewrite(Dos& dos, std::string_view content) {
    constexpr std::string_view kLibrary = "C:\\QUENDAL\\FONTS.FNT";
    auto library = dos.open(kLibrary, dos::Access::Read);
    if (!library.ok()) return library.error;
    auto loaded = dos.stamp(library.value);
    dos.close(library.value);
    if (!loaded.ok()) return loaded.error;
    auto h = dos.createReplacement(kLibrary);
    if (!h.ok()) return h.error;
    const dos::NewFile newFile = h.value.file;
    auto w = dos.write(h.value.handle, bytes(content));
    dos::Error committed = dos.commit(h.value.handle);
    dos::Error closed = dos.close(h.value.handle);
    dos::Error replaced = dos::kWriteFault;
    if (w.ok() && w.value == content.size() && !committed && !closed)
        replaced = dos.replace(newFile, kLibrary, loaded.value).error;
    if (replaced) dos.discard(newFile);
    return replaced;
}

struct Rewritten {
    dos::Error result = dos::kOk;
    std::string library;  // as the disk holds it when the run ends, or at the power cut
};

TEST(FaultSweep, NoFailedOrCrashedCallLosesTheOldFile) {
    support::FaultSweep<Rewritten> sweep([](support::FaultPlan& plan) {
        support::TempFolder c;
        c.write("QUENDAL/FONTS.FNT", "old");
        Dos dos{{{'C', c.path()}}, 'C'};
        Rewritten out;
        plan.onPowerCut([&] { out.library = text(c.read("QUENDAL/FONTS.FNT")); });
        dos.setHook(&plan);
        out.result = rewrite(dos, "new content");
        dos.setHook(nullptr);
        if (!plan.crashed()) out.library = text(c.read("QUENDAL/FONTS.FNT"));
        return out;
    });
    EXPECT_EQ(sweep.clean().result, dos::kOk);
    EXPECT_EQ(sweep.clean().library, "new content");
    sweep.failEachCall(
        support::Persist::SameKind, [](Call) { return dos::kGeneralFailure; },
        [](const Rewritten& out, const support::Planted&, const support::FaultPlan&) {
            EXPECT_TRUE(out.library == "old" || (out.library == "new content" && out.result == 0))
                << out.library;
        });
    sweep.crashAtEachCall(
        [](const Rewritten& out, const support::Planted&, const support::FaultPlan&) {
            // Every call is before the replace or is the replace itself.
            EXPECT_EQ(out.library, "old");
        });
}

}  // namespace
