#include "dialogs/Answers.h"

#include <algorithm>

namespace dialogs {

void clearAnswers(Answers& answers) {
    answers = Answers{};
}

namespace {

// The first rule that fails decides; the name comes first.
shell::Message firstFailure(const Answers& a, const library::LibraryHeader& header) {
    if (a.fontNameLength == 0) return shell::kFontNameNotSpecified;
    if (a.sizeChoice == 0) return shell::kPointSizeNotSpecified;
    if (a.proportionalChoice == kProportionalUnanswered)
        return shell::kProportionalFlagNotSpecified;
    if (a.styleNormal == 0 && a.styleBold == 0 && a.styleItalic == 0 && a.styleUnderline == 0)
        return shell::kStyleNotSpecified;
    // A file too short for a header reads as ten zero bytes and so matches neither signature.
    if (a.proportionalChoice == kProportionalYes &&
        !header.hasSignature(library::kProportionalSignature))
        return shell::kIncorrectFontFormat;
    if (a.proportionalChoice == kProportionalNo &&
        !header.hasSignature(library::kMonospacedSignature))
        return shell::kIncorrectFontFormat;
    return shell::kNoMessage;
}

}  // namespace

uint8_t checkAnswers(shell::Shell& shell, const Answers& answers,
                     const library::LibraryHeader& header) {
    shell.state.statusCode = firstFailure(answers, header);
    if (shell.state.statusCode != 0)
        shell::showMessage(shell, static_cast<shell::Message>(shell.state.statusCode));
    return shell.state.statusCode;
}

library::NewBlock blockOf(const Answers& answers) {
    library::NewBlock block;
    // The stored name always ends in a NUL, whatever the editor left in the last byte.
    std::copy(answers.fontName.begin(), answers.fontName.end(), block.name.begin());
    block.name.back() = 0;
    block.sizeIndex = static_cast<uint8_t>(answers.sizeChoice - 1);
    block.styleIndex = library::styleIndex(answers.styleNormal != 0, answers.styleBold != 0,
                                           answers.styleItalic != 0, answers.styleUnderline != 0);
    block.printFlag = answers.printChoice;
    return block;
}

}  // namespace dialogs
