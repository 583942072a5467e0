// No window's pointer zones outlive it: after every way out of every dialog, the main menu
// answers clicks only as its own items say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/ProgramHarness.h"
#include "library/LibraryBuilder.h"

namespace {

using support::LibraryBuilder;
using support::ProgramHarness;
using support::RunEnd;

// Two fonts, so that Select Font Name has names and Choose a Font has a block to choose.
std::vector<uint8_t> twoFonts() {
    LibraryBuilder b;
    b.font("ROMAN").font("SWISS").block(1, 3, 0, 40).block(2, 0, 0, 30);
    return b.bytes();
}

std::vector<uint8_t> sevenFonts() {
    LibraryBuilder b;
    for (uint16_t f = 1; f <= 7; ++f)
        b.font("F" + std::to_string(f)).block(f, 0, 0, 10);
    return b.bytes();
}

std::vector<uint8_t> damaged() {
    std::vector<uint8_t> bytes = twoFonts();
    bytes.push_back(0);
    return bytes;
}

struct Way {
    std::string name;
    std::string keys;  // from the main menu, through the dialog, back to the main menu
    std::vector<uint8_t> library = twoFonts();
};

constexpr std::string_view kViewFile = "Enter\n";
constexpr std::string_view kAddFont = "Down\nEnter\n";  // the chooser lists A.FNT, ALT.FNT, QUENDAL
constexpr std::string_view kQuestion = "Down\nEnter\nEnter\n";           // after A.FNT
constexpr std::string_view kSelectName = "Down\nEnter\nEnter\nEnter\n";  // New Size/Style
constexpr std::string_view kNewFontForm = "Down\nEnter\nEnter\nRight\nEnter\n";
constexpr std::string_view kAnswers =
    "Down\nRight\nRight\nRight\nEnter\n"  // 12 points
    "Down\nDown\nEnter\n"                 // Proportional Yes
    "Down\nRight\nEnter\n"                // Bold
    "Down\nDown\nDown\n";                 // the buttons, Continue highlighted
constexpr std::string_view kRemoveFont = "Down\nDown\nEnter\n";
constexpr std::string_view kRemoveAll = "Down\nDown\nDown\nEnter\n";
constexpr std::string_view kOptions = "Down\nDown\nDown\nDown\nEnter\n";
constexpr std::string_view kAlternate = "Down\nDown\nEnter\nDown\nEnter\n";  // then the chooser

std::string operator+(std::string_view a, std::string_view b) {
    return std::string(a) + std::string(b);
}

std::vector<Way> everyWayOut() {
    return {
        {"help: Continue", "F1\nEnter\n"},
        {"help: a click on Continue", "F1\nclick 15 38\n"},

        {"Choose a Font: Esc", kViewFile + "Esc\n"},
        {"Choose a Font: Cancel", kViewFile + "Down\nEnter\n"},
        {"Choose a Font: a click on Cancel", kViewFile + "click 20 55\n"},
        {"Choose a Font: Continue", kViewFile + "Enter\n"},
        {"Choose a Font: a click on Continue", kViewFile + "click 17 55\n"},
        {"Choose a Font: help, then Esc", kViewFile + "F1\nEnter\nEsc\n"},
        {"Choose a Font: a font and a size clicked, then Esc",
         kViewFile + "click 9 14\nclick 7 38\nEsc\n"},
        {"the NO-fonts box", kViewFile + "Enter\n", LibraryBuilder().bytes()},
        {"a damaged library's message", kViewFile + "Enter\n", damaged()},

        {"file chooser: Esc", kAddFont + "Esc\n"},
        {"file chooser: Cancel", kAddFont + "Tab\nRight\nRight\nEnter\n"},
        {"file chooser: a click on Cancel", kAddFont + "click 19 55\n"},
        {"file chooser: help, then Esc", kAddFont + "F1\nEnter\nEsc\n"},
        {"the question: Esc", kQuestion + "Esc\n"},
        {"the question: Cancel", kQuestion + "Right\nRight\nEnter\n"},
        {"the question: a click on Cancel", kQuestion + "click 12 47\n"},
        {"Select Font Name: Esc", kSelectName + "Esc\n"},
        {"Select Font Name: Tab and Cancel", kSelectName + "Tab\nEnter\n"},
        {"Select Font Name: a click on Cancel", kSelectName + "click 19 35\n"},
        {"Select Font Name: a name, then the form's Esc", kSelectName + "Enter\nEsc\n"},
        {"Select Font Name: a click on a name, then the form's Esc",
         kSelectName + "click 11 30\nEsc\n"},
        {"the form: Esc", kNewFontForm + "Esc\n"},
        {"the form: Cancel", kNewFontForm + "Up\nRight\nEnter\n"},
        {"the form: a click on Cancel", kNewFontForm + "click 19 45\n"},
        {"the form: help, then Esc", kNewFontForm + "F1\nEnter\nEsc\n"},
        {"the form: refused, then Esc", kNewFontForm + "Up\nEnter\nEnter\nEsc\n"},
        {"the form: Continue", kNewFontForm + kAnswers + "Enter\n"},
        {"the form: a click on Continue", kNewFontForm + kAnswers + "click 19 25\n"},
        {"seven fonts' message", kQuestion + "Right\nEnter\nEnter\n", sevenFonts()},

        {"Remove A Font: the list's Esc", kRemoveFont + "Esc\n"},
        {"Remove A Font: No", kRemoveFont + "Enter\nEnter\n"},
        {"Remove A Font: Esc", kRemoveFont + "Enter\nEsc\n"},
        {"Remove A Font: help, then No", kRemoveFont + "Enter\nF1\nEnter\nEnter\n"},
        {"Remove A Font: Yes", kRemoveFont + "Enter\nRight\nEnter\n"},
        {"Remove All Fonts: No", kRemoveAll + "Enter\n"},
        {"Remove All Fonts: Esc", kRemoveAll + "Esc\n"},
        {"Remove All Fonts: Yes", kRemoveAll + "Right\nEnter\n"},

        {"Options: Esc", kOptions + "Esc\n"},
        {"Options: Cancel", kOptions + "Down\nDown\nDown\nRight\nEnter\n"},
        {"Options: a click on Cancel", kOptions + "click 16 50\n"},
        {"Options: Continue", kOptions + "Down\nDown\nDown\nEnter\n"},
        {"Options: a click on Continue", kOptions + "click 16 30\n"},
        {"Options: a choice clicked, then Esc", kOptions + "click 11 30\nEsc\n"},
        {"Options: the chooser cancelled, then Esc", kOptions + kAlternate + "Esc\nEsc\n"},
        {"Options: a file refused, then Esc", kOptions + kAlternate + "Enter\nEnter\nEsc\n"},
        {"Options: an alternate library taken", kOptions + kAlternate + "Right\nEnter\n"},
    };
}

// Clicks on cells that lie in some dialog's zones but on none of the menu's items.
constexpr std::string_view kStaleClicks =
    "click 7 10\nclick 7 53\nclick 9 53\nclick 17 55\nclick 20 55\n"   // Choose a Font
    "click 5 25\nclick 7 23\nclick 11 23\nclick 13 54\nclick 19 23\n"  // the form
    "click 19 12\nclick 19 60\n"                                       // the file chooser
    "click 10 27\nclick 20 33\n"                                       // Select Font Name
    "click 9 25\nclick 16 28\nclick 11 52\n";                          // Options

// After the way out: two clicks on "Options" where other windows had zones, each closed with
// Esc, then Remove All Fonts highlighted and clicks all over the other windows' zones, then Esc.
const std::string kAfterwards =
    "click 19 35\nEsc\nclick 19 45\nEsc\nDown\nDown\nDown\n" + std::string(kStaleClicks) + "Esc\n";

// How often each kind of window opened during the last run.
struct Windows {
    size_t options = 0;    // the Options dialog's box
    size_t removeAll = 0;  // Remove All Fonts' question
    size_t others = 0;     // every other window and box, the menu's left out
    bool operator==(const Windows&) const = default;
};

Windows windowsOf(const ProgramHarness& run) {
    Windows w;
    for (const host::HostCall& call : run.calls().calls()) {
        if (call.fn == 0x47 && call.text.starts_with("Are you sure you want to delete all"))
            ++w.removeAll;
        if (call.fn == 0x1C && call.arg("CX") == 48u) {
            ++w.options;
        } else if (call.fn == 0x1C || call.fn == 0x1F || call.fn == 0x20 ||
                   (call.fn == 0x2A && call.toString() != "2Ah BH=3 BL=16 CH=23 CL=60")) {
            ++w.others;
        }
    }
    return w;
}

TEST(PointerZones, NoDialogsZonesOutliveItAndTheMenuAnswersOnlyItsOwnItems) {
    for (const Way& way : everyWayOut()) {
        SCOPED_TRACE(way.name);
        ProgramHarness run;
        auto prepare = [&] {
            run.folder('C').write("QUENDAL/FONTS.FNT", way.library);
            run.folder('C').write("A.FNT", support::patternData(60, 7));
            run.folder('C').write("ALT.FNT", LibraryBuilder("A&C").bytes());
        };
        prepare();
        ASSERT_EQ(run.run(way.keys + "Esc\n"), RunEnd::ProgramEnded) << run.screenText();
        ASSERT_EQ(run.unreadEvents(), 0u) << "the way out did not reach the menu";
        Windows expected = windowsOf(run);
        expected.options += 2;

        prepare();
        ASSERT_EQ(run.run(way.keys + kAfterwards), RunEnd::ProgramEnded) << run.screenText();
        EXPECT_EQ(run.unreadEvents(), 0u);
        const Windows seen = windowsOf(run);
        EXPECT_EQ(seen.options, expected.options) << "each click on Options opens Options";
        EXPECT_EQ(seen.removeAll, expected.removeAll) << "no stale click removes all fonts";
        EXPECT_EQ(seen.others, expected.others) << "no stale click opens anything";
    }
}

}  // namespace
