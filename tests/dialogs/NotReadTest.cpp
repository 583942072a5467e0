// A read that fails (not the end of the file) in the middle of a load is told with its own row,
// "*** Error: Font File Not Read ***", by every command that loads a library, and nothing is
// written: the whole program, with one read failing through the dos layer's hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/ProgramHarness.h"
#include "library/LibraryBuilder.h"

namespace {

using support::ProgramHarness;

constexpr std::string_view kNotRead = "*** Error: Font File Not Read ***";

// The keys that lead up to a load, the key that starts it, and how many of the reads that key
// brings come before the load's (Options reads the chosen file's header first).
struct Case {
    const char* name;
    std::string before;
    std::string trigger;
    uint64_t readsBeforeTheLoad = 0;
};

const std::vector<Case> kCases = {
    {"View File", "", "Enter\n"},
    {"View File, the chosen block", "Enter\n", "Enter\n"},  // Continue
    {"Remove A Font, its list", "Down\nDown\n", "Enter\n"},
    {"Remove A Font, its rewrite", "Down\nDown\nEnter\nEnter\nRight\n", "Enter\n"},  // " Yes"
    {"Add A Font", "Down\nEnter\n", "Enter\n"},  // C:\A.FNT, the chooser's first entry
    {"Remove All Fonts", "Down\nDown\nDown\nEnter\nRight\n", "Enter\n"},
    // The library itself as the alternate: Options, the alternate, Continue, QUENDAL, FONTS.FNT.
    {"Options, the check of the file chosen",
     "Down\nDown\nDown\nDown\nEnter\nDown\nDown\nEnter\nDown\nEnter\nRight\nEnter\nRight\n",
     "Enter\n"},
    {"Options, the load of the library chosen",
     "Down\nDown\nDown\nDown\nEnter\nDown\nDown\nEnter\nDown\nEnter\nRight\nEnter\nRight\n",
     "Enter\n", 1},
};

support::LibraryBuilder library() {
    support::LibraryBuilder b;
    b.font("Roman").font("Swiss").block(1, 0, 0, 300).block(1, 2, 1, 200).block(2, 4, 0, 500);
    b.block(2, 5, 3, 100);
    return b;
}

// The reads of the whole program on `keys`, without a fault.
uint64_t readsOf(const std::string& keys) {
    ProgramHarness run;
    run.folder('C').write("QUENDAL/FONTS.FNT", library().bytes());
    run.folder('C').write("A.FNT", support::patternData(40, 1));
    run.run(keys);
    return run.faults().callCount(dos::Call::Read);
}

TEST(NotRead, AReadFailingInTheMiddleOfEachLoadShowsItsOwnRow) {
    const std::vector<uint8_t> bytes = library().bytes();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const uint64_t before = readsOf(c.before) + c.readsBeforeTheLoad;
        const uint64_t after = readsOf(c.before + c.trigger);
        ASSERT_GT(after, before) << "the key loads nothing";
        const uint64_t middle = before + (after - before + 1) / 2;

        ProgramHarness run;
        run.folder('C').write("QUENDAL/FONTS.FNT", bytes);
        run.folder('C').write("A.FNT", support::patternData(40, 1));
        run.faults().failCall(dos::Call::Read, middle, dos::kReadFault);
        run.run(c.before + c.trigger);
        EXPECT_EQ(run.calls().messageBoxTexts(), std::vector<std::string>{std::string(kNotRead)});
        for (const host::HostCall& call : run.calls().callsTo(0x0A))
            EXPECT_NE(call.text, "Your Font File has NO fonts in it!");
        EXPECT_EQ(run.folder('C').read("QUENDAL/FONTS.FNT"), bytes);
        EXPECT_EQ(run.folder('C').list("QUENDAL"), std::vector<std::string>{"FONTS.FNT"});
    }
}

// Add A Font's source is a font file too: a read of it that fails is told the same way.
TEST(NotRead, ASourceThatCannotBeReadShowsTheSameRow) {
    const std::vector<uint8_t> bytes = library().bytes();
    // C:\A.FNT, New Font, then the form: the name as it starts, 8 points, Proportional Yes,
    // Normal, Continue.
    const std::string toTheForm = "Down\nEnter\nEnter\nRight\nEnter\n";
    const std::string continueKeys =
        "Down\nEnter\nDown\nDown\nEnter\nDown\nEnter\nDown\nDown\nDown\n";
    const uint64_t before = readsOf(toTheForm + continueKeys);
    ProgramHarness run;
    run.folder('C').write("QUENDAL/FONTS.FNT", bytes);
    run.folder('C').write("A.FNT", support::patternData(40, 1));
    run.faults().failCall(dos::Call::Read, before + 1, dos::kReadFault);
    run.run(toTheForm + continueKeys + "Enter\n");
    EXPECT_EQ(run.calls().messageBoxTexts(), std::vector<std::string>{std::string(kNotRead)});
    EXPECT_EQ(run.folder('C').read("QUENDAL/FONTS.FNT"), bytes);
}

}  // namespace
