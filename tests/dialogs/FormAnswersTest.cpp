/*
 * Checks how the answers of the font form are judged, turned into a library block and cleared. The
 * refusal and pass tests run tables of cases, each on a rig of its own, and compare the code
 * checkAnswers returns with the status code left in the shell and with what was written or called.
 * Apart from the empty case, the answers come from a filled-in base with at most a few fields
 * changed, so the rule under test decides the result. The last two tests need no shell and call
 * blockOf and clearAnswers on plain values.
 */
#include <gtest/gtest.h>

#include <string>

#include "AddFontRig.h"
#include "dialogs/FormAnswers.h"
#include "library/Messages.h"

namespace {

using dialogs::Answers;

// Passes when the header's signature suits `proportional`: 1 is Yes and goes with MLC, 2 is No and
// goes with A&C, 0 is unanswered.
Answers complete(uint8_t proportional) {
    Answers a;
    a.fontName = {'R', 'O', 'M', 'A', 'N', 0};
    a.fontNameLength = 5;
    a.sizeChoice = 4;
    a.proportionalChoice = proportional;
    a.styleBold = 1;
    return a;
}

// Sets only the leading bytes. std::copy checks no bounds, so the signature must fit in the
// header.
library::LibraryHeader header(std::string_view signature) {
    library::LibraryHeader h;
    std::copy(signature.begin(), signature.end(), h.bytes.begin());
    return h;
}

struct Case {
    const char* what;
    Answers answers;
    // Carries its own length, so the three NUL bytes of a file with no header stay three; read as
    // a C string they would be empty.
    std::string_view signature;
    library::Message expected;
};

Answers with(Answers a, void (*change)(Answers&)) {
    change(a);
    return a;
}

TEST(CheckAnswers, RefusesWithTheFirstFailingRuleAndShowsItsMessage) {
    const Case cases[] = {
        {"nothing given: the name wins", Answers{}, "MLC", library::kFontNameNotSpecified},
        {"no name", with(complete(1), [](Answers& a) { a.fontNameLength = 0; }), "MLC",
         library::kFontNameNotSpecified},
        {"no size", with(complete(1), [](Answers& a) { a.sizeChoice = 0; }), "MLC",
         library::kPointSizeNotSpecified},
        {"no proportional answer, no style",
         with(complete(1),
              [](Answers& a) {
                  // Two rules fail at once here, and the proportional one must be reported ahead
                  // of the style one.
                  a.proportionalChoice = 0;
                  a.styleBold = 0;
              }),
         "MLC", library::kProportionalFlagNotSpecified},
        {"no style", with(complete(1), [](Answers& a) { a.styleBold = 0; }), "MLC",
         library::kStyleNotSpecified},
        {"Yes on A&C", complete(1), "A&C", library::kIncorrectFontFormat},
        {"No on MLC", complete(2), "MLC", library::kIncorrectFontFormat},
        {"Yes on a file with no header", complete(1), std::string_view("\0\0\0", 3),
         library::kIncorrectFontFormat},
        {"No on a file with no header", complete(2), std::string_view("\0\0\0", 3),
         library::kIncorrectFontFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The Enter closes the message box; without it the script would end inside the box.
        addfont::Rig rig("Enter");
        const Answers before = c.answers;
        EXPECT_EQ(dialogs::checkAnswers(rig.shell(), c.answers, header(c.signature)), c.expected);
        EXPECT_EQ(rig.shell().state.statusCode, c.expected);
        EXPECT_EQ(rig.textsWritten(),
                  std::vector<std::string>{std::string(library::kMessageTable[c.expected])});
        EXPECT_EQ(before.fontNameLength, c.answers.fontNameLength);
    }
}

TEST(CheckAnswers, PassesSilently) {
    const Case cases[] = {
        {"No on A&C", complete(2), "A&C", library::kNoMessage},
        {"Yes on MLC without a print answer", complete(1), "MLC", library::kNoMessage},
        {"Bold, Italic and Underline without Normal",
         with(complete(1),
              [](Answers& a) {
                  a.styleItalic = 1;
                  a.styleUnderline = 1;
              }),
         "MLC", library::kNoMessage},
        {"Normal alone",
         with(complete(1),
              [](Answers& a) {
                  a.styleBold = 0;
                  a.styleNormal = 1;
              }),
         "MLC", library::kNoMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        addfont::Rig rig;  // no key: a message box would end the script
        // A stale code, so that the 0 below shows the check resets it.
        rig.shell().state.statusCode = 9;
        EXPECT_EQ(dialogs::checkAnswers(rig.shell(), c.answers, header(c.signature)), 0);
        EXPECT_EQ(rig.shell().state.statusCode, 0);
        EXPECT_TRUE(rig.recorder.calls().empty());
    }
}

TEST(Answers, BlockOfTakesNormalOverTheRestAndKeepsThePrintItem) {
    Answers a = complete(1);
    a.styleNormal = 1;
    a.styleItalic = 1;
    a.printChoice = dialogs::kPrintNo;
    library::NewBlock block = dialogs::blockOf(a);
    // Choices count from 1 and indexes from 0: choice 4 becomes index 3.
    EXPECT_EQ(block.sizeIndex, 3);
    EXPECT_EQ(block.styleIndex, 0);
    EXPECT_EQ(block.printFlag, 8);
    a.styleNormal = 0;
    a.styleUnderline = 1;
    // Bold is still set by complete() and Italic from above, so Underline completes the sum of 7.
    EXPECT_EQ(dialogs::blockOf(a).styleIndex, 1 + 2 + 4);
    // A name that fills all 21 bytes is still stored with its NUL.
    a.fontName.fill('X');
    EXPECT_EQ(dialogs::blockOf(a).name.back(), 0);
}

TEST(Answers, ClearAnswersEmptiesEverything) {
    Answers a = complete(2);
    a.printChoice = 7;
    dialogs::clearAnswers(a);
    EXPECT_EQ(a.fontName, dialogs::FontName{});
    // Before clearing, the length 5, size 4, proportional 2, bold 1 and print 7 alone add up to
    // 19.
    EXPECT_EQ(a.fontNameLength + a.sizeChoice + a.proportionalChoice + a.styleNormal + a.styleBold +
                  a.styleItalic + a.styleUnderline + a.printChoice,
              0);
}

}  // namespace
