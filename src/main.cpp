// The launcher: the part of the host's environment that maps drives to folders, picks the
// backend (the terminal, or a key script) and starts the utility, which reads no command line.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Cli.h"
#include "cli/ExitStatus.h"
#include "cli/Help.h"
#include "cli/Output.h"
#include "cli/Printable.h"
#include "cli/Table.h"
#include "dialogs/Program.h"
#include "dialogs/StatusLine.h"
#include "dos/Dos.h"
#include "host/Backend.h"
#include "host/VirtualHost.h"
#include "platform/HeadlessBackend.h"
#include "platform/KeyScript.h"
#include "platform/StopSignals.h"
#include "platform/TerminalBackend.h"

namespace {

struct LaunchOptions {
    std::vector<dos::DriveMapping> drives;  // in the order given
    char hostDrive = 0;                     // 0 = the default
    std::optional<std::string> keysFile;
    std::optional<std::string> screenFile;
    bool help = false;
    bool version = false;
};

std::optional<char> driveLetter(std::string_view text) {
    if (text.size() != 1 || !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return std::nullopt;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

using platform::Result;

// The options of the launcher's words, or the first fault found in them.
Result<LaunchOptions> takeOptions(const cli::Arguments& read) {
    LaunchOptions options;
    options.help = read.help;
    options.version = read.has("--version");
    for (const auto& [name, value] : read.options) {
        const cli::OptionSpec* option = cli::findOption(cli::launcher().syntax, name);
        if (option->takesValue() && value.empty())
            return {.why = std::string(name) + " needs a value"};
        if (name == "--drive") {
            const size_t equals = value.find('=');
            const std::optional<char> letter =
                equals == value.npos ? std::nullopt : driveLetter(value.substr(0, equals));
            const std::string_view folder = equals == value.npos ? "" : value.substr(equals + 1);
            if (!letter || folder.empty())
                return {.why = "--drive needs X=DIR with a drive letter X, not " +
                               cli::printable(value)};
            const bool taken =
                std::any_of(options.drives.begin(), options.drives.end(),
                            [&](const dos::DriveMapping& d) { return d.letter == *letter; });
            if (taken) return {.why = std::string("drive ") + *letter + ": is mapped twice"};
            options.drives.push_back({*letter, std::filesystem::path(folder)});
        } else if (name == "--host-drive") {
            const std::optional<char> letter = driveLetter(value);
            if (!letter)
                return {.why = "--host-drive needs a drive letter, not " + cli::printable(value)};
            options.hostDrive = *letter;
        } else if (name == "--keys") {
            options.keysFile = std::string(value);
        } else if (name == "--screen") {
            options.screenFile = std::string(value);
        }
    }
    return {.value = std::move(options)};
}

// The launcher's options from its words, or why not. Every option is read, so that a bad one
// beside --help or --version is still told; a word that is no option is a command mistyped.
Result<LaunchOptions> readOptions(const std::vector<std::string_view>& arguments) {
    const cli::Syntax& syntax = cli::launcher().syntax;
    const cli::Result<cli::Arguments> words = cli::readWords(arguments, syntax);
    if (!words.ok()) return {.why = words.why};
    const cli::Arguments& read = words.value;
    if (!read.operands.empty()) {
        const std::string_view word = read.operands[0];
        return {.why = cli::isCommand(word)
                           ? "the command word '" + std::string(word) + "' comes first"
                           : cli::notACommand(word)};
    }
    if (const cli::Result<> checked = cli::checkArguments(syntax, read); !checked.ok())
        return {.why = checked.why};
    return takeOptions(read);
}

// The options with the drive table and the host's drive completed; why not when the host's
// drive is not mapped or has no folder.
Result<LaunchOptions> settleDrives(LaunchOptions options) {
    if (options.drives.empty()) {
        std::error_code error;
        std::filesystem::path here = std::filesystem::current_path(error);
        if (error) return {.why = "the current folder cannot be found: " + error.message()};
        options.drives.push_back({'C', here});
    }
    for (dos::DriveMapping& drive : options.drives) {
        // Relative folders stay meaningful whatever the program does afterwards.
        std::error_code error;
        std::filesystem::path absolute = std::filesystem::absolute(drive.folder, error);
        if (!error) drive.folder = absolute;
    }
    auto mapped = [&](char letter) {
        return std::any_of(options.drives.begin(), options.drives.end(),
                           [&](const dos::DriveMapping& d) { return d.letter == letter; });
    };
    if (options.hostDrive == 0) {
        if (mapped('C')) {
            options.hostDrive = 'C';
        } else {
            options.hostDrive =
                std::min_element(options.drives.begin(), options.drives.end(),
                                 [](const auto& a, const auto& b) { return a.letter < b.letter; })
                    ->letter;
        }
    } else if (!mapped(options.hostDrive)) {
        return {.why = std::string("the host drive ") + options.hostDrive + ": is not mapped"};
    }
    // Every command works on the host's drive, so without its folder each would do nothing;
    // any other drive may be a drive with no disk in it.
    const std::filesystem::path& hostFolder =
        std::find_if(options.drives.begin(), options.drives.end(), [&](const dos::DriveMapping& d) {
            return d.letter == options.hostDrive;
        })->folder;
    std::error_code error;
    if (!std::filesystem::is_directory(hostFolder, error)) {
        const bool there = std::filesystem::exists(hostFolder, error);
        return {.why = std::string("the folder ") + cli::printable(hostFolder.string()) +
                       " of the host drive " + options.hostDrive +
                       (there ? ": is not a folder" : ": does not exist")};
    }
    return {.value = std::move(options)};
}

// Reads the key script, at most kMaxKeyScriptSize bytes of it, so that a device or a FIFO
// cannot make the launcher read without end.
Result<std::string> readKeyScript(const std::string& path) {
    const std::string cannot = "cannot read " + cli::printable(path);
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) return {.why = cannot};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {.why = cannot};
    std::string text;
    std::array<char, 8 * 1024> chunk;
    while (text.size() <= platform::kMaxKeyScriptSize) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        text.append(chunk.data(), static_cast<size_t>(in.gcount()));
        if (!in) break;
    }
    if (in.bad()) return {.why = cannot};
    if (text.size() > platform::kMaxKeyScriptSize) {
        return {.why = cli::printable(path) + " is larger than " +
                       std::to_string(platform::kMaxKeyScriptSize) +
                       " bytes (1 MiB), the most a key script may hold"};
    }
    return {.value = std::move(text)};
}

int fail(int status, std::string_view message) {
    std::cerr << "glyphary: " << message << '\n';
    return status;
}

// The status that a stop signal ends the launcher with.
int stoppedBy(const host::StopRequested& stop) {
    return cli::signalled(stop.signal);
}

// One instance to a host drive's folder, whatever letter or link reaches it, since a second
// would share its scratch file: the refusal when another instance holds the folder.
Result<> holdHostDrive(dos::Dos& dos, const LaunchOptions& options) {
    if (dos.holdDrive(options.hostDrive) != dos::kAccessDenied) return {};
    std::string text = "Glyphary is already running with host drive ";
    text += options.hostDrive;
    for (const dos::DriveMapping& drive : options.drives)
        if (drive.letter == options.hostDrive)
            text += ": (" + cli::printable(drive.folder.string()) + ")";
    return {.why = std::move(text)};
}

// Runs the utility with the backend in place; the status the launcher ends with.
int runWithScript(LaunchOptions& options, std::vector<host::InputEvent> events,
                  std::ofstream* screenOut) {
    std::unique_ptr<platform::StopSignals> stop = platform::StopSignals::install();
    dos::Dos dos(options.drives, options.hostDrive);
    if (const Result<> held = holdHostDrive(dos, options); !held.ok())
        return fail(cli::kFailure, *held.why);
    platform::HeadlessBackend backend(std::move(events), stop.get());
    host::VirtualHost host(
        backend, [&dos](uint16_t segment) { return dos.memory(segment); }, options.hostDrive);
    int status = cli::kSuccess;
    try {
        dialogs::runGlyphary(dos, host);
    } catch (const host::ScriptEnded&) {
        status = cli::kScriptEnded;
    } catch (const host::StopRequested& stopped) {
        status = stoppedBy(stopped);
    } catch (const std::exception& error) {
        status = fail(cli::kFailure, std::string("stopped: ") + error.what());
    }
    if (screenOut != nullptr) {
        *screenOut << host.screen().toText();
        screenOut->flush();
        if (!*screenOut)
            return fail(cli::kFailure,
                        "cannot write the screen to " + cli::printable(*options.screenFile));
    }
    return status;
}

int runInTerminal(LaunchOptions& options) {
    std::optional<std::string> failure;
    int status = cli::kSuccess;
    std::unique_ptr<platform::StopSignals> stop = platform::StopSignals::install();
    {
        dos::Dos dos(options.drives, options.hostDrive);
        if (const Result<> held = holdHostDrive(dos, options); !held.ok())
            return fail(cli::kFailure, *held.why);
        Result<std::unique_ptr<platform::TerminalBackend>> opened =
            platform::TerminalBackend::open(stop.get());
        if (!opened.ok()) return fail(cli::kFailure, "cannot use the terminal: " + *opened.why);
        std::unique_ptr<platform::TerminalBackend>& backend = opened.value;
        host::VirtualHost host(
            *backend, [&dos](uint16_t segment) { return dos.memory(segment); }, options.hostDrive);
        // The status line and the window title show the program while it lives.
        auto watch = [&backend, &host](dialogs::Program* program) {
            if (program == nullptr) {
                backend->setStatusText({});
                backend->setTitleText({});
                return;
            }
            backend->setStatusText([program, &host](bool unicode) {
                return dialogs::statusLine(*program, host.waiting(), unicode);
            });
            backend->setTitleText(
                [program](bool unicode) { return dialogs::windowTitle(*program, unicode); });
        };
        try {
            dialogs::runGlyphary(dos, host, watch);
        } catch (const host::QuitRequested&) {
            status = cli::kSuccess;
        } catch (const host::StopRequested& stopped) {
            status = stoppedBy(stopped);
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }  // the terminal is back as it was before anything is said on it
    if (failure) return fail(cli::kFailure, "stopped: " + *failure);
    return status;
}

int launch(const std::vector<std::string_view>& arguments, cli::Output& out, cli::Output& err) {
    const Result<LaunchOptions> read = readOptions(arguments);
    if (!read.ok()) {
        err.stream() << "glyphary: " << *read.why << "\n\n" << cli::overviewText();
        return cli::finishOutput(cli::kUsage, out, err);
    }
    if (read.value.help) {
        out.stream() << cli::overviewText();
        return cli::finishOutput(cli::kSuccess, out, err);
    }
    if (read.value.version) {
        out.stream() << "glyphary " << GLYPHARY_VERSION << '\n';
        return cli::finishOutput(cli::kSuccess, out, err);
    }
    Result<LaunchOptions> settled = settleDrives(read.value);
    if (!settled.ok()) return fail(cli::kUsage, *settled.why);
    LaunchOptions& options = settled.value;
    if (!options.keysFile) return runInTerminal(options);

    const Result<std::string> script = readKeyScript(*options.keysFile);
    if (!script.ok()) return fail(cli::kUsage, *script.why);
    platform::KeyScript parsed = platform::parseKeyScript(script.value);
    if (!parsed.ok()) {
        return fail(cli::kUsage, cli::printable(*options.keysFile) + ":" +
                                     std::to_string(parsed.why->line) + ": " + parsed.why->message);
    }
    std::optional<std::ofstream> screenOut;
    if (options.screenFile) {
        screenOut.emplace(*options.screenFile, std::ios::binary | std::ios::trunc);
        if (!*screenOut)
            return fail(cli::kUsage, "cannot write " + cli::printable(*options.screenFile));
    }
    return runWithScript(options, std::move(parsed.value), screenOut ? &*screenOut : nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    // What the launcher and the commands print is checked at the end of the run: output that
    // could not be written is a failure, never a success.
    cli::Output out(STDOUT_FILENO, true), err(STDERR_FILENO, false);
    // A command word first hands the run to the command line; anything else starts the screen.
    if (!arguments.empty() && cli::isCommand(arguments[0]))
        return cli::finishOutput(cli::runCommand(arguments, out.stream(), err.stream()), out, err);
    return launch(arguments, out, err);
}
