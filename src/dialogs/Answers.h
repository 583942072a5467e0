// The Add a Font form's answers, the rule that clears them and the test they must pass before a
// font is stored.
#pragma once

#include <array>
#include <cstdint>

#include "library/Format.h"
#include "library/Store.h"
#include "shell/Shell.h"

namespace dialogs {

// Up to 20 characters and a NUL.
using FontName = std::array<uint8_t, library::kNameFieldSize>;

// The Proportional and Print Font? answers are the option grid's item numbers: Proportional
// 1 Yes, 2 No; Print Font? 7 Yes, 8 No, which the block keeps as its printFlag.
enum ProportionalChoice : uint8_t {
    kProportionalUnanswered = 0,
    kProportionalYes = 1,
    kProportionalNo = 2
};
using enum library::PrintFlag;

// All zero, and the name empty, whenever the form is not open; the one exception is the name,
// which the question and the form fill just before the form opens.
struct Answers {
    FontName fontName{};
    uint16_t fontNameLength = 0;  // as the name editor reports it; 0 = no name
    uint8_t sizeChoice = 0;       // 0 none, 1..14: SizeIndex + 1
    uint8_t proportionalChoice = kProportionalUnanswered;
    uint8_t styleNormal = 0;
    uint8_t styleBold = 0;
    uint8_t styleItalic = 0;
    uint8_t styleUnderline = 0;
    uint8_t printChoice = kPrintUnanswered;
};

void clearAnswers(Answers& answers);

// Sets statusCode to the first rule the answers break against the library's header (0 when they
// pass) and shows that row of the message table; the number is also the result.
uint8_t checkAnswers(shell::Shell& shell, const Answers& answers,
                     const library::LibraryHeader& header);

// The answers as the writer stores them. Only meaningful once checkAnswers has passed.
library::NewBlock blockOf(const Answers& answers);

}  // namespace dialogs
