// The command table: each command word with its operands, options, help and exit statuses, and
// the launcher's options beside them. The usage lines, the help, the overview and the shell
// completions are made from it, and the manual page is tested against it, so a command or an
// option is added here and nowhere else (and in the manual page, which a test holds to it).
//
// To add an option to a command, add a row to its options array in Table.cpp:
//     {"--force", nullptr, "replace existing files"},                  // a flag
//     {"--into", &kFolder, "the folder to write into"},                 // with a value
//     {"--name", &kName, "...", Need::Required},                        // refused when missing
// and read it in the command with arguments.has("--force") or arguments.value("--into"). A new
// kind of value is one more ValueSpec. A new command is a row of kCommands with its run
// function (declared in Commands.h). A command of two forms marks its operands and options
// with the forms' bits and sets `forms` in its Syntax.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/Arguments.h"

namespace cli {

struct Run;

struct ExitRow {
    int status;  // kSignalled for 128 + the signal's number
    std::string_view meaning;
};

struct CommandSpec {
    std::string_view word;         // "" for the launcher
    std::string_view summary;      // its line in the overview
    std::string_view description;  // the help's text, wrapped when shown
    Syntax syntax;
    // Its own; a usage error's and a signal's are every command's, told after these.
    std::span<const ExitRow> exits;
    int (*run)(Run&, const Arguments&) = nullptr;
};

// A subject of "glyphary help WORD" that is no command: its word, its line in the overview and
// its text. A topic is a row of kTopics in Table.cpp; the completions offer it after help.
struct HelpTopic {
    std::string_view word;
    std::string_view summary;
    std::string (*text)();  // made when it is asked for
};

// The commands, in the order the overview lists them.
std::span<const CommandSpec> commands();
// The command of that word; nothing for none.
const CommandSpec* findCommand(std::string_view word);
// The help topics, in the order the overview lists them.
std::span<const HelpTopic> helpTopics();
// The launcher: its options and exit statuses (no word, no operands, no run).
const CommandSpec& launcher();

// The values the options take, for the shell completions and the tests.
extern const ValueSpec kSizeValue;
extern const ValueSpec kStyleValue;

}  // namespace cli
