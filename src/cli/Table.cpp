// The command table's rows. See Table.h for how to add an option or a command.
#include "cli/Table.h"

#include <algorithm>
#include <array>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/Help.h"
#include "library/Format.h"

namespace cli {

namespace {

// Holds, as compile-time tables, what the command line accepts: the operands, options, exit
// statuses and help text of each command with the function that runs it, and a separate row for
// the launcher. The small arrays come first because the rows refer to them: a row keeps views of
// those arrays, so they have to last as long as the program. Rows are filled by position, so a
// value's place decides which field it sets. The functions at the end hand out the tables without
// copying them.
constexpr std::array<std::string_view, 8> kStyleWords = {
    "normal",    "bold",           "italic",           "bold+italic",
    "underline", "bold+underline", "italic+underline", "bold+italic+underline"};
constexpr std::array<std::string_view, 2> kYesNoWords = {"yes", "no"};

}  // namespace

// constinit makes the compiler refuse a value that is not constant, so the row is ready before any
// start-up code runs. The words come from library::kSizeLabels, but the note spells the sizes out
// by hand: a change to the labels needs one here too.
constinit const ValueSpec kSizeValue = {
    "N", "N is a point size: 8, 9, 10, 12, 14, 16, 18, 24, 30, 36, 48, 60, 72 or 96.",
    Complete::Words, library::kSizeLabels};
// The words of kStyleWords stand in the order of a three-bit number, with bold 1, italic 2 and
// underline 4: index 3 is bold+italic, index 5 bold+underline. The list has each combination in
// one order only, while the note admits any.
constinit const ValueSpec kStyleValue = {
    "STYLE",
    "STYLE is normal, or bold, italic and underline joined by + in any order (bold+italic).",
    Complete::Words, kStyleWords};

namespace {

// The empty braces hold the place of the note, so that the kind of completion lands in its own
// field.
constexpr ValueSpec kYesNo = {"yes|no", {}, Complete::Words, kYesNoWords};
constexpr ValueSpec kName = {"NAME"};
constexpr ValueSpec kFolder = {"DIR", {}, Complete::Folders};
constexpr ValueSpec kFile = {"FILE", {}, Complete::Files};
constexpr ValueSpec kDriveMap = {"X=DIR"};
constexpr ValueSpec kDriveLetter = {"X"};

// The nullptr says that the option takes no value. Commands and launcher share this row, so both
// describe it in the same words.
constexpr OptionSpec kHelpOption = {"--help", nullptr, "show this help and end (also -h)"};
// What add, remove and remove-all exit with when they leave the library to another program.
constexpr ExitRow kChangedOrLocked = {
    kTryAgain, "another program changed or locked the library; nothing was written"};

// Every command's, besides its own.
constexpr std::array<OptionSpec, 2> kCommonOptions = {{
    kHelpOption,
    {"--quiet", nullptr, "no progress shown, and no message that is not an error"},
}};

// The closing true goes with the operands for which a command's text admits - as standard input,
// here and at SOURCE of add; kLibrary goes without it.
constexpr std::array<OperandSpec, 1> kLibraries = {
    {{"LIBRARY", Count::Many, Complete::Files, true}}};
// Extract, remove, remove-all and create share this row; for create it names a file that must not
// exist yet.
constexpr std::array<OperandSpec, 1> kLibrary = {{{"LIBRARY", Count::One}}};

constexpr std::array<OptionSpec, 1> kListOptions = {
    {{"--json", nullptr, "one JSON document, an array of libraries (its schema: glyphary(1))"}}};
constexpr std::array<ExitRow, 2> kListExits = {{
    {kSuccess, "every library was read and none is damaged"},
    {kFailure, "a library could not be read or is damaged"},
}};

constexpr std::array<OptionSpec, 1> kCheckOptions = {
    {{"--json", nullptr,
      "one JSON document, an array of {path, sound, reason, offset} (its schema: glyphary(1))"}}};
// A file that is no library counts as a failure just as a damaged one does, so kSuccess speaks for
// every file named.
constexpr std::array<ExitRow, 2> kCheckExits = {{
    {kSuccess, "every library is sound"},
    {kFailure, "a file is damaged, is not a library or could not be read"},
}};

constexpr std::array<OptionSpec, 6> kExtractOptions = {{
    {"--font", &kName, "only the font of that name, exactly as stored"},
    {"--size", &kSizeValue, "only that point size"},
    {"--style", &kStyleValue, "only that style"},
    {"--into", &kFolder, "the folder to write into"},
    {"--force", nullptr, "replace a file of a name written (by a rename, never through a link)"},
    {"--manifest", &kFile,
     "also write FILE, the manifest of the files written (each with its font's exact name, "
     "size, style and print flag), as add --batch reads it"},
}};
// A choice that matches no block is a failure, so a mistyped font name does not pass for success.
constexpr std::array<ExitRow, 2> kExtractExits = {{
    {kSuccess, "every chosen block was written"},
    {kFailure,
     "the library could not be read or is damaged, no block was chosen, or a file was "
     "not written"},
}};

constexpr ValueSpec kManifest = {
    "MANIFEST",
    "MANIFEST holds a source and its answers a line, FILE, NAME, SIZE, STYLE, PRINT and "
    "PROPORTIONAL separated by tabs (its form: glyphary(1)); - reads it from standard input.",
    Complete::Files};

// LIBRARY belongs to both forms of add, SOURCE only to the first: its closing 1 is the number that
// --name to --print carry below. --batch carries 2, since a manifest brings its own sources and
// answers.
constexpr std::array<OperandSpec, 2> kAddOperands = {
    {{"LIBRARY"}, {"SOURCE", Count::One, Complete::Files, true, 1}}};
// The 0, the empty braces and the false are written out only to reach the last field, the form an
// option belongs to. A new option for adding a single source needs 1 there, one that goes with
// --batch needs 2.
constexpr std::array<OptionSpec, 6> kAddOptions = {{
    {"--name", &kName, "the font's name, at most 20 characters", Need::Expected, 0, {}, false, 1},
    {"--size", &kSizeValue, "the point size", Need::Expected, 0, {}, false, 1},
    {"--style", &kStyleValue, "the style (normal by default)", Need::Optional, 0, {}, false, 1},
    {"--proportional",
     &kYesNo,
     "yes for a proportional library (\"MLC\"), no for a monospaced one (\"A&C\"); the "
     "library's own kind by default",
     Need::Optional,
     0,
     {},
     false,
     1},
    {"--print",
     &kYesNo,
     "the answer to Print Font? (none by default)",
     Need::Optional,
     0,
     {},
     false,
     1},
    {"--batch",
     &kManifest,
     "add every source the manifest names, in one rewrite",
     Need::Required,
     0,
     {},
     false,
     2},
}};
// kFailure covers two states of the library: untouched after a refusal or a failed add, and
// already replaced when only the flush of its folder failed.
constexpr std::array<ExitRow, 3> kAddExits = {{
    {kSuccess, "the font was added, or with --batch every line's (none for an empty manifest)"},
    {kFailure,
     "the add, or a line of the manifest, was refused or failed (nothing was written), or the "
     "library was replaced but its folder could not be flushed"},
    kChangedOrLocked,
}};

// The style words and "all".
constexpr std::array<std::string_view, kStyleWords.size() + 1> kStyleOrAllWords = [] {
    // The size follows kStyleWords, so a style added there finds room here without a change.
    std::array<std::string_view, kStyleWords.size() + 1> words{};
    std::copy(kStyleWords.begin(), kStyleWords.end(), words.begin());
    // The eight style words fill indexes 0 to 7, which leaves index 8 for the one word that is no
    // style.
    words.back() = "all";
    return words;
}();
// Kept apart from kStyleValue because extract and add take a single style, so all must not be
// offered there.
constexpr ValueSpec kStyleOrAll = {
    "STYLE|all",
    "STYLE is normal, or bold, italic and underline joined by + in any order (bold+italic); "
    "all is every style.",
    Complete::Words, kStyleOrAllWords};

// --style names --size as the option it depends on, since a style is picked within a size. With
// --size alone only the normal style goes; removing a whole size takes --style all as well.
constexpr std::array<OptionSpec, 3> kRemoveOptions = {{
    {"--font", &kName, "the font, by its name exactly as stored", Need::Required},
    {"--size", &kSizeValue, "the point size (every size of the font by default)"},
    {"--style", &kStyleOrAll, "the style of that size (normal by default), or all of them",
     Need::Optional, 0, "--size"},
}};
constexpr std::array<ExitRow, 3> kRemoveExits = {{
    {kSuccess, "the blocks were removed"},
    {kFailure,
     "the removal was refused or failed (nothing was written), or the library was "
     "replaced but its folder could not be flushed"},
    kChangedOrLocked,
}};

constexpr std::array<ExitRow, 3> kRemoveAllExits = {{
    {kSuccess, "the library was cut back to its header"},
    {kFailure,
     "it was refused (not a library) or failed (nothing was written), or the library was "
     "replaced but its folder could not be flushed"},
    kChangedOrLocked,
}};

// Both options are required but share the letter k, which ties them together as alternatives: the
// new library gets one signature or the other. Here --proportional is a plain switch, whereas for
// add it takes yes or no.
constexpr std::array<OptionSpec, 2> kCreateOptions = {{
    {"--proportional", nullptr, "signature \"MLC\"", Need::Required, 'k'},
    {"--monospaced", nullptr, "signature \"A&C\"", Need::Required, 'k'},
}};
constexpr std::array<ExitRow, 2> kCreateExits = {{
    {kSuccess, "the library was made"},
    {kFailure, "it was not made (a file of that name is there, or it could not be written)"},
}};

// The order matters: the first file is only read, the second is the one made.
constexpr std::array<OperandSpec, 2> kSalvageOperands = {{{"DAMAGED"}, {"NEW"}}};
// After kFailure there can still be a NEW that lacks some blocks; kNothingSaved tells a script
// that there is none to look for.
constexpr std::array<ExitRow, 3> kSalvageExits = {{
    {kSuccess, "NEW holds every block DAMAGED's directory named"},
    {kFailure, "some blocks went aside or were lost"},
    {kNothingSaved, "nothing could be saved (nothing is written)"},
}};

constexpr std::array<OperandSpec, 1> kHelpOperands = {
    {{"COMMAND", Count::Optional, Complete::Commands}}};
constexpr std::array<ExitRow, 1> kHelpExits = {{{kSuccess, "the help was shown"}}};

// Each row gives the word, a short line, the full text, the usage, the exits and the function to
// run. The usage ends in the number of forms where there is more than one, as the 2 of add. The
// array's count must follow the rows: one too small does not compile, and one too large leaves a
// blank row at the end, whose empty word commands() would hand out as a command.
constexpr std::array<CommandSpec, 9> kCommands = {{
    {"list",
     "the fonts, sizes and styles of each library",
     "Lists each library's signature and kind, its fonts, their sizes, and for each size its "
     "styles with the block's length and print flag. A damaged library is listed as damaged with "
     "the reason, and the list goes on. A LIBRARY of - is read from standard input.",
     {kLibraries, kListOptions, kCommonOptions},
     kListExits,
     listCommand},
    {"check",
     "whether each library is sound",
     "Prints \"LIBRARY: sound\", \"LIBRARY: damaged: REASON at byte OFFSET\" or \"LIBRARY: not a "
     "library\" (a file under 10 bytes, or whose first three bytes are neither \"MLC\" nor "
     "\"A&C\") for each; reads only the headers. A LIBRARY of - is read from standard input.",
     {kLibraries, kCheckOptions, kCommonOptions},
     kCheckExits,
     checkCommand},
    {"extract",
     "the blocks of a library as font files",
     "Writes each chosen block's bytes, as they were added, into a new file in DIR (the current "
     "folder by default) named FONT-SIZE-STYLE.fnt: the font's name with every character but "
     "letters, digits and _ made _, and the style's + made -; a name that another block of the "
     "run has too takes -2, -3, ... before .fnt. Each path is printed once its file is on the "
     "disk under its name. A file of that name is left alone, reported, and the rest go on, "
     "unless --force is given. With no filter, every block.",
     {kLibrary, kExtractOptions, kCommonOptions},
     kExtractExits,
     extractCommand},
    {"add",
     "a font file into a library",
     "Adds the font file SOURCE to LIBRARY as Add A Font does: as a further size or style of the "
     "font NAME when the library holds it (one it holds in that size and style is replaced), "
     "else as a new font. The same answers are refused with the same message, before any block "
     "is copied. A SOURCE of - is read from standard input. With --batch, each source that "
     "MANIFEST names is added with the answers of its line, and the library is written once, "
     "just as the same adds one after another would leave it; every line is tested first, and "
     "a line that is refused is named and nothing is written.",
     {kAddOperands, kAddOptions, kCommonOptions, 2},
     kAddExits,
     addCommand},
    {"remove",
     "a block, a size or a font from a library",
     "Removes the block of that font, size and style as Remove A Font does; a font goes with "
     "its last block. Without --size every block of the font goes, and with --style all every "
     "style of that size, in one rewrite.",
     {kLibrary, kRemoveOptions, kCommonOptions},
     kRemoveExits,
     removeCommand},
    {"remove-all",
     "every font of a library",
     "Cuts the library back to its header, as Remove All Fonts does. A file that is not a "
     "library (under 10 bytes, or whose first three bytes are neither \"MLC\" nor \"A&C\") is "
     "refused and left whole.",
     {kLibrary, {}, kCommonOptions},
     kRemoveAllExits,
     removeAllCommand},
    {"create",
     "a new, empty library",
     "Makes a new, empty library of 10 bytes, signature \"MLC\" (--proportional) or \"A&C\" "
     "(--monospaced). An existing file is never replaced.",
     {kLibrary, kCreateOptions, kCommonOptions},
     kCreateExits,
     createCommand},
    {"salvage",
     "what can be trusted of a damaged library, in a new one",
     "Writes NEW, a new sound library holding every block of DAMAGED that can be trusted, under "
     "the font, size and style a sound directory entry gives it. Intact blocks that hold data "
     "and that no entry names are written beside NEW as NEW.lost-1, NEW.lost-2, ..., at most "
     "784. Of each kind of loss the first three are told, the rest summed up. DAMAGED is never "
     "changed, no file is replaced.",
     {kSalvageOperands, {}, kCommonOptions},
     kSalvageExits,
     salvageCommand},
    {"help",
     "the help of a command, or this list",
     "Shows the help of COMMAND, or lists the commands and the launcher's options. \"glyphary "
     "help keys\" tells, window by window, the keys and clicks of the screen and what they "
     "do.",
     {kHelpOperands, {}, kCommonOptions},
     kHelpExits,
     helpCommand},
}};

// --drive alone sets the field after the empty braces, which lets it be given more than once, one
// time for each drive. --screen depends on --keys in the way that remove's --style depends on
// --size.
constexpr std::array<OptionSpec, 6> kLauncherOptions = {{
    {"--drive",
     &kDriveMap,
     "map drive X: to the folder DIR (once for each drive); without any, C: is the current "
     "folder",
     Need::Optional,
     0,
     {},
     true},
    {"--host-drive", &kDriveLetter,
     "the host's drive, which holds \\QUENDAL\\ and the scratch file (default: C: if mapped, "
     "else the first mapped letter from A to Z)"},
    {"--keys", &kFile, "play the key script FILE instead of reading the terminal"},
    {"--screen", &kFile, "with --keys: write the screen at exit to FILE, 25 lines of text",
     Need::Optional, 0, "--keys"},
    kHelpOption,
    {"--version", nullptr, "show the version and end"},
}};
// A script that runs out has a status of its own, so a caller can tell it from a program that came
// to its normal end.
constexpr std::array<ExitRow, 5> kLauncherExits = {{
    {kSuccess, "a normal end"},
    {kFailure,
     "Glyphary already runs on the host drive's folder, the terminal cannot be used or "
     "the screen could not be written at the end"},
    {kUsage,
     "bad options, a host drive whose folder does not exist, a bad key script or a "
     "screen file that cannot be opened"},
    {kScriptEnded, "the key script ran out before the program ended"},
    {kSignalled, "signal n (SIGHUP, SIGINT, SIGTERM) ended it"},
}};

// The word is empty and the row stands outside kCommands, so findCommand does not come upon it. It
// names no function to run, and it leaves out kCommonOptions: --help is listed among its own
// options, and --quiet is not offered.
constexpr CommandSpec kLauncher = {
    "",
    "",
    "Without a command Glyphary starts its interactive program on its screen. The launcher's "
    "options belong to the environment that hosts it.",
    {{}, kLauncherOptions},
    kLauncherExits};

// A topic is a word that help explains though it is no command, so it has to be looked up here and
// not with findCommand.
constexpr std::array<HelpTopic, 1> kTopics = {{
    {"keys", "the keys and clicks of each window of the screen, and what they do", keysText},
}};

}  // namespace

std::span<const HelpTopic> helpTopics() {
    return kTopics;
}

// The view and the rows behind it stay valid for the whole run, in the order written above.
std::span<const CommandSpec> commands() {
    return kCommands;
}

// The word must match whole and in the same case: "remove" finds its own row and not remove-all,
// and "rem" finds none. Null means that there is no such command; otherwise the pointer leads into
// the table and is not to be freed.
const CommandSpec* findCommand(std::string_view word) {
    for (const CommandSpec& command : kCommands)
        if (command.word == word) return &command;
    return nullptr;
}

const CommandSpec& launcher() {
    return kLauncher;
}

}  // namespace cli
