// Remove A Font and Remove All Fonts under failing calls, a full disk and crashes: the library on
// disk is always the old one (with a message shown) or the new one, and nothing is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "dialogs/Remove.h"
#include "library/LibraryBuilder.h"
#include "library/LibraryRig.h"

namespace {

using support::LibraryBuilder;
using support::LibraryRig;

constexpr size_t kCallKinds = static_cast<size_t>(dos::Call::ChangeFolder) + 1;
using Counts = std::array<uint64_t, kCallKinds>;

Counts countsOf(const dos::Dos& d) {
    Counts c{};
    for (size_t k = 0; k < kCallKinds; ++k)
        c[k] = d.callCount(static_cast<dos::Call>(k));
    return c;
}

// One command on one library, and the library it must leave.
struct Scenario {
    std::string name;
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
    std::function<void(LibraryRig&)> command;
};

struct Outcome {
    std::vector<uint8_t> library;
    std::vector<std::string> messages;
    std::vector<std::string> stray;
    Counts calls{};  // made by the command
    bool crashed = false;
    uint64_t strayBytes = 0;  // the sizes of the stray files
    size_t openHandles = 0;
};

// What the drive holds and the calls made since `start`, as the outcome's record of them.
void look(LibraryRig& r, const Counts& start, Outcome& o) {
    const Counts now = countsOf(r.dos());
    for (size_t k = 0; k < kCallKinds; ++k)
        o.calls[k] = now[k] - start[k];
    o.library = r.read();
    o.stray = r.strayFiles();
    o.strayBytes = 0;
    for (const std::string& f : o.stray)
        o.strayBytes += std::filesystem::file_size(r.drive() / f);
}

// `inject` sets up the faults; a crash point it sets calls the power cut it is given, which
// takes the outcome as the disk stands at that moment.
using Inject = std::function<void(dos::Dos&, dos::PowerCut)>;

Outcome run(const Scenario& s, const Inject& inject) {
    // The answer " Yes", and Enter for any message box.
    LibraryRig r("Right\nEnter\nEnter\nEnter\n");
    r.write(s.before);
    const Counts start = countsOf(r.dos());
    Outcome o;
    inject(r.dos(), [&] {
        look(r, start, o);
        o.crashed = true;
    });
    s.command(r);
    r.dos().clearFaults();
    o.messages = r.messages();
    o.openHandles = r.dos().openHandleCount();
    if (!o.crashed) look(r, start, o);
    return o;
}

uint64_t calls(const Outcome& o, dos::Call kind) {
    return o.calls[static_cast<size_t>(kind)];
}

// What each call of a clean run is, found by crashing at each in turn.
struct Trace {
    std::vector<dos::Call> kinds;         // kinds[n - 1]: the kind of call n
    std::vector<uint64_t> writtenBefore;  // bytes written by the calls before call n
    size_t replaceAt = 0;                 // the number of the call that renames
};

// Crashes the command at each call in turn; each crash must leave the old or the new library.
Trace crashAtEveryCall(const Scenario& s) {
    Trace t;
    Counts previous{};
    for (uint64_t n = 1;; ++n) {
        Outcome o = run(s, [n](dos::Dos& d, dos::PowerCut cut) { d.crashAtCall(n, cut); });
        if (!o.crashed) {
            EXPECT_EQ(o.library, s.after) << "the run without a crash";
            EXPECT_EQ(o.stray, std::vector<std::string>{});
            EXPECT_EQ(o.messages, std::vector<std::string>{});
            break;
        }
        EXPECT_TRUE(o.library == s.before || o.library == s.after) << "crash at call " << n;
        dos::Call kind = dos::Call::Any;
        for (size_t k = 1; k < kCallKinds; ++k)
            if (o.calls[k] > previous[k]) kind = static_cast<dos::Call>(k);
        previous = o.calls;
        t.kinds.push_back(kind);
        t.writtenBefore.push_back(o.strayBytes);
        if (kind == dos::Call::Replace && t.replaceAt == 0) t.replaceAt = n;
    }
    EXPECT_NE(t.replaceAt, 0u) << "the command never renamed";
    return t;
}

bool oldWithMessage(const Scenario& s, const Outcome& o) {
    return o.library == s.before && !o.messages.empty();
}

void failEachCall(const Scenario& s, const Trace& t, bool persistent) {
    for (size_t n = 1; n <= t.kinds.size(); ++n) {
        SCOPED_TRACE("call " + std::to_string(n) + (persistent ? " and every later one" : ""));
        Outcome o = run(s, [&](dos::Dos& d, dos::PowerCut) {
            d.failCall(dos::Call::Any, n, dos::kGeneralFailure, persistent);
        });
        const dos::Call kind = t.kinds[n - 1];
        if (n > t.replaceAt) {
            EXPECT_EQ(o.library, s.after);
        } else if (!persistent && (kind == dos::Call::Allocate || kind == dos::Call::Free)) {
            // A window's save buffer may fail unnoticed; the command's own memory may not.
            EXPECT_TRUE(oldWithMessage(s, o) || o.library == s.after);
        } else {
            EXPECT_TRUE(oldWithMessage(s, o)) << "messages: " << o.messages.size();
        }
        // A new or scratch file stays only where deleting it is what failed.
        uint64_t deletesBefore = static_cast<uint64_t>(
            std::count(t.kinds.begin(), t.kinds.begin() + static_cast<std::ptrdiff_t>(n - 1),
                       dos::Call::Delete));
        bool deleteFailed =
            persistent ? calls(o, dos::Call::Delete) > deletesBefore : kind == dos::Call::Delete;
        if (!deleteFailed) {
            EXPECT_EQ(o.stray, std::vector<std::string>{});
        }
        EXPECT_EQ(o.openHandles, 0u);
    }
}

void fillTheDiskAtEachWrite(const Scenario& s, const Trace& t) {
    for (size_t n = 1; n <= t.kinds.size(); ++n) {
        if (t.kinds[n - 1] != dos::Call::Write) continue;
        for (uint64_t extra : {uint64_t{0}, uint64_t{1}}) {
            const uint64_t budget = t.writtenBefore[n - 1] + extra;
            SCOPED_TRACE("disk full after " + std::to_string(budget) + " bytes, at call " +
                         std::to_string(n));
            Outcome o = run(s, [budget](dos::Dos& d, dos::PowerCut) { d.diskFullAfter(budget); });
            if (extra == 0) {
                EXPECT_TRUE(oldWithMessage(s, o));
                EXPECT_EQ(o.messages,
                          std::vector<std::string>{"*** Error: Font File Not Written ***"});
            } else {
                EXPECT_TRUE(oldWithMessage(s, o) || o.library == s.after);
            }
            EXPECT_EQ(o.stray, std::vector<std::string>{});
            EXPECT_EQ(o.openHandles, 0u);
        }
    }
}

std::vector<Scenario> scenarios() {
    // Three fonts; B's only block goes, so C's entry moves up and A's and C's later blocks move
    // nearer; one of them has no data.
    LibraryBuilder b;
    b.font("A")
        .font("B")
        .font("C")
        .block(1, 0, 0, 20)
        .block(2, 3, 1, 9)
        .block(1, 4, 2, 0)
        .block(3, 13, 7, 13);
    library::ChosenBlock chosenB{b.blockPosition(1) + 11, 9, 2};
    std::vector<uint8_t> emptied = b.bytes();
    emptied.resize(10);
    emptied[3] = 0;
    return {
        {"Remove A Font", b.bytes(), b.withoutBlock(1).bytes(),
         [chosenB](LibraryRig& r) {
             dialogs::removeFont(r.rig.shell, r.library, [chosenB] { return chosenB; });
         }},
        {"Remove All Fonts", b.bytes(), emptied,
         [](LibraryRig& r) { dialogs::removeAllFonts(r.rig.shell, r.library); }},
    };
}

class Faults : public ::testing::TestWithParam<size_t> {};

TEST_P(Faults, ACrashAtAnyCallLeavesTheOldOrTheNewLibrary) {
    crashAtEveryCall(scenarios()[GetParam()]);
}

TEST_P(Faults, EachCallFailingOnceOrFromThenOn) {
    const Scenario s = scenarios()[GetParam()];
    const Trace t = crashAtEveryCall(s);
    failEachCall(s, t, false);
    failEachCall(s, t, true);
}

TEST_P(Faults, AFullDiskAtEachWrite) {
    const Scenario s = scenarios()[GetParam()];
    fillTheDiskAtEachWrite(s, crashAtEveryCall(s));
}

INSTANTIATE_TEST_SUITE_P(Commands, Faults, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                             return param.param == 0 ? "RemoveAFont" : "RemoveAllFonts";
                         });

}  // namespace
