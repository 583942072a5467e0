// Add A Font with the disk and memory failing under it: each call of the add made to fail in
// turn (once, and from then on), the disk full at each write, and a crash at each call. The
// library on disk is always the old one (and the user was told) or the new one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddFontRig.h"
#include "dialogs/AddFont.h"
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
    bool crashed = false;
    size_t openHandles = 0;
    bool memoryBack = false;  // all the memory free before the add is free again
};

// One add, with `arm` setting up the faults just before it starts. A crash point that `arm` sets
// calls the power cut it is given, which takes the outcome as the disk stands at that moment.
template <typename Arm>
Outcome runAdd(Arm arm) {
    Form form(kScript, before(), source());
    Outcome out;
    auto look = [&] {
        out.library = form.library();
        out.stray = form.strayFiles();
    };
    arm(form.dos, [&] {
        look();
        out.crashed = true;
    });
    try {
        form.run();
    } catch (const host::ScriptEnded&) {
    }
    form.dos.clearFaults();
    out.openHandles = form.dos.openHandleCount();
    out.memoryBack = form.dos.largestFreeParagraphs() == form.freeAtStart;
    out.messages = form.messages();
    if (!out.crashed) look();
    return out;
}

// The calls of each kind that the file chooser makes before the add's own begin.
uint64_t chooserCalls(dos::Call kind) {
    Form form("Enter\n", before(), source());
    const uint64_t start = form.dos.callCount(kind);
    chooser::pickFontFile(form.program->chooser);
    return form.dos.callCount(kind) - start;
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

TEST(AddFontFaults, ACleanRunWritesTheNewLibraryAndLeavesNothing) {
    Outcome out = runAdd([](dos::Dos&, dos::PowerCut) {});
    EXPECT_EQ(out.library, after());
    EXPECT_TRUE(out.messages.empty());
    EXPECT_TRUE(out.stray.empty());
}

TEST(AddFontFaults, EachCallFailedOnceAndFromThenOn) {
    // Every kind, so that a kind the add comes to make is covered without being listed.
    size_t injected = 0;
    for (auto k = static_cast<int>(dos::Call::Open); k <= static_cast<int>(dos::Call::ChangeFolder);
         ++k) {
        const auto kind = static_cast<dos::Call>(k);
        const uint64_t skip = chooserCalls(kind);
        uint64_t total = 0;
        {
            Form form(kScript, before(), source());
            const uint64_t start = form.dos.callCount(kind);
            form.run();
            total = form.dos.callCount(kind) - start;
        }
        const dos::Error error =
            kind == dos::Call::Allocate ? dos::kInsufficientMemory : dos::kGeneralFailure;
        for (uint64_t n = skip + 1; n <= total; ++n) {
            for (bool persistent : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << "call kind " << static_cast<int>(kind) << " number " << n
                             << (persistent ? " and on" : " once"));
                Outcome out = runAdd(
                    [&](dos::Dos& d, dos::PowerCut) { d.failCall(kind, n, error, persistent); });
                expectOldOrNew(out, kind);
                // The first call after the chooser's is the open of the source file.
                if (kind == dos::Call::Open && n == skip + 1) {
                    EXPECT_EQ(out.messages,
                              std::vector<std::string>{"*** Error: Font File Not Found ***"});
                }
                ++injected;
            }
        }
    }
    EXPECT_GT(injected, 50u);
}

TEST(AddFontFaults, TheDiskFullAtEachWrite) {
    const size_t written = 150 + 300 + after().size();  // the scratch file, then the library
    // Every write is longer than the step, so each one is the first to fall short at least once.
    for (uint64_t bytes = 0; bytes <= written + 7; bytes += 7) {
        SCOPED_TRACE(bytes);
        Outcome out = runAdd([&](dos::Dos& d, dos::PowerCut) { d.diskFullAfter(bytes); });
        expectOldOrNew(out, dos::Call::Any);
        if (bytes < written) {
            EXPECT_EQ(out.library, before().bytes());
        }
    }
}

TEST(AddFontFaults, ACrashAtEachCallLeavesTheOldOrTheNewLibrary) {
    uint64_t total = 0;
    {
        Form form(kScript, before(), source());
        const uint64_t start = form.dos.callCount();
        form.run();
        total = form.dos.callCount() - start;
    }
    const uint64_t skip = chooserCalls(dos::Call::Any);
    bool sawOld = false, sawNew = false;
    for (uint64_t n = skip + 1; n <= total; ++n) {
        SCOPED_TRACE(n);
        Outcome out = runAdd([&](dos::Dos& d, dos::PowerCut cut) { d.crashAtCall(n, cut); });
        EXPECT_TRUE(out.crashed);
        const bool old = out.library == before().bytes();
        EXPECT_TRUE(old || out.library == after());
        sawOld = sawOld || old;
        sawNew = sawNew || !old;
        // Only the rewrite's own files can be caught half-way: the scratch file and the new file
        // beside the library.
        for (const std::string& name : out.stray)
            EXPECT_TRUE(name == "TMP.ZUV" || name.rfind("QUENDAL/", 0) == 0) << name;
    }
    EXPECT_TRUE(sawOld && sawNew);
}

}  // namespace
