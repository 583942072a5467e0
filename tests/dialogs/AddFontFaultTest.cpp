// Add A Font with the disk and memory failing under it: each call of the add made to fail in
// turn (once, and from then on), the disk full at each write, and a crash at each call. The
// library on disk is always the old one (and the user was told) or the new one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "AddFontRig.h"
#include "dialogs/AddFont.h"
#include "dos/DurableSteps.h"
#include "dos/FaultSweep.h"
#include "host/Backend.h"
#include "library/LibraryBuilder.h"

namespace {

using addfont::Form;
using support::BuiltBlock;
using support::LibraryBuilder;

// A new font, ARIAL, 8-point Normal, proportional; spare Enters answer any message box.
constexpr std::string_view kScript =
    "Enter\nRight\nEnter\nDown\nEnter\nDown\nDown\nEnter\nDown\nEnter\nDown\nDown\nDown\nEnter\n"
    "Enter\nEnter\nEnter\nEnter\n";

LibraryBuilder before() {
    LibraryBuilder b;
    b.font("ROMAN").font("SWISS").block(1, 3, 0, 100).block(2, 0, 0, 50, 7);
    return b;
}

std::vector<uint8_t> source() {
    return support::patternData(300, 11);
}

std::vector<uint8_t> after() {
    LibraryBuilder b = before();
    b.font("ARIAL").block(BuiltBlock{3, 0, 0, 0, 0, source()});
    return b.bytes();
}

struct Outcome {
    std::vector<uint8_t> library;
    std::vector<std::string> messages;
    std::vector<std::string> stray;
    size_t openHandles = 0;
    bool memoryBack = false;            // all the memory free before the add is free again
    std::filesystem::path libraryFile;  // on the host
};

// One add, with `plan` installed just before it starts; the power cut takes the outcome as the
// disk stands at that moment.
Outcome runAdd(support::FaultPlan& plan) {
    Form form(kScript, before(), source());
    Outcome out;
    out.libraryFile = form.driveC / addfont::kLibrary;
    auto look = [&] {
        out.library = form.library();
        out.stray = form.strayFiles();
    };
    plan.onPowerCut(look);
    form.dos.setHook(&plan);
    try {
        form.run();
    } catch (const host::ScriptEnded&) {
    }
    form.dos.setHook(&form.faults);  // the add's calls end here
    plan.clearFaults();
    out.openHandles = form.dos.openHandleCount();
    out.memoryBack = form.dos.largestFreeParagraphs() == form.freeAtStart;
    out.messages = form.messages();
    if (!plan.crashed()) look();
    return out;
}

// The number of the first call of the add's own: the file chooser's calls come before it.
size_t firstAddCall() {
    Form form("Enter\n", before(), source());
    const uint64_t start = form.faults.callCount();
    chooser::pickFontFile(form.program->chooser);
    return static_cast<size_t>(form.faults.callCount() - start) + 1;
}

// The library is the old one, with a message shown and nothing left behind (unless deleting
// was the call that failed), or the new one; either way no file stays open and, unless a release
// of memory was the call that failed, all memory is given back.
void expectOldOrNew(const Outcome& out, dos::Call failed) {
    EXPECT_EQ(out.openHandles, 0u);
    if (failed != dos::Call::Free) {
        EXPECT_TRUE(out.memoryBack);
    }
    if (out.library == after()) return;
    ASSERT_EQ(out.library, before().bytes());
    EXPECT_FALSE(out.messages.empty()) << "the old library stayed, but no one was told";
    if (failed != dos::Call::Delete) {
        EXPECT_EQ(out.stray, std::vector<std::string>{});
    }
}

struct AddFontFaults : ::testing::Test {
    support::FaultSweep<Outcome> sweep{runAdd};
};

TEST_F(AddFontFaults, ACleanRunWritesTheNewLibraryAndLeavesNothing) {
    const Outcome& out = sweep.clean();
    EXPECT_EQ(out.library, after());
    EXPECT_TRUE(out.messages.empty());
    EXPECT_TRUE(out.stray.empty());
    EXPECT_TRUE(support::replacedSafely(sweep.trace().steps, out.libraryFile));
}

TEST_F(AddFontFaults, EachCallFailedOnceAndFromThenOn) {
    // Every call of the add, so that a kind the add comes to make is covered without being
    // listed; a failure from then on fails every later call of its kind.
    const size_t first = firstAddCall();
    const std::vector<dos::Call>& calls = sweep.trace().calls;
    const size_t firstOpen =
        static_cast<size_t>(std::find(calls.begin() + static_cast<std::ptrdiff_t>(first - 1),
                                      calls.end(), dos::Call::Open) -
                            calls.begin()) +
        1;
    size_t injected = 0;
    sweep.failEachCall(
        support::Persist::SameKind,
        [](dos::Call kind) {
            return kind == dos::Call::Allocate ? dos::kInsufficientMemory : dos::kGeneralFailure;
        },
        [&](const Outcome& out, const support::Planted& fault, const support::FaultPlan&) {
            expectOldOrNew(out, fault.callKind);
            // The first call after the chooser's is the open of the source file.
            if (fault.call == firstOpen) {
                EXPECT_EQ(out.messages,
                          std::vector<std::string>{"*** Error: Font File Not Found ***"});
            }
            ++injected;
        },
        first);
    EXPECT_GT(injected, 50u);
}

TEST_F(AddFontFaults, TheDiskFullAtEachWrite) {
    const uint64_t written = sweep.trace().written;  // the scratch file, then the library
    sweep.fillTheDiskAtEachWrite(
        [&](const Outcome& out, const support::Planted& fault, const support::FaultPlan&) {
            expectOldOrNew(out, dos::Call::Any);
            if (fault.room < written) {
                EXPECT_EQ(out.library, before().bytes());
            }
        });
}

TEST_F(AddFontFaults, ACrashAtEachCallLeavesTheOldOrTheNewLibrary) {
    const size_t replaceAt = sweep.trace().first(dos::Call::Replace);
    ASSERT_NE(replaceAt, 0u);
    bool sawOld = false, sawNew = false;
    sweep.crashAtEachCall(
        [&](const Outcome& out, const support::Planted& fault, const support::FaultPlan&) {
            const bool old = out.library == before().bytes();
            EXPECT_EQ(out.library, fault.call <= replaceAt ? before().bytes() : after());
            sawOld = sawOld || old;
            sawNew = sawNew || !old;
            // Only the rewrite's own files can be caught half-way: the scratch file and the new
            // file beside the library.
            for (const std::string& name : out.stray)
                EXPECT_TRUE(name == "TMP.ZUV" || name.rfind("QUENDAL/", 0) == 0) << name;
        },
        firstAddCall());
    EXPECT_TRUE(sawOld && sawNew);
}

}  // namespace
