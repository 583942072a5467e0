// The answers of an add, as the Add a Font form asks them and the command line's add takes them,
// and the test they must pass before a font is stored: plain data, so that both give the same
// answers the same test.
#pragma once

#include <array>
#include <cstdint>

#include "library/Format.h"
#include "library/Messages.h"
#include "library/Store.h"

namespace library {

// Up to 20 characters and a NUL.
using FontName = std::array<uint8_t, kNameFieldSize>;

// The Proportional and Print Font? answers are the option grid's item numbers: Proportional
// 1 Yes, 2 No; Print Font? 7 Yes, 8 No, which the block keeps as its printFlag.
enum ProportionalChoice : uint8_t {
    kProportionalUnanswered = 0,
    kProportionalYes = 1,
    kProportionalNo = 2
};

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

// The first rule of the answer test that the answers break against the library's header, in
// the test's order (name, size, proportional, style, then the signature); kNoMessage when they
// pass.
Message answerFailure(const Answers& answers, const LibraryHeader& header);

// The answers as the writer stores them. Only meaningful once they have passed the test.
NewBlock blockOf(const Answers& answers);

}  // namespace library
