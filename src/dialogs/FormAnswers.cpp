/*
 * Resets the answers to their defaults and runs the library's test on them, storing its result as
 * statusCode even on a pass, which overwrites an earlier failure.
 */
#include "dialogs/FormAnswers.h"

namespace dialogs {

void clearAnswers(Answers& answers) {
    answers = Answers{};
}

library::Message checkAnswers(shell::Shell& shell, const Answers& answers,
                              const library::LibraryHeader& header) {
    const library::Message broken = library::answerFailure(answers, header);
    shell.state.statusCode = broken;
    if (broken != library::kNoMessage) shell::showMessage(shell, library::messageText(broken));
    return broken;
}

}  // namespace dialogs
