// The run of one command word, and the help command.
#include "cli/Cli.h"

#include "cli/Commands.h"
#include "cli/Help.h"

namespace cli {

int helpCommand(Run& run, const Arguments& arguments) {
    if (arguments.operands.empty()) {
        run.out << overviewText();
        return kSuccess;
    }
    // Topics are searched before commands, so a word that names both gets the topic's text.
    for (const HelpTopic& topic : helpTopics())
        if (topic.word == arguments.operands[0]) {
            run.out << topic.text();
            return kSuccess;
        }
    const CommandSpec* command = findCommand(arguments.operands[0]);
    if (command == nullptr) return run.usageError(notACommand(arguments.operands[0]));
    run.out << helpText(*command);
    return kSuccess;
}

bool isCommand(std::string_view word) {
    return findCommand(word) != nullptr;
}

int runCommand(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err,
               dos::Hook* hook) {
    const CommandSpec* command = arguments.empty() ? nullptr : findCommand(arguments[0]);
    // With no words or an unknown one nothing is written; the status alone tells the caller.
    if (command == nullptr) return kUsage;
    // The status is kept outside the block so that it outlives the held signals, which are let go
    // at the block's end.
    int status = kSuccess;
    {
        const HeldSignals signals;
        const Result<Arguments> given = readArguments(arguments.subspan(1), command->syntax);
        const Arguments& read = given.value;
        // The run is made before the fault is looked at, since usageError needs it. After a fault
        // the arguments are partial, so --quiet counts only if it was read before it.
        Run run{out, err, signals, *command, read.has("--quiet"), hook};
        if (!given.ok()) {
            status = run.usageError(*given.why);
        } else if (read.help) {
            out << helpText(*command);
        } else {
            // Reached only when the command will run, not for --help or a usage fault.
            removeDeadRuns();
            status = command->run(run, read);
        }
        // All is said before a signal that came may end the program.
        out.flush();
        err.flush();
    }
    return status;
}

}  // namespace cli
