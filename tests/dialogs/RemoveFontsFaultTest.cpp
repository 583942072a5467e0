// Remove A Font and Remove All Fonts under failing calls, a full disk and crashes: the library on
// disk is always the old one (with a message shown) or the new one, and nothing is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "dialogs/RemoveFonts.h"
#include "dos/DurableSteps.h"
#include "dos/FaultSweep.h"
#include "library/LibraryBuilder.h"
#include "library/LibraryRig.h"

namespace {

using support::LibraryBuilder;
using support::LibraryRig;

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
    size_t openHandles = 0;
    std::filesystem::path libraryFile;  // on the host
};

// What the drive holds.
void look(LibraryRig& r, Outcome& o) {
    o.library = r.read();
    o.stray = r.strayFiles();
}

Outcome run(const Scenario& s, support::FaultPlan& plan) {
    // The answer " Yes", and Enter for any message box.
    LibraryRig r("Right\nEnter\nEnter\nEnter\n");
    r.write(s.before);
    Outcome o;
    o.libraryFile = r.drive() / support::kLibraryFile;
    plan.onPowerCut([&] { look(r, o); });
    r.dos().setHook(&plan);
    s.command(r);
    r.dos().setHook(&r.faults());  // the command's calls end here
    plan.clearFaults();
    o.messages = r.messages();
    o.openHandles = r.dos().openHandleCount();
    if (!plan.crashed()) look(r, o);
    return o;
}

bool oldWithMessage(const Scenario& s, const Outcome& o) {
    return o.library == s.before && !o.messages.empty();
}

// The clean run, which replaces the library safely; the call that replaces it.
size_t checkTheCleanRun(const Scenario& s, support::FaultSweep<Outcome>& sweep) {
    const Outcome& o = sweep.clean();
    EXPECT_EQ(o.library, s.after) << "the run without a fault";
    EXPECT_EQ(o.stray, std::vector<std::string>{});
    EXPECT_EQ(o.messages, std::vector<std::string>{});
    EXPECT_TRUE(support::replacedSafely(sweep.trace().steps, o.libraryFile));
    const size_t replaceAt = sweep.trace().first(dos::Call::Replace);
    EXPECT_NE(replaceAt, 0u) << "the command never replaced the library";
    return replaceAt;
}

// By the rule of a safe replace the library changes at the replace and at no other call: a
// fault at or before it leaves the old library, and the user is told; one after it leaves the
// new library, and nothing is said.
void failEachCall(const Scenario& s, support::FaultSweep<Outcome>& sweep, size_t replaceAt) {
    const support::Trace& t = sweep.trace();
    sweep.failEachCall(
        support::Persist::EveryKind, [](dos::Call) { return dos::kGeneralFailure; },
        [&](const Outcome& o, const support::Planted& fault, const support::FaultPlan& plan) {
            const bool once = fault.kind == support::Planted::Kind::FailOnce;
            const dos::Call kind = fault.callKind;
            if (fault.call > replaceAt) {
                EXPECT_EQ(o.library, s.after);
                EXPECT_EQ(o.messages, std::vector<std::string>{});
            } else if (once && (kind == dos::Call::Allocate || kind == dos::Call::Free)) {
                // A window's save buffer may fail unnoticed; the command's own memory may not.
                EXPECT_TRUE(oldWithMessage(s, o) || o.library == s.after);
            } else {
                EXPECT_TRUE(oldWithMessage(s, o)) << "messages: " << o.messages.size();
            }
            // A new or scratch file stays only where deleting it is what failed.
            const bool deleteFailed = once ? kind == dos::Call::Delete
                                           : plan.callCount(dos::Call::Delete) >
                                                 t.countBefore(fault.call, dos::Call::Delete);
            if (!deleteFailed) {
                EXPECT_EQ(o.stray, std::vector<std::string>{});
            }
            EXPECT_EQ(o.openHandles, 0u);
        });
}

void fillTheDiskAtEachWrite(const Scenario& s, support::FaultSweep<Outcome>& sweep) {
    sweep.fillTheDiskAtEachWrite([&](const Outcome& o, const support::Planted& fault,
                                     const support::FaultPlan&) {
        if (fault.room == sweep.trace().writtenBefore[fault.call - 1]) {
            EXPECT_TRUE(oldWithMessage(s, o));
            EXPECT_EQ(o.messages, std::vector<std::string>{"*** Error: Font File Not Written ***"});
        } else {
            EXPECT_TRUE(oldWithMessage(s, o) || o.library == s.after);
        }
        EXPECT_EQ(o.stray, std::vector<std::string>{});
        EXPECT_EQ(o.openHandles, 0u);
    });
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

class Faults : public ::testing::TestWithParam<size_t> {
  protected:
    const Scenario s = scenarios()[GetParam()];
    support::FaultSweep<Outcome> sweep{[this](support::FaultPlan& plan) { return run(s, plan); }};
};

TEST_P(Faults, ACrashAtAnyCallLeavesTheOldOrTheNewLibrary) {
    const size_t replaceAt = checkTheCleanRun(s, sweep);
    sweep.crashAtEachCall(
        [&](const Outcome& o, const support::Planted& fault, const support::FaultPlan&) {
            EXPECT_EQ(o.library, fault.call <= replaceAt ? s.before : s.after);
        });
}

TEST_P(Faults, EachCallFailingOnceOrFromThenOn) {
    failEachCall(s, sweep, checkTheCleanRun(s, sweep));
}

TEST_P(Faults, AFullDiskAtEachWrite) {
    checkTheCleanRun(s, sweep);
    fillTheDiskAtEachWrite(s, sweep);
}

// A folder that cannot be flushed after the rename leaves the new library, and the program goes
// on with it as written: it is the library on the drive, and no message could make it last.
TEST_P(Faults, AFolderNotFlushedAfterTheRenameLeavesTheNewLibraryUntold) {
    support::FaultPlan plan;
    plan.failStep(dos::DurableStep::Kind::CommitFolder, dos::kWriteFault);
    const Outcome o = run(s, plan);
    EXPECT_EQ(o.library, s.after);
    EXPECT_EQ(o.messages, std::vector<std::string>{});
    EXPECT_EQ(o.stray, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Commands, Faults, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                             return param.param == 0 ? "RemoveAFont" : "RemoveAllFonts";
                         });

}  // namespace
