// The key table that `glyphary help keys` prints, held to the program: every key and click it
// names in each window is played in a key script, and does there what the table says.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogs/ProgramHarness.h"
#include "library/Keys.h"
#include "library/LibraryBuilder.h"

namespace {

using support::LibraryBuilder;
using support::ProgramHarness;
using support::RunEnd;

// Relative to the folder that stands for drive C. The same path serves to write the library before
// a run and to read it back after, and its folder QUENDAL is itself an entry in the file chooser.
constexpr std::string_view kLibrary = "QUENDAL/FONTS.FNT";
constexpr uint8_t kLit = 0x1F;  // white on blue: what a choice or the list highlights

// Roman in 12 points normal and 14 points bold, Swiss in 10 points normal.
std::vector<uint8_t> startLibrary() {
    // The first number of a block is its font, counted from 1 in the order the fonts were added;
    // the second is a size index (2 is 10 points, 3 is 12, 4 is 14) and the third the style, 0 for
    // normal and 1 for bold. The cases lean on this content: Roman's 12 points is what Remove A
    // Font asks about, and Swiss is the one other name to move to in Select Font Name.
    return LibraryBuilder()
        .font("Roman")
        .font("Swiss")
        .block(1, 3, 0, 40)
        .block(1, 4, 1, 30)
        .block(2, 2, 0, 20)
        .bytes();
}

// What a run from the start left.
struct Seen {
    // The screen as it stood when the run stopped, whether the program quit or the keys ran out
    // with a window still open. Most cases end the second way.
    host::Screen screen;
    // Read back from the drive after the run, so it shows what the program really wrote and not
    // what it held in memory. After Remove All Fonts is confirmed, the cases expect 10 bytes here.
    std::vector<uint8_t> library;
    bool ended = false;  // the program quit

