// The command words: their options, their usage and help, and the run of one.
#include "cli/Cli.h"

#include <array>

#include "cli/Commands.h"

namespace cli {

namespace {

struct Command {
    std::string_view word;
    std::string_view usage;
    std::string_view help;  // what it does, and its options
    std::span<const OptionSpec> options;
    int (*run)(Run&, const Arguments&);
};

constexpr std::array<OptionSpec, 1> kListOptions = {{{"--json"}}};
constexpr std::array<OptionSpec, 4> kExtractOptions = {
    {{"--font", true}, {"--size", true}, {"--style", true}, {"--into", true}}};
constexpr std::array<OptionSpec, 5> kAddOptions = {{{"--name", true},
                                                    {"--size", true},
                                                    {"--style", true},
                                                    {"--proportional", true},
                                                    {"--print", true}}};
constexpr std::array<OptionSpec, 3> kRemoveOptions = {
    {{"--font", true}, {"--size", true}, {"--style", true}}};
constexpr std::array<OptionSpec, 2> kCreateOptions = {{{"--proportional"}, {"--monospaced"}}};

int helpCommand(Run& run, const Arguments& arguments);

constexpr std::array<Command, 9> kCommands = {{
    {"list", "glyphary list [--json] LIBRARY...",
     "Lists each library's signature and kind, its fonts, their sizes, and for each size its\n"
     "styles with the block's length and print flag. A damaged library is listed as damaged\n"
     "with the reason, and the list goes on.\n"
     "  --json   one JSON document, an array of libraries (its schema: glyphary(1))\n",
     kListOptions, listCommand},
    {"check",
     "glyphary check LIBRARY...",
     "Prints \"LIBRARY: sound\" or \"LIBRARY: damaged: REASON at byte OFFSET\" for each; reads\n"
     "only the headers. Exit status 0 when all are sound, 1 otherwise.\n",
     {},
     checkCommand},
    {"extract", "glyphary extract LIBRARY [--font NAME] [--size N] [--style STYLE] [--into DIR]",
     "Writes each chosen block's bytes, as they were added, into a new file in DIR (the\n"
     "current folder by default) named FONT-SIZE-STYLE.fnt: the font's name with every\n"
     "character but letters, digits and _ made _, and the style's + made -. An existing file\n"
     "is never replaced: it is reported and the rest go on. With no filter, every block.\n"
     "  --font NAME    only the font of that name, exactly as stored\n"
     "  --size N       only that point size (8, 9, 10, 12, 14, 16, 18, 24, 30, 36, 48, 60, 72, "
     "96)\n"
     "  --style STYLE  only that style: normal, or bold, italic, underline joined by +\n"
     "  --into DIR     the folder to write into\n",
     kExtractOptions, extractCommand},
    {"add",
     "glyphary add LIBRARY SOURCE --name NAME --size N [--style STYLE] --proportional yes|no "
     "[--print yes|no]",
     "Adds the font file SOURCE to LIBRARY as Add A Font does: as a further size or style of\n"
     "the font NAME when the library holds it (one it holds in that size and style is\n"
     "replaced), else as a new font. The same answers are refused with the same message.\n"
     "  --name NAME           the font's name, at most 20 characters\n"
     "  --size N              the point size\n"
     "  --style STYLE         normal (the default), or bold, italic, underline joined by +\n"
     "  --proportional yes|no yes for a proportional library (\"MLC\"), no for a monospaced\n"
     "                        one (\"A&C\")\n"
     "  --print yes|no        the answer to Print Font? (none by default)\n",
     kAddOptions, addCommand},
    {"remove", "glyphary remove LIBRARY --font NAME --size N [--style STYLE]",
     "Removes one block as Remove A Font does; a font goes with its last block.\n"
     "  --font NAME    the font, by its name exactly as stored\n"
     "  --size N       the point size\n"
     "  --style STYLE  normal (the default), or bold, italic, underline joined by +\n",
     kRemoveOptions, removeCommand},
    {"remove-all",
     "glyphary remove-all LIBRARY",
     "Cuts the library back to its header, as Remove All Fonts does.\n",
     {},
     removeAllCommand},
    {"create", "glyphary create LIBRARY --proportional|--monospaced",
     "Makes a new, empty library of 10 bytes, signature \"MLC\" (--proportional) or \"A&C\"\n"
     "(--monospaced). An existing file is never replaced.\n",
     kCreateOptions, createCommand},
    {"salvage",
     "glyphary salvage DAMAGED NEW",
     "Writes NEW, a new sound library holding every block of DAMAGED that can be trusted,\n"
     "under the font, size and style a sound directory entry gives it. Intact blocks that no\n"
     "entry names are written beside NEW as NEW.lost-1, NEW.lost-2, ... DAMAGED is never\n"
     "changed, no file is replaced. Exit status 0 when NEW holds every block DAMAGED's\n"
     "directory named, 1 when some went aside or were lost, 2 when nothing could be saved.\n",
     {},
     salvageCommand},
    {"help",
     "glyphary help [COMMAND]",
     "Shows the help of COMMAND, or lists the commands.\n",
     {},
     helpCommand},
}};

const Command* find(std::string_view word) {
    for (const Command& command : kCommands)
        if (command.word == word) return &command;
    return nullptr;
}

void showHelp(std::ostream& out, const Command& command) {
    out << "usage: " << command.usage << "\n\n" << command.help;
}

void showOverview(std::ostream& out) {
    out << "usage: glyphary [--drive X=DIR]... [--host-drive X] [--keys FILE [--screen FILE]]\n"
           "       glyphary COMMAND [ARGUMENTS]\n\n"
           "Without a command Glyphary starts on its screen (glyphary --help). The commands work\n"
           "on libraries named by their paths, with no screen:\n\n";
    for (const Command& command : kCommands)
        out << "  " << command.usage << "\n";
    out << "\n\"glyphary help COMMAND\" or \"glyphary COMMAND --help\" tells more; glyphary(1) "
           "tells all.\n";
}

int helpCommand(Run& run, const Arguments& arguments) {
    if (arguments.operands.size() > 1) return run.usageError("help takes one COMMAND at most");
    if (arguments.operands.empty()) {
        showOverview(run.out);
        return kSuccess;
    }
    const Command* command = find(arguments.operands[0]);
    if (command == nullptr)
        return run.usageError("no command " + std::string(arguments.operands[0]));
    showHelp(run.out, *command);
    return kSuccess;
}

}  // namespace

bool isCommand(std::string_view word) {
    return find(word) != nullptr;
}

int runCommand(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err,
               dos::Hook* hook) {
    const Command* command = arguments.empty() ? nullptr : find(arguments[0]);
    if (command == nullptr) return kUsage;
    int status = kSuccess;
    {
        const HeldSignals signals;
        Run run{out, err, signals, command->usage, hook};
        Arguments read;
        if (std::optional<std::string> fault =
                readArguments(arguments.subspan(1), command->options, read)) {
            status = run.usageError(*fault);
        } else if (read.help) {
            showHelp(out, *command);
        } else {
            status = command->run(run, read);
        }
        // All is said before a signal that came may end the program.
        out.flush();
        err.flush();
    }
    return status;
}

}  // namespace cli
