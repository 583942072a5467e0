// A double-click never answers a question the person has not seen: wherever one click puts up a
// question, a double-click there leaves the question on the screen and the library as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/ProgramHarness.h"
#include "library/LibraryBuilder.h"

namespace {

using support::LibraryBuilder;
using support::ProgramHarness;

constexpr std::string_view kLibrary = "QUENDAL/FONTS.FNT";

// The questions, by a line of their text.
constexpr std::string_view kRemoveAll = "delete all";
constexpr std::string_view kRemoveOne = "font from the file?";
constexpr std::string_view kAddMode = "Is the font that you are adding";

struct Place {
    const char* what;
    std::string keys;  // from the start to the window the clicks land in
    std::string_view question;
    int top, left, bottom, right;  // the window's cells
    // Whether a click of its own comes first at the same cell, as a list's entry is
    // highlighted before a click on it opens it.
    bool clickedBefore = false;
};

// Fonts to lose, in sizes and styles to choose from.
std::vector<uint8_t> library() {
    return LibraryBuilder()
        .font("Roman")
        .block(1, 2, 0, 300)
        .block(1, 2, 1, 200)
        .block(1, 2, 2, 100)
        .font("Gothic")
        .block(2, 4, 0, 50)
        .bytes();
}

// What a run from the start left: the screen and the library. A run that ends in a dialog
// leaves files open that the end of the program would close, so each has drives of its own.
struct Seen {
    std::string screen;
    std::vector<uint8_t> library;
    bool shows(std::string_view text) const { return screen.find(text) != std::string::npos; }
};

void prepare(ProgramHarness& run) {
    run.folder('C').write(kLibrary, library());
    // Enough files to fill the chooser's list down under the question's buttons.
    for (int i = 10; i < 33; ++i)
        run.folder('C').write("F" + std::to_string(i) + ".FNT", support::patternData(40, 1));
}

Seen runFromStart(const std::string& keys) {
    ProgramHarness run;
    prepare(run);
    run.run(keys);
    return {run.screenText(), run.folder('C').read(kLibrary)};
}

// Whether `keys` put the question up at some time; Esc after Esc then ends the program.
bool putsUp(ProgramHarness& run, const std::string& keys, std::string_view question) {
    run.run(keys + "Esc\nEsc\nEsc\nEsc\nEsc\n");
    for (const host::HostCall& call : run.calls().calls())
        if (call.text.find(question) != std::string::npos) return true;
    return false;
}

TEST(DoubleClick, NeverAnswersTheQuestionItPutsUp) {
    const std::vector<Place> places = {
        {"the main menu", "", kRemoveAll, 3, 16, 23, 60},
        {"Remove A Font's list", "Down\nDown\nEnter\n", kRemoveOne, 3, 9, 22, 64},
        {"Add A Font's file chooser", "Down\nEnter\n", kAddMode, 6, 10, 21, 68, true},
    };
    const std::vector<uint8_t> before = library();
    int answeredByTwoClicks = 0;
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        ProgramHarness scan;
        prepare(scan);
        int questions = 0;
        for (int row = place.top; row <= place.bottom; ++row) {
            // Every other column: every item and button is wider than that.
            for (int column = place.left; column <= place.right; column += 2) {
                const std::string at = std::to_string(row) + " " + std::to_string(column);
                const std::string keys =
                    place.keys + (place.clickedBefore ? "click " + at + "\n" : "");
                if (!putsUp(scan, keys + "click " + at + "\n", place.question)) continue;
                ++questions;
                SCOPED_TRACE("at " + at);
                const Seen doubled = runFromStart(keys + "doubleclick " + at + "\n");
                EXPECT_TRUE(doubled.shows(place.question)) << doubled.screen;
                EXPECT_EQ(doubled.library, before);
                // Two clicks of their own answer what the second lands on (seen once is enough).
                if (answeredByTwoClicks == 0 &&
                    !runFromStart(keys + "click " + at + "\nclick " + at + "\n")
                         .shows(place.question))
                    ++answeredByTwoClicks;
            }
        }
        EXPECT_GT(questions, 0) << "no click puts the question up";
    }
    // Where a second click is not passed over it answers what it lands on: the test can tell.
    EXPECT_GT(answeredByTwoClicks, 0);
}

// The first click opens the highlighted folder; the second, on the new list's first entry
// (its way up, highlighted), is passed over: the double-click opens the folder and no more.
TEST(DoubleClick, OnAFolderOpensItAndNothingInIt) {
    // C:\ holds FONTS\ and QUENDAL\, in that order.
    auto title = [](const std::string& clicks) {
        ProgramHarness run;
        run.folder('C').write(kLibrary, library());
        run.folder('C').write("FONTS/ROMAN.FNT", support::patternData(40, 1));
        run.run("Down\nEnter\n" + clicks);
        return run.rowText(6);
    };
    EXPECT_NE(title("doubleclick 8 14\n").find(" C:\\FONTS "), std::string::npos);
    EXPECT_NE(title("click 8 14\nclick 8 14\n").find(" C:\\ "), std::string::npos);
}

}  // namespace
