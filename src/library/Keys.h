// The keys and clicks that act in each window of the interactive program, and what they do
// there: data, which `glyphary help keys` prints and the manual page's KEYS section holds; the
// tests hold the dialogs to every row.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace library {

// One row: keys (", " between them) and what they do.
struct KeyUse {
    // Both members are views and own no text. The rows below point at string literals, which last
    // as long as the program; a row built from a temporary string would dangle.
    std::string_view keys;
    std::string_view does;
};

// Ties a window's title to its rows. The span lets arrays of different lengths, from 1 row to 10,
// share one type, but it owns nothing: the array behind it has to outlive it, as the
// namespace-scope constants below do.
struct WindowKeys {
    std::string_view window;
    std::span<const KeyUse> uses;
};

// What the table's text begins with.
inline constexpr std::string_view kKeysIntroduction =
    "The keys and clicks of each window of Glyphary's screen, and what they do there; a key "
    "that is not named does nothing. A click acts as Enter on the item under it, but the "
    "second click of a double-click is dropped where the first put up a window, or new entries "
    "in the file chooser's list.";

namespace keys {

// The row count is written by hand here and in the arrays that follow. One row more than the count
// does not compile, while a count set too high compiles and leaves a row of empty text at the end.
// Esc ends the program from this window; in the windows opened from it, Esc only closes, cancels
// or answers No.
inline constexpr std::array<KeyUse, 5> kMainMenu = {{
    {"Up, Down, Left, Right", "move between the commands"},
    {"Enter, Space", "run the highlighted command"},
    {"a click", "run the command clicked"},
    {"F1, ?", "show the help box"},
    {"Esc", "quit Glyphary"},
}};

// One table serves every box with a Continue button, so the rows after the first carry their
// condition in their text. Over Add a Font, for example, Down closes the box but Left does not;
// over Choose a Font both do.
inline constexpr std::array<KeyUse, 5> kContinueBox = {{
    {"Enter, Space, Esc", "close it"},
    {"F1, ?",
     "close it where they show help in the window behind it (not in Options and its file "
     "chooser, nor after Remove All Fonts' or Add A Font's question)"},
    {"Up, Down", "close it in Add a Font and in Choose a Font"},
    {"Left, Right", "close it in Choose a Font"},
    {"a click",
     "on Continue: close it; on a field or button of Add a Font, Choose a Font or the file "
     "chooser behind it: close it, the click doing nothing more"},
}};

// The arrows run in a ring: fonts, sizes, styles, buttons, then fonts again. A font or a size is
// marked, but styles are ticked one by one because a block's style can combine several: Bold with
// Italic is index 1 + 2 = 3 by styleIndex in Format.h.
inline constexpr std::array<KeyUse, 5> kChooseFont = {{
    {"Up, Down, Left, Right",
     "move among the fonts, the sizes, the styles or the buttons, and past the end of one "
     "column on to the next (the buttons come after the styles, the fonts after the buttons)"},
    {"Enter, Space",
     "mark the highlighted font or size, tick or clear the highlighted style, or press the "
     "highlighted button: Continue takes the block of the font, size and styles marked"},
    {"a click", "the same on what is clicked"},
    {"F1, ?", "show the help box"},
    {"Esc", "leave the list, taking nothing"},
}};

// The highlight starts on No, so an Enter pressed at once removes nothing.
inline constexpr std::array<KeyUse, 4> kRemoveAFontQuestion = {{
    {"Left, Right", "move between No (where it starts) and Yes"},
    {"Enter, Space, a click", "answer with the button highlighted or clicked"},
    {"F1, ?", "show the help box, then ask again"},
    {"Esc", "answer No"},
}};

// Kept apart from the question above because it has no help row: by the introduction's rule that
// an unnamed key does nothing, F1 is dead here.
inline constexpr std::array<KeyUse, 3> kRemoveAllQuestion = {{
    {"Left, Right", "move between No (where it starts) and Yes"},
    {"Enter, Space, a click", "answer with the button highlighted or clicked"},
    {"Esc", "answer No"},
}};

// The chooser has two tables, one for the list and one for the buttons, since the same key acts
// differently in each; Tab crosses between them. A click on an entry not yet highlighted only
// highlights it, and a second click opens it.
inline constexpr std::array<KeyUse, 10> kChooserList = {{
    {"Up, Down, Left, Right", "move the highlight"},
    {"PageUp, PageDown", "move it a page up or down"},
    {"Home, End", "move it to the first or the last entry"},
    {"letters and digits",
     "move it to the first entry that begins with what was typed (after a pause of a second "
     "the typing starts afresh)"},
    {"Enter, Space", "open the highlighted folder, or take the highlighted file"},
    {"a click",
     "on an entry: highlight it, or open it when it is highlighted already; on a mark of "
     "entries above or below: scroll the list a page that way; on a button: press it"},
    {"the wheel", "over the list: scroll it a row"},
    {"Tab, Shift-Tab", "go to the buttons"},
    {"F1, ?", "show the help box"},
    {"Esc", "cancel"},
}};

// Typed letters, paging keys, the wheel and F1 have no row here and so do nothing until the list
// is entered again. A click on an entry only goes to it; opening it takes one more click, under
// the list's own rule.
inline constexpr std::array<KeyUse, 5> kChooserButtons = {{
    {"Left, Right", "move between Change Drive (up), Change Drive (down) and Cancel"},
    {"Enter, Space", "press the highlighted button"},
    {"a click",
     "on a button: press it; on an entry: go to the list, on that entry; on a mark of entries "
     "above or below: go to the list, a page that way"},
    {"Tab, Shift-Tab", "go to the list"},
    {"Esc", "cancel"},
}};

// The three buttons stand for the three values of AddMode in Library.h, and Esc comes to the same
// as Cancel.
inline constexpr std::array<KeyUse, 3> kAddModeQuestion = {{
    {"Left, Right", "move between New Size/Style, New Font and Cancel"},
    {"Enter, Space, a click", "answer with the button highlighted or clicked"},
    {"Esc", "cancel"},
}};

// The arrows stay among the names, so from the keyboard Cancel is reached with Tab, or bypassed
// with Esc.
inline constexpr std::array<KeyUse, 4> kSelectFontName = {{
    {"Up, Down, Left, Right", "move between the names"},
    {"Tab, Shift-Tab", "move between the names and Cancel"},
    {"Enter, Space, a click", "take the name highlighted or clicked, or cancel on Cancel"},
    {"Esc", "cancel"},
}};

// What a key does depends on whether the name has the cursor: there Space and ? are typed,
// elsewhere Space acts as Enter and ? shows the help. Normal and the other styles exclude each
// other: tick Bold and Italic, then Normal, and Normal alone is left; tick Italic again and Normal
// is cleared.
inline constexpr std::array<KeyUse, 10> kAddAFont = {{
    {"Up, Down",
     "move up or down a row, and past the first or last row of the point sizes, the options or "
     "the buttons on to the field above or below; the name comes after the buttons"},
    {"Left, Right",
     "in the name: move the cursor; elsewhere: move between the boxes or between the buttons"},
    {"Home, End", "in the name: move the cursor to the start or the end"},
    {"Backspace, Delete", "in the name: delete the character before the cursor, or under it"},
    {"characters", "in the name: typed (letters, digits and signs)"},
    {"Space", "in the name: typed; elsewhere as Enter"},
    {"Enter",
     "tick the highlighted box (one point size, one answer to Proportional and to Print Font?; "
     "Normal clears the other styles, and they clear Normal), or press the highlighted button: "
     "Continue stores the font, Cancel closes the form"},
    {"a click", "go into the name, tick the box or press the button clicked"},
    {"F1, ?", "show the help box (? only outside the name, where it is typed)"},
    {"Esc", "close the form, storing nothing"},
}};

// Marking a choice does not yet take it: Esc after a mark still leaves the library as it was.
inline constexpr std::array<KeyUse, 5> kOptions = {{
    {"Up, Down", "move between the three choices and the buttons"},
    {"Left, Right", "move between the choices, or between Continue and Cancel"},
    {"Enter, Space", "mark the highlighted choice, or press the highlighted button"},
    {"a click", "mark the choice or press the button clicked"},
    {"Esc", "leave, the library as it was"},
}};

// The letter q quits only from this notice; in the windows that take typing it is an ordinary
// character. Even a single row is kept as an array, so that it converts to the span the table
// below holds.
inline constexpr std::array<KeyUse, 1> kSmallTerminal = {{
    {"q, Esc", "quit Glyphary"},
}};

}  // namespace keys

// An array above gets its window's title only through its row here, so a new window needs both an
// array and a row, with the count raised from 12. The file chooser takes two rows, one for each of
// its tables.
inline constexpr std::array<WindowKeys, 12> kKeyTable = {{
    {"The main menu", keys::kMainMenu},
    {"A box with a Continue button: the help, an error, a library with no fonts",
     keys::kContinueBox},
    {"Choose a Font (View File, Remove A Font)", keys::kChooseFont},
    {"Remove A Font's question", keys::kRemoveAFontQuestion},
    {"Remove All Fonts' question", keys::kRemoveAllQuestion},
    {"The file chooser's list (Add A Font, Options' alternate file)", keys::kChooserList},
    {"The file chooser's buttons", keys::kChooserButtons},
    {"Add A Font's question: new size or style, or new font", keys::kAddModeQuestion},
    {"Select Font Name", keys::kSelectFontName},
    {"Add a Font", keys::kAddAFont},
    {"Options", keys::kOptions},
    {"The notice of a terminal smaller than 80 x 25", keys::kSmallTerminal},
}};

}  // namespace library