    // Searches the screen as text, so unlike find() it can look for characters outside ASCII, such
    // as the check mark in "[√]Swiss". The match is case-sensitive.
    bool shows(std::string_view text) const {
        return screen.toText().find(text) != std::string::npos;
    }
    // Where `text` (ASCII) first stands on the screen.
    std::optional<std::pair<int, int>> find(std::string_view text) const {
        // Goes row by row from the top left, so the topmost match wins, and a text never matches
        // across two rows. The size is cast to int to keep the bound signed, and the bound itself
        // keeps the inner loop from reading past the last column.
        for (int row = 0; row < host::kRows; ++row)
            for (int column = 0; column + static_cast<int>(text.size()) <= host::kColumns;
                 ++column) {
                // Compares cell bytes with the bytes of `text`, which is why the text must be
                // ASCII: a character that takes several bytes in UTF-8 would be held against
                // several cells.
                bool same = true;
                for (size_t i = 0; i < text.size() && same; ++i)
                    same = screen.at(row, column + static_cast<int>(i)).ch ==
                           static_cast<uint8_t>(text[i]);
                if (same) return std::pair{row, column};
            }
        return std::nullopt;
    }
    // The whole attribute must match, foreground and background alike; a cell with only one of the
    // two colours does not count as highlighted.
    bool lit(int row, int column) const { return screen.at(row, column).attr == kLit; }
    // Looks only at the first cell of the first match, and is false where the text is missing. A
    // case must therefore give a text long enough to be found first at the right place: in
    // Options, "Use standard" alone would fit both "Use standard font file" and "Use standard
    // Monospaced".
    bool litAt(std::string_view text) const {
        const auto at = find(text);
        return at && lit(at->first, at->second);
    }
    // Compares every byte with a freshly built start library, so a rewrite that altered anything
    // at all would show.
    bool unchanged() const { return library == startLibrary(); }
};

// C:\ holds the library, F01.FNT to F50.FNT, and the folder FONTS\ with one font file.
Seen runFromStart(const std::string& keys) {
    // A new harness for each run: a case that removes or adds fonts leaves nothing behind for the
    // next one.
    ProgramHarness run;
    run.folder('C').write(kLibrary, startLibrary());
    // The leading zero gives all the names the same width, F01 to F50. The count of fifty is part
    // of the chooser's cases: with four entries a row and ten rows in sight, PageDown from F01
    // moves on 10 * 4 = 40 entries, to F41. Another count would shift the entries those cases
    // name.
    for (int i = 1; i <= 50; ++i)
        run.folder('C').write((i < 10 ? "F0" : "F") + std::to_string(i) + ".FNT",
                              support::patternData(30, static_cast<uint32_t>(i)));
    // The folder gives the chooser something to open, and a name that "type fo" reaches past all
    // the files starting with F and a digit.
    run.folder('C').write("FONTS/ROMAN.FNT", support::patternData(30, 99));
    const RunEnd end = run.run(keys);
    // False for `ended` means that the program was still waiting for input when the run stopped.
    return {run.screen(), run.folder('C').read(kLibrary), end == RunEnd::ProgramEnded};
}

// The ways into each window, from the start.
const std::string kMenu;
// Each of these paths ends in a newline, so a case can append its next key directly. Those built
// from another path must stay below it, because the strings of a file are initialized from top to
// bottom and an earlier one would read an empty string.
const std::string kChooseFont = "Enter\n";
// Two Downs reach Remove A Font, the first Enter opens its list, and the second takes the entry
// highlighted there, which raises the question. The cases find No highlighted first: a plain Enter
// leaves the library unchanged, while Right and Enter alters it.
const std::string kRemoveOne = "Down\nDown\nEnter\nEnter\n";
// Goes straight from the menu to the question, with no list between, so it takes one Enter where
// Remove A Font takes two.
const std::string kRemoveAll = "Down\nDown\nDown\nEnter\n";
const std::string kChooser = "Down\nEnter\n";
// Tab moves the highlight from the list of files to the row of buttons.
const std::string kButtons = kChooser + "Tab\n";
const std::string kQuestion = kChooser + "Enter\n";  // F01.FNT
// This Enter takes the answer highlighted first in the question, the one that adds to a font
// already in the library; Right would move on to New Font.
const std::string kSelectName = kQuestion + "Enter\n";
const std::string kForm = kQuestion + "Right\nEnter\n";  // a new font, named F01
// Options is the fifth item of the menu. Two Ups lead there as well, since Up from the first item
// wraps round to Quit.
const std::string kOptions = "Down\nDown\nDown\nDown\nEnter\n";

// These texts stand for their windows in the checks below, so a change to the wording or the
// blanks of a title on the screen must be made here too.
constexpr std::string_view kHelp = "Please consult the Help Index";
constexpr std::string_view kMenuTitle = " Glyphary ";
// The small "a" tells the form from the menu item "Add A Font", as the search heeds case.
constexpr std::string_view kFormTitle = " Add a Font ";
constexpr std::string_view kAddModeQuestion = "Is the font that you are adding";

// Looks for the title, the absence of the help text and a program still running, and for nothing
// else on the screen. The last test tells going back to the menu from quitting.
bool menuAlone(const Seen& s) {
    return s.shows(kMenuTitle) && !s.shows(kHelp) && !s.ended;
}
bool helpShown(const Seen& s) {
    return s.shows(kHelp);
}
// The name field of the form holds `name` and blanks after it.
std::function<bool(const Seen&)> named(std::string name) {
    // Captured by value, because the returned check is kept in a Case and runs long after the
    // parameter is gone.
    return [name](const Seen& s) {
        std::string field;
        // Columns 22 to 41 are the 20 cells of the field, on row 5.
        for (int column = 22; column <= 41; ++column)
            field += static_cast<char>(s.screen.at(5, column).ch);
        // Comparing the padded field catches characters left over from a longer name: "F0" must be
        // followed by 18 blanks, so "F01" fails. A name may have 20 characters at most, or the
        // unsigned subtraction wraps round.
        return s.shows(kFormTitle) && field == name + std::string(20 - name.size(), ' ');
    };
}

// The screen's highlighted cells, as # on rows of dots, for failure messages.
std::string litCells(const host::Screen& screen) {
    // The text of a screen has no colours, so a failed litAt() could not be understood from it
    // alone; this is printed beside it.
    std::string out;
    for (int row = 0; row < host::kRows; ++row) {
        for (int column = 0; column < host::kColumns; ++column)
            out += screen.at(row, column).attr == kLit ? '#' : '.';
        out += '\n';
    }
    return out;
}

// One key or click tried in one window. Several cases may share a window and key, where the key
// acts differently from place to place, as Space does in the form's name and on its boxes.
struct Case {
    size_t window;         // in the key table
    // Must be spelled just as the table spells it, since it is matched as text in both directions
    // at the end of the test.
    std::string_view key;  // one of the keys of a row of it
    // The last key has no newline here; the test adds it. A click gives row and then column,
    // counted from 0 as in screen.at(): "click 9 12" hits F05.FNT, one row below F01.FNT at row 8.
    std::string script;
    // A std::function, so that plain functions, lambdas and the closures made by named() all fit.
    std::function<bool(const Seen&)> holds;
};

// The first number of each case is an index into library::kKeyTable, so moving a window in the
// table means renumbering its cases. Each script first leads to a state where the key makes a
// visible difference: the chooser opens on F01.FNT, so Home is tried after End and PageUp after
// PageDown, as otherwise a key that did nothing would pass.
std::vector<Case> cases() {
    using S = const Seen&;
    return {
        // The main menu.
        {0, "Up", kMenu + "Up", [](S s) { return s.litAt("Quit"); }},
        {0, "Down", kMenu + "Down", [](S s) { return s.litAt("Add A Font"); }},
        {0, "Left", kMenu + "Left", [](S s) { return s.litAt("Quit"); }},
        {0, "Right", kMenu + "Right", [](S s) { return s.litAt("Add A Font"); }},
        {0, "Enter", kMenu + "Down\nEnter", [](S s) { return s.shows(" C:\\ "); }},
        {0, "Space", kMenu + "Down\nSpace", [](S s) { return s.shows(" C:\\ "); }},
        {0, "a click", kMenu + "click 18 35",
         [](S s) { return s.shows("Use standard font file"); }},
        {0, "F1", kMenu + "F1", helpShown},
        {0, "?", kMenu + "type ?", helpShown},
        {0, "Esc", kMenu + "Esc", [](S s) { return s.ended && s.unchanged(); }},

        // A box with a Continue button.
        {1, "Enter", "F1\nEnter", menuAlone},
        {1, "Space", "F1\nSpace", menuAlone},
        {1, "Esc", "F1\nEsc", menuAlone},
        {1, "F1", "F1\nF1", menuAlone},
        {1, "?", "F1\ntype ?", menuAlone},
        {1, "F1", kOptions + "Down\nDown\nEnter\nDown\nDown\nDown\nEnter\nF1\nF1",
         helpShown},  // in Options' file chooser F1 does not close it
        {1, "Up", kForm + "F1\nUp", [](S s) { return s.shows(kFormTitle) && !helpShown(s); }},
        {1, "Down", kForm + "F1\nDown", [](S s) { return s.shows(kFormTitle) && !helpShown(s); }},
        {1, "Left", kChooseFont + "F1\nLeft",
         [](S s) { return s.shows("Choose a Font") && !helpShown(s); }},
        {1, "Right", kChooseFont + "F1\nRight",
         [](S s) { return s.shows("Choose a Font") && !helpShown(s); }},
        {1, "a click", "F1\nclick 15 38", menuAlone},
        {1, "a click", kForm + "F1\nclick 7 21",
         [](S s) { return !helpShown(s) && !s.shows("[√]8"); }},  // a box of the form behind

        // Choose a Font: it starts on Continue; Cancel is below it, the fonts after them.
        {2, "Up", kChooseFont + "Up", [](S s) { return s.litAt("Normal"); }},
        {2, "Down", kChooseFont + "Down", [](S s) { return s.litAt("Cancel"); }},
        {2, "Down", kChooseFont + "Down\nDown\nDown", [](S s) { return s.litAt("Swiss"); }},
        {2, "Left", kChooseFont + "Down\nDown\nLeft", [](S s) { return s.litAt("Continue"); }},
        {2, "Right", kChooseFont + "Down\nDown\nRight", [](S s) { return s.litAt("12"); }},
        {2, "Enter", kChooseFont + "Down\nDown\nDown\nEnter",
         [](S s) { return s.shows("[√]Swiss"); }},
        {2, "Space", kChooseFont + "Down\nDown\nDown\nSpace",
         [](S s) { return s.shows("[√]Swiss"); }},
        {2, "Enter", kChooseFont + "Enter", menuAlone},  // Continue, in View File
        {2, "a click", kChooseFont + "click 9 14", [](S s) { return s.shows("[√]Swiss"); }},
        {2, "F1", kChooseFont + "F1", helpShown},
        {2, "?", kChooseFont + "type ?", helpShown},
        {2, "Esc", kChooseFont + "Esc", menuAlone},

        // Remove A Font's question, on Roman's 12 points.
        {3, "Left", kRemoveOne + "Left", [](S s) { return s.litAt("Yes"); }},
        {3, "Right", kRemoveOne + "Right", [](S s) { return s.litAt("Yes"); }},
        {3, "Enter", kRemoveOne + "Right\nEnter", [](S s) { return !s.unchanged(); }},
        {3, "Space", kRemoveOne + "Right\nSpace", [](S s) { return !s.unchanged(); }},
        {3, "a click", kRemoveOne + "click 14 45", [](S s) { return !s.unchanged(); }},
        {3, "Enter", kRemoveOne + "Enter", [](S s) { return menuAlone(s) && s.unchanged(); }},
        {3, "F1", kRemoveOne + "F1", helpShown},
        {3, "?", kRemoveOne + "type ?\nEnter",
         [](S s) { return s.shows("font from the file?") && !helpShown(s); }},
        {3, "Esc", kRemoveOne + "Right\nEsc", [](S s) { return menuAlone(s) && s.unchanged(); }},

        // Remove All Fonts' question.
        {4, "Left", kRemoveAll + "Left", [](S s) { return s.litAt("Yes"); }},
        {4, "Right", kRemoveAll + "Right", [](S s) { return s.litAt("Yes"); }},
        {4, "Enter", kRemoveAll + "Right\nEnter", [](S s) { return s.library.size() == 10; }},
        {4, "Space", kRemoveAll + "Right\nSpace", [](S s) { return s.library.size() == 10; }},
        {4, "a click", kRemoveAll + "click 14 45", [](S s) { return s.library.size() == 10; }},
        {4, "Esc", kRemoveAll + "Right\nEsc", [](S s) { return menuAlone(s) && s.unchanged(); }},

        // The file chooser's list: F01.FNT to F50.FNT, FONTS\ and QUENDAL\ in 13 rows of four,
        // ten in sight.
        {5, "Up", kChooser + "Down\nDown\nUp", [](S s) { return s.litAt("F05.FNT"); }},
        {5, "Down", kChooser + "Down", [](S s) { return s.litAt("F05.FNT"); }},
        {5, "Left", kChooser + "Right\nRight\nLeft", [](S s) { return s.litAt("F02.FNT"); }},
        {5, "Right", kChooser + "Right", [](S s) { return s.litAt("F02.FNT"); }},
        {5, "PageDown", kChooser + "PageDown", [](S s) { return s.litAt("F41.FNT"); }},
        {5, "PageUp", kChooser + "PageDown\nPageUp", [](S s) { return s.litAt("F01.FNT"); }},
        {5, "Home", kChooser + "End\nHome", [](S s) { return s.litAt("F01.FNT"); }},
        {5, "End", kChooser + "End", [](S s) { return s.litAt("QUENDAL"); }},
        {5, "letters and digits", kChooser + "type fo", [](S s) { return s.litAt("FONTS"); }},
        {5, "letters and digits", kChooser + "type f3", [](S s) { return s.litAt("F30.FNT"); }},
        {5, "Enter", kChooser + "type fo\nEnter", [](S s) { return s.shows(" C:\\FONTS "); }},
        {5, "Space", kChooser + "type fo\nSpace", [](S s) { return s.shows(" C:\\FONTS "); }},
        {5, "a click", kChooser + "click 9 12", [](S s) { return s.litAt("F05.FNT"); }},
        {5, "a click", kChooser + "click 8 12",
         [](S s) { return s.shows(kAddModeQuestion); }},  // on the highlighted entry
        {5, "a click", kChooser + "click 17 67",
         [](S s) {
             // The click asks for a further page but the list stops at its end: 13 rows less the
             // ten in sight leave 3 to scroll, and 3 * 4 entries pass by, which puts F13.FNT at
             // the top left. find() gives an empty optional for a missing name, which equals no
             // pair.
             return s.find("F13.FNT") == std::pair{8, 12};
         }},                                                  // on the mark below
        {5, "a click", kChooser + "click 19 55", menuAlone},  // on Cancel
        {5, "the wheel", kChooser + "wheel down 12 30",
         [](S s) {
             // One turn of the wheel scrolls by one row of four, so F05.FNT takes the place of
             // F01.FNT.
             return s.find("F05.FNT") == std::pair{8, 12};
         }},
        {5, "Tab", kChooser + "Tab", [](S s) { return s.lit(19, 14); }},
        {5, "Shift-Tab", kChooser + "ShiftTab", [](S s) { return s.lit(19, 14); }},
        {5, "F1", kChooser + "F1", helpShown},
        {5, "?", kChooser + "type ?", helpShown},
        {5, "Esc", kChooser + "Esc", menuAlone},

        // The file chooser's buttons: Change Drive (up) highlighted first.
        {6, "Left", kButtons + "Left", [](S s) { return s.lit(19, 52); }},
        {6, "Right", kButtons + "Right", [](S s) { return s.lit(19, 33); }},
        {6, "Enter", kButtons + "Left\nEnter", menuAlone},
        {6, "Space", kButtons + "Left\nSpace", menuAlone},
        {6, "a click", kButtons + "click 19 55", menuAlone},
        {6, "a click", kButtons + "click 9 12", [](S s) { return s.litAt("F05.FNT"); }},
        {6, "a click", kButtons + "click 17 67",
         [](S s) {
             // The same scroll as from the list, but started on the buttons; the lit cell shows
             // that the click also brings the highlight back into the list.
             return s.find("F13.FNT") == std::pair{8, 12} && s.lit(8, 12);
         }},
        {6, "Tab", kButtons + "Tab", [](S s) { return s.litAt("F01.FNT"); }},
        {6, "Shift-Tab", kButtons + "ShiftTab", [](S s) { return s.litAt("F01.FNT"); }},
        {6, "Esc", kButtons + "Esc", menuAlone},

        // Add A Font's question.
        {7, "Left", kQuestion + "Left", [](S s) { return s.litAt("Cancel"); }},
        {7, "Right", kQuestion + "Right", [](S s) { return s.litAt("New Font"); }},
        {7, "Enter", kQuestion + "Right\nEnter", named("F01")},
        {7, "Space", kQuestion + "Right\nSpace", named("F01")},
        {7, "a click", kQuestion + "click 12 30", named("F01")},
        {7, "Esc", kQuestion + "Esc", menuAlone},

        // Select Font Name.
        {8, "Up", kSelectName + "Up", [](S s) { return s.litAt("Swiss"); }},
        {8, "Down", kSelectName + "Down", [](S s) { return s.litAt("Swiss"); }},
        {8, "Left", kSelectName + "Left", [](S s) { return s.litAt("Swiss"); }},
        {8, "Right", kSelectName + "Right", [](S s) { return s.litAt("Swiss"); }},
        {8, "Tab", kSelectName + "Tab", [](S s) { return s.litAt("Cancel"); }},
        {8, "Shift-Tab", kSelectName + "ShiftTab", [](S s) { return s.litAt("Cancel"); }},
        {8, "Enter", kSelectName + "Down\nEnter", named("Swiss")},
        {8, "Space", kSelectName + "Down\nSpace", named("Swiss")},
        {8, "a click", kSelectName + "click 11 30", named("Swiss")},
        {8, "Enter", kSelectName + "Tab\nEnter", menuAlone},
        {8, "Esc", kSelectName + "Esc", menuAlone},

        // Add a Font: it starts in the name, F01, the cursor after it.
        {9, "Up", kForm + "Up", [](S s) { return s.litAt("Continue"); }},
        {9, "Down", kForm + "Down", [](S s) { return s.lit(7, 20); }},
        {9, "Down", kForm + "Down\nDown\nDown", [](S s) { return s.lit(11, 20); }},
        {9, "Left", kForm + "Left\ntype X", named("F0X1")},
        {9, "Right", kForm + "Left\nLeft\nRight\ntype X", named("F0X1")},
        {9, "Left", kForm + "Down\nLeft", [](S s) { return s.lit(9, 62); }},
        {9, "Right", kForm + "Up\nRight", [](S s) { return s.litAt("Cancel"); }},
        {9, "Home", kForm + "Home\ntype X", named("XF01")},
        {9, "End", kForm + "Home\nEnd\ntype X", named("F01X")},
        {9, "Backspace", kForm + "Backspace", named("F0")},
        {9, "Delete", kForm + "Home\nDelete", named("01")},
        {9, "characters", kForm + "type a1-?", named("F01a1-?")},
        {9, "Space", kForm + "Space\ntype X", named("F01 X")},
        {9, "Space", kForm + "Down\nSpace", [](S s) { return s.shows("[√]8 "); }},
        {9, "Enter", kForm + "Down\nEnter", [](S s) { return s.shows("[√]8 "); }},
        {9, "Enter", kForm + "Down\nEnter\nDown\nDown\nEnter\nDown\nEnter\nDown\nDown\nDown\nEnter",
         [](S s) { return menuAlone(s) && s.library.size() > startLibrary().size(); }},  // Continue
        {9, "a click", kForm + "click 7 21", [](S s) { return s.shows("[√]8 "); }},
        {9, "a click", kForm + "Up\nRight\nclick 5 30\ntype X", named("F01X")},
        {9, "a click", kForm + "click 19 44", [](S s) { return menuAlone(s) && s.unchanged(); }},
        {9, "F1", kForm + "F1", helpShown},
        {9, "?", kForm + "Down\ntype ?", helpShown},
        {9, "Esc", kForm + "Esc", [](S s) { return menuAlone(s) && s.unchanged(); }},

        // Options: the standard library marked and highlighted first.
        {10, "Up", kOptions + "Up", [](S s) { return s.litAt("Continue"); }},
        {10, "Down", kOptions + "Down", [](S s) { return s.litAt("Use standard Monospaced"); }},
        {10, "Left", kOptions + "Left", [](S s) { return s.litAt("Use alternate"); }},
        {10, "Left", kOptions + "Up\nLeft", [](S s) { return s.litAt("Cancel"); }},
        {10, "Right", kOptions + "Right", [](S s) { return s.litAt("Use standard Monospaced"); }},
        {10, "Enter", kOptions + "Down\nEnter",
         [](S s) { return s.shows("[√]Use standard Monospaced"); }},
        {10, "Space", kOptions + "Down\nSpace",
         [](S s) { return s.shows("[√]Use standard Monospaced"); }},
        {10, "a click", kOptions + "click 11 30",
         [](S s) { return s.shows("[√]Use standard Monospaced"); }},
        {10, "Esc", kOptions + "Down\nEnter\nEsc", menuAlone},
    };
}

// The keys of a row, as the table gives them.
std::vector<std::string_view> keysOf(const library::KeyUse& use) {
    // Views into the table's own text, not copies, so they are good for as long as that text is.
    std::vector<std::string_view> keys;
    // Has no condition of its own: it ends by the return below, at the first piece with no
    // separator after it. For "Up, Down" the first turn finds the comma at 2, keeps "Up" and drops
    // 4 characters; the second keeps "Down" and returns.
    for (std::string_view rest = use.keys;;) {
        const size_t comma = rest.find(", ");
        // When there is no further separator `comma` is npos, and substr then takes all that is
        // left. The piece is stored before the return is tested, so the last key, or the only one,
        // is not lost.
        keys.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) return keys;
        rest.remove_prefix(comma + 2);
    }
}

