#include "library/AddAnswers.h"

#include <algorithm>

namespace library {

// The first rule that fails decides; the name comes first.
Message answerFailure(const Answers& a, const LibraryHeader& header) {
    if (a.fontNameLength == 0) return kFontNameNotSpecified;
    if (a.sizeChoice == 0) return kPointSizeNotSpecified;
    if (a.proportionalChoice == kProportionalUnanswered) return kProportionalFlagNotSpecified;
    if (a.styleNormal == 0 && a.styleBold == 0 && a.styleItalic == 0 && a.styleUnderline == 0)
        return kStyleNotSpecified;
    // A file too short for a header reads as ten zero bytes and so matches neither signature.
    if (a.proportionalChoice == kProportionalYes && !header.hasSignature(kProportionalSignature))
        return kIncorrectFontFormat;
    if (a.proportionalChoice == kProportionalNo && !header.hasSignature(kMonospacedSignature))
        return kIncorrectFontFormat;
    return kNoMessage;
}

NewBlock blockOf(const Answers& answers) {
    NewBlock block;
    // The stored name always ends in a NUL, whatever the editor left in the last byte.
    std::copy(answers.fontName.begin(), answers.fontName.end(), block.name.begin());
    block.name.back() = 0;
    block.sizeIndex = static_cast<uint8_t>(answers.sizeChoice - 1);
    block.styleIndex = styleIndex(answers.styleNormal != 0, answers.styleBold != 0,
                                  answers.styleItalic != 0, answers.styleUnderline != 0);
    block.printFlag = answers.printChoice;
    return block;
}

}  // namespace library
