// The Add a Font form's answers, the rule that clears them and the test they must pass before a
// font is stored. The answers and the test's rules are the library's, shared with the command
// line; the form clears them and shows the test's message.
#pragma once

#include <cstdint>

#include "library/AddAnswers.h"
#include "shell/Shell.h"

namespace dialogs {

using library::Answers;
using library::blockOf;
using library::FontName;
using enum library::ProportionalChoice;
using enum library::PrintFlag;

void clearAnswers(Answers& answers);

// The first rule the answers break against the library's header (kNoMessage when they pass),
// shown as its row of the message table and kept as statusCode.
library::Message checkAnswers(shell::Shell& shell, const Answers& answers,
                              const library::LibraryHeader& header);

}  // namespace dialogs
