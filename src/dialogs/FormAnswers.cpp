#include "dialogs/FormAnswers.h"

namespace dialogs {

void clearAnswers(Answers& answers) {
    answers = Answers{};
}

uint8_t checkAnswers(shell::Shell& shell, const Answers& answers,
                     const library::LibraryHeader& header) {
    shell.state.statusCode = library::answerFailure(answers, header);
    if (shell.state.statusCode != 0)
        shell::showMessage(
            shell, library::messageText(static_cast<library::Message>(shell.state.statusCode)));
    return shell.state.statusCode;
}

}  // namespace dialogs
