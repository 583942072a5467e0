// Add A Font, menu item 2: the source file, the question, the Add a Font form and its input loop,
// and the store.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "chooser/Chooser.h"
#include "dialogs/AddMode.h"
#include "dialogs/FormAnswers.h"
#include "dos/Dos.h"
#include "dos/OpenFile.h"
#include "host/ZoneTable.h"

namespace dialogs {

// A screen cell; row 0 and column 0 = none.
struct CellPosition {
    uint8_t row = 0;
    uint8_t column = 0;
    bool operator==(const CellPosition&) const = default;
};

// The form's fields, which are also its zone numbers.
enum FormField : uint8_t { kNameField = 0, kSizeField = 1, kOptionField = 2, kButtonField = 3 };

// The head, the name rectangle, three grids and the end word.
using FormZones = host::ZoneTableBytes<3, 1>;

// Everything Add A Font keeps between its steps. Outside the command the answers and the tick
// positions are clear and no source file is open.
struct AddFontState {
    Answers answers;
    // The ticked box of each single-choice row: point size, Proportional, Print Font?.
    CellPosition tickedSize, tickedProportional, tickedPrint;
    // The Normal, Bold, Italic and Underline boxes, as last drawn.
    std::array<CellPosition, 4> styleBoxes{};
    // The item the last run highlighted or the pointer hit; its box is one column to the right.
    CellPosition currentItem;
    uint8_t focus = kNameField;  // the field whose run comes next; moveFocus moves it
    uint8_t fieldRunLast = kNameField;
    dos::OpenFile source{};  // the source font file; empty when closed
    FormZones zones{};
    FontNameZones listZones{};
};

// The command. The lifetime of `chooser` (and of the library and shell it leads to) exceeds it.
void addFont(chooser::Chooser& chooser, AddFontState& state);

// The base name of `path` (after its last "\", before its first "."), at most 20 characters.
void defaultFontName(std::string_view path, FontName& fontName);

// Marks the item in lastItem as chosen in the point-size grid (field 1) or the option grid
// (field 2), with the tick rules of each row.
void applyChoice(shell::Shell& shell, AddFontState& state, uint8_t field);

}  // namespace dialogs