// Works in three passes: it plays every case, then demands a case for every key the table names,
// then demands that every key tried is in the table. The table and the cases so cannot drift apart
// unnoticed in either direction.
TEST(KeyTable, EveryKeyItNamesActsAsItSays) {
    // The last window, the notice of a small terminal, is the terminal's: its q and Esc are
    // tried in tmux (MainMenuTest).
    const size_t screenWindows = library::kKeyTable.size() - 1;
    // A set, so repeated cases for one key count once. string_view compares by content, which lets
    // a key written in a case match the piece cut out of the table.
    std::set<std::pair<size_t, std::string_view>> tried;
    for (const Case& c : cases()) {
        SCOPED_TRACE(std::string(library::kKeyTable[c.window].window) + ": " + std::string(c.key) +
                     "\n" + c.script);
        // Noted before the run, so a key whose case fails is reported for that alone and not as
        // untried as well.
        tried.insert({c.window, c.key});
        // The added newline ends the last key of the script.
        const Seen seen = runFromStart(c.script + "\n");
        // An EXPECT and not an ASSERT, so one failing key does not hide the results of the others.
        EXPECT_TRUE(c.holds(seen)) << seen.screen.toText() << litCells(seen.screen);
    }
    // Stops short of the last window, whose keys have no cases here.
    for (size_t w = 0; w < screenWindows; ++w) {
        for (const library::KeyUse& use : library::kKeyTable[w].uses)
            for (std::string_view key : keysOf(use))
                EXPECT_TRUE(tried.contains({w, key}))
                    << library::kKeyTable[w].window << ": " << key << " is not tried";
    }
    // Every key tried is one the table names there.
    for (const auto& [w, key] : tried) {
        // Turns true at the first match and stays so. It hides the function of the same name
        // within this loop.
        bool named = false;
        for (const library::KeyUse& use : library::kKeyTable[w].uses)
            for (std::string_view k : keysOf(use))
                named = named || k == key;
        // Catches a misspelled key or a wrong window number in a case, which would otherwise pass
        // as a key the table lacks.
        EXPECT_TRUE(named) << library::kKeyTable[w].window << ": " << key;
    }
}

}  // namespace
