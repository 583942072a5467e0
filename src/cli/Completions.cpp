/*
 * Builds a completion script as one string from the command table, so a command or option added
 * there is offered with no change here. completionScript picks the builder of one shell, and each
 * builder walks the commands and the launcher, which has the same kind of entry, appending script
 * text in the order the shell will read it. The builders share the gathering of options and words,
 * but each quotes and describes values in its own shell's way. Nothing is kept between calls.
 */
#include "cli/Completions.h"

#include <map>
#include <string_view>
#include <vector>

#include "cli/Table.h"

namespace cli {

namespace {

// Each option a command takes, its own and the common ones (the launcher's are its own).
std::vector<const OptionSpec*> optionsOf(const CommandSpec& command) {
    // The pointers lead into the table's own arrays and hold only as long as those do. A command's
    // own options come first, and the scripts keep that order.
    std::vector<const OptionSpec*> all;
    for (std::span<const OptionSpec> options : {command.syntax.options, command.syntax.common})
        for (const OptionSpec& option : options)
            all.push_back(&option);
    return all;
}

// Tells a command such as help by what its operand completes with, not by its word, so bash and
// fish offer it command words in place of files.
bool takesCommands(const CommandSpec& command) {
    for (const OperandSpec& operand : command.syntax.operands)
        if (operand.complete == Complete::Commands) return true;
    return false;
}

// The separator goes in only once there is text, so "yes" and "no" with "|" give "yes|no", and an
// empty list gives an empty string.
std::string joined(std::span<const std::string_view> words, std::string_view between = " ") {
    std::string text;
    for (std::string_view word : words) {
        if (!text.empty()) text += between;
        text += word;
    }
    return text;
}

std::vector<std::string_view> commandWords() {
    std::vector<std::string_view> words;
    for (const CommandSpec& command : commands())
        words.push_back(command.word);
    return words;
}

// What help takes: the commands and the help topics.
std::vector<std::string_view> helpWords() {
    std::vector<std::string_view> words = commandWords();
    for (const HelpTopic& topic : helpTopics())
        words.push_back(topic.word);
    return words;
}

// Text in single quotes for sh, bash and zsh.
std::string shQuoted(std::string_view text) {
    // Nothing can be escaped inside single quotes in these shells, so a quote closes the string,
    // adds an escaped quote and opens it again: it's becomes 'it'\''s'. Every other character, "$"
    // and "\" included, stands for itself.
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// ---- bash ----

std::string bashWords(std::span<const std::string_view> words) {
    // compgen splits the list at blanks, so no word may hold one. The "--" keeps a current word
    // such as "--si" from being read as an option of compgen itself.
    return "COMPREPLY=($(compgen -W " + shQuoted(joined(words)) + " -- \"$cur\"))";
}

std::string bashValue(const ValueSpec& value) {
    switch (value.complete) {
        case Complete::Files:
            return "COMPREPLY=($(compgen -f -- \"$cur\"))";
        case Complete::Folders:
            return "COMPREPLY=($(compgen -d -- \"$cur\"))";
        case Complete::Words:
            return bashWords(value.words);
        case Complete::Commands: {
            const std::vector<std::string_view> words = helpWords();
            return bashWords(words);
        }
        case Complete::Nothing:
            break;
    }
    // An empty reply offers nothing, and the script's complete line asks for no fallback, so a
    // free value such as a number does not bring up file names.
    return "COMPREPLY=()";
}

std::string bash() {
    const std::vector<std::string_view> words = commandWords();
    // In the script, command stays empty while the first word is typed or when that word is no
    // command. A launcher option is then looked up as ":--name", so its pattern matches only if
    // the launcher's entry has an empty word.
    std::string s =
        "# bash completion for glyphary, made from its command table by the build.\n"
        "_glyphary() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command=\n"
        "    # A command word is the first word, or there is none.\n"
        "    if ((COMP_CWORD > 1)); then\n"
        "        case ${COMP_WORDS[1]} in\n"
        "            " +
        joined(words, "|") +
        ") command=${COMP_WORDS[1]} ;;\n"
        "        esac\n"
        "    fi\n"
        "    # The value of the option before.\n"
        "    case \"$command:$prev\" in\n";
    // One case for each kind of value, naming every command:option that takes it.
    std::map<const ValueSpec*, std::vector<std::string>> byValue;
    // The map is keyed by address, whose order means nothing, so this list keeps the values in the
    // order first met and the script's cases follow the table.
    std::vector<const ValueSpec*> order;
    auto collect = [&](const CommandSpec& command) {
        for (const OptionSpec* option : optionsOf(command)) {
            if (!option->takesValue()) continue;
            // Must come before the next statement, whose indexing creates the entry; after it, no
            // value would look new and none would reach the list.
            if (!byValue.contains(option->value)) order.push_back(option->value);
            byValue[option->value].push_back(std::string(command.word) + ":" +
                                             std::string(option->name));
        }
    };
    collect(launcher());
    for (const CommandSpec& command : commands())
        collect(command);
    // Options that point to one ValueSpec share a case: if commands a and b both take --x with it,
    // the pattern is "a:--x|b:--x".
    for (const ValueSpec* value : order) {
        std::string patterns;
        for (const std::string& pattern : byValue[value])
            patterns += (patterns.empty() ? "" : "|") + pattern;
        s += "        " + patterns + ")\n            " + bashValue(*value) +
             "\n            return ;;\n";
    }
    s += "    esac\n"
         "    if [[ $cur == -* ]]; then\n"
         "        case $command in\n";
    auto optionWords = [](const CommandSpec& command) {
        std::vector<std::string_view> names;
        for (const OptionSpec* option : optionsOf(command))
            names.push_back(option->name);
        // The short form is no entry of the table, so it is added by hand to each list.
        names.push_back("-h");
        return names;
    };
    for (const CommandSpec& command : commands())
        s += "            " + std::string(command.word) + ") " + bashWords(optionWords(command)) +
             " ;;\n";
    // The last case serves the launcher, as command is either a known word or empty. Further down,
    // the empty case offers command words for the first word only; later words without a command
    // get nothing from it.
    s += "            *) " + bashWords(optionWords(launcher())) +
         " ;;\n"
         "        esac\n"
         "        return\n"
         "    fi\n"
         "    case $command in\n"
         "        '') ((COMP_CWORD == 1)) && " +
         bashWords(words) + " ;;\n";
    std::string commandsTaken;
    for (const CommandSpec& command : commands())
        if (takesCommands(command))
            commandsTaken += (commandsTaken.empty() ? "" : "|") + std::string(command.word);
    // With no such command the pattern would be empty and the script would not parse, so the case
    // is left out. It has to stand before the "*" case, since the shell takes the first match.
    if (!commandsTaken.empty())
        s += "        " + commandsTaken + ") " + bashWords(helpWords()) + " ;;\n";
    // Every other command gets file names for its operands, whatever their own Complete says. With
    // "-o filenames" bash quotes the names and marks folders with a slash.
    s += "        *) COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n"
         "    esac\n"
         "}\n"
         "complete -o filenames -F _glyphary glyphary\n";
    return s;
}

// ---- zsh ----

// An explanation in _arguments' brackets: "]" and "\" after a backslash.
std::string zshExplanation(std::string_view text) {
    // An opening bracket is escaped too, so "[x]" becomes "\[x\]" and cannot end the explanation
    // early.
    std::string out;
    for (char c : text) {
        if (c == ']' || c == '[' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string zshAction(Complete complete, std::span<const std::string_view> words) {
    switch (complete) {
        case Complete::Files:
            return "_files";
        case Complete::Folders:
            return "_files -/";
        case Complete::Words:
            return "(" + joined(words) + ")";
        case Complete::Commands: {
            const std::vector<std::string_view> all = helpWords();
            return "(" + joined(all) + ")";
        }
        case Complete::Nothing:
            break;
    }
    // To _arguments a single space as the action means that a value is due but there is nothing to
    // list; the placeholder can still be shown as a hint.
    return " ";
}

std::string zshOption(const OptionSpec& option) {
    const std::string explanation = "[" + zshExplanation(option.help) + "]";
    // "(- *)" rules out all other options and operands once help is given. Both spellings are
    // written here, since the table holds only the long one.
    if (option.name == "--help")
        return "    " + shQuoted("(- *)-h" + explanation) + " " +
               shQuoted("(- *)--help" + explanation) + " \\\n";
    // _arguments stops offering an option once it is on the line unless its entry starts with "*".
    std::string entry = option.repeated ? "*" : "";
    entry += std::string(option.name);
    if (option.takesValue()) {
        // The "=" after the name lets the value follow in the same word or in the next. A
        // placeholder N with nothing to complete gives "--name=[help]:N: ", ending in the space
        // from zshAction.
        entry += "=" + explanation + ":" + std::string(option.value->placeholder) + ":" +
                 zshAction(option.value->complete, option.value->words);
    } else {
        entry += explanation;
    }
    return "    " + shQuoted(entry) + " \\\n";
}

std::string zshArguments(const CommandSpec& command) {
    std::string s = "  _arguments -S \\\n";
    for (const OptionSpec* option : optionsOf(command))
        s += zshOption(*option);
    for (const OperandSpec& operand : command.syntax.operands) {
        // One colon marks an operand that is needed, two an optional one, and "*:" all that
        // remain. A single LIBRARY completed with files becomes ":LIBRARY:_files".
        const std::string lead = operand.count == Count::Many       ? "*:"
                                 : operand.count == Count::Optional ? "::"
                                                                    : ":";
        s += "    " +
             shQuoted(lead + std::string(operand.name) + ":" + zshAction(operand.complete, {})) +
             " \\\n";
    }
    // Each entry before ends in a backslash, so this line must close the _arguments call they
    // continue.
    return s + "    && return 0\n";
}

std::string zsh() {
    std::string s =
        "#compdef glyphary\n"
        "# zsh completion for glyphary, made from its command table by the build.\n\n";
    for (const CommandSpec& command : commands()) {
        std::string name(command.word);
        // "remove-all" gives the function _glyphary_remove_all. The dispatch below makes the name
        // again in the same way, so the two must change together, and no command may be called
        // "launcher", whose function name is taken.
        for (char& c : name)
            if (c == '-') c = '_';
        s += "_glyphary_" + name + "() {\n" + zshArguments(command) + "}\n\n";
    }
    s += "_glyphary_launcher() {\n" + zshArguments(launcher()) + "}\n\n";
    s += "_glyphary() {\n"
         "  local -a commands\n"
         "  commands=(\n";
    for (const CommandSpec& command : commands())
        s += "    " + shQuoted(std::string(command.word) + ":" + std::string(command.summary)) +
             "\n";
    s += "  )\n"
         "  if (( CURRENT > 2 )); then\n"
         "    case $words[2] in\n";
    // zsh counts from 1, so words[2] is the command word. The shift and the lowered CURRENT make
    // it the first word; otherwise _arguments would count it as the command's first operand. For
    // "glyphary add x", CURRENT goes from 3 to 2.
    for (const CommandSpec& command : commands()) {
        std::string name(command.word);
        for (char& c : name)
            if (c == '-') c = '_';
        s += "      (" + std::string(command.word) +
             ")\n"
             "        shift words\n"
             "        (( CURRENT-- ))\n"
             "        _glyphary_" +
             name + "\n        return ;;\n";
    }
    // A later word after no known command, or a word starting with "-", falls through to the
    // launcher's options. The closing call makes the first completion work too, when zsh loads the
    // file by running it.
    s += "    esac\n"
         "  elif [[ $words[CURRENT] != -* ]]; then\n"
         "    _describe -t commands 'glyphary command' commands\n"
         "    return\n"
         "  fi\n"
         "  _glyphary_launcher\n"
         "}\n\n"
         "_glyphary \"$@\"\n";
    return s;
}

// ---- fish ----

std::string fishQuoted(std::string_view text) {
    // Unlike in sh, fish reads a backslash as an escape before a quote or another backslash inside
    // single quotes, so both get one: a\b becomes 'a\\b'.
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

std::string fishOption(const std::string& condition, const OptionSpec& option) {
    std::string line = "complete -c glyphary -n " + fishQuoted(condition);
    if (option.name == "--help") line += " -s h";
    // fish wants the long name without its dashes. The name must have at least two characters, or
    // substr throws.
    line += " -l " + std::string(option.name.substr(2));
    if (option.takesValue()) {
        switch (option.value->complete) {
            case Complete::Files:
                // The script turns file names off for the whole program, so -F turns them on again
                // for this value; -r says that a value must follow.
                line += " -r -F";
                break;
            case Complete::Folders:
                line += " -x -a '(__fish_complete_directories)'";
                break;
            case Complete::Words:
                line += " -x -a " + fishQuoted(joined(option.value->words));
                break;
            case Complete::Commands:
            case Complete::Nothing:
                line += " -x";
                break;
        }
    }
    return line + " -d " + fishQuoted(option.help) + "\n";
}

std::string fish() {
    const std::vector<std::string_view> words = commandWords();
    // The script's function sees only the words before the cursor, so the one being typed is not
    // counted. Called with no words it holds while no command has been given, which is the
    // launcher's condition.
    std::string s =
        "# fish completion for glyphary, made from its command table by the build.\n\n"
        "# Whether the command word, the first word, is one of those given; with none given,\n"
        "# whether there is no command word.\n"
        "function __glyphary_command\n"
        "    set -l words (commandline -opc)\n"
        "    if test (count $argv) -eq 0\n"
        "        test (count $words) -lt 2; or not contains -- $words[2] " +
        joined(words) +
        "\n"
        "    else\n"
        "        test (count $words) -ge 2; and contains -- $words[2] $argv\n"
        "    end\n"
        "end\n\n"
        "complete -c glyphary -f\n";
    // A count of 1 means that only the program's name stands before the cursor, so command words
    // are offered for the first word alone.
    for (const CommandSpec& command : commands())
        s += "complete -c glyphary -n 'test (count (commandline -opc)) -eq 1' -a " +
             fishQuoted(command.word) + " -d " + fishQuoted(command.summary) + "\n";
    for (const OptionSpec* option : optionsOf(launcher()))
        s += fishOption("__glyphary_command", *option);
    for (const CommandSpec& command : commands()) {
        const std::string condition = "__glyphary_command " + std::string(command.word);
        for (const OptionSpec* option : optionsOf(command))
            s += fishOption(condition, *option);
        // Operands that are command words are listed with -x, which keeps files out; any other
        // command needs -F to get files back.
        if (takesCommands(command))
            s += "complete -c glyphary -n " + fishQuoted(condition) + " -x -a " +
                 fishQuoted(joined(helpWords())) + "\n";
        else
            s += "complete -c glyphary -n " + fishQuoted(condition) + " -F\n";
    }
    return s;
}

}  // namespace

std::string completionScript(Shell shell) {
    switch (shell) {
        case Shell::Bash:
            return bash();
        case Shell::Zsh:
            return zsh();
        case Shell::Fish:
            return fish();
    }
    // Reached only by a value that is none of the enumerators, which gets an empty script.
    return {};
}

}  // namespace cli
