#include "Tmux.h"

#include <sys/types.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "Process.h"

namespace terminal {

namespace {

constexpr std::string_view kSession = "glyphary";
constexpr std::chrono::milliseconds kPollInterval{20};
// How long a screen that meets a wait's check must stay as it is before the wait takes it: a
// capture can catch the pane halfway through a redraw, which the program writes in pieces.
constexpr std::chrono::milliseconds kSettleTime{60};
// The pane title that the wrapper sets once the program has ended. The title travels in the
// pane's output after everything the program wrote, so when tmux shows it, tmux has taken in
// the program's last bytes too (the terminal modes it put back, the screen it left).
constexpr std::string_view kEndedTitle = "glyphary-ended";
// With a title before: what the wrapper shows once the program has ended, and then waits for a
// key. The text comes after everything the program wrote, so when tmux shows it, tmux has taken
// in the title the program gave back.
constexpr std::string_view kEndedText = "[glyphary has ended]";

std::string shellQuoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

bool isLeadByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

int characterCount(std::string_view line) {
    int count = 0;
    for (char c : line)
        count += isLeadByte(c) ? 1 : 0;
    return count;
}

constexpr std::string_view kHexDigits = "0123456789abcdef";

std::string hexBytes(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (!out.empty()) out += ' ';
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 0x0F];
    }
    return out;
}

}  // namespace

std::string columns(std::string_view line, int left, int right) {
    std::string out;
    int column = -1;
    for (char c : line) {
        if (isLeadByte(c)) ++column;
        if (column > right) break;
        if (column >= left) out += c;
    }
    // Past the end of the line the pane is blank.
    int have = characterCount(out);
    int want = right - left + 1;
    if (have < want) out.append(static_cast<size_t>(want - have), ' ');
    return out;
}

bool Tmux::available() {
    return runProcess({"tmux", "-V"}).status == 0;
}

Tmux::Tmux(std::vector<std::string> arguments, TmuxOptions options)
    : options_(std::move(options)), socket_((folder_.path() / "tmux.sock").string()) {
    std::filesystem::path working =
        options_.workingFolder.empty() ? folder_.path() : options_.workingFolder;
    std::string status = (folder_.path() / "status").string();
    std::string pid = (folder_.path() / "pid").string();
    // The inner shell notes its process number and becomes the program, so signal() reaches it.
    std::string command = "sh -c " +
                          shellQuoted("echo $$ > " + shellQuoted(pid) + "; exec \"$0\" \"$@\"") +
                          " " + shellQuoted(GLYPHARY_BINARY);
    for (const std::string& argument : arguments)
        command += " " + shellQuoted(argument);

    std::ostringstream script;
    script << "cd " << shellQuoted(working.string()) << " || exit 127\n"
           << (options_.term.empty() ? "unset TERM\n"
                                     : "TERM=" + shellQuoted(options_.term) + "; export TERM\n")
           << "LC_ALL=" << shellQuoted(options_.locale) << "; export LC_ALL\n";
    if (!options_.titleBefore.empty())
        script << "printf '\\033]2;%s\\033\\\\' " << shellQuoted(options_.titleBefore) << "\n";
    script << command << "\n"
           << "status=$?\n";
    if (!options_.titleBefore.empty())
        script << "echo " << shellQuoted(std::string(kEndedText)) << "; read answer\n";
    script << "printf '\\033]2;%s\\033\\\\' " << shellQuoted(std::string(kEndedTitle)) << "\n"
           << "echo $status > " << shellQuoted(status + ".part") << " && mv "
           << shellQuoted(status + ".part") << " " << shellQuoted(status) << "\n"
           << "exec sleep 86400\n";
    std::string wrapper = (folder_.path() / "run.sh").string();
    std::ofstream(wrapper) << script.str();

    started_ = tmux({"new-session", "-d", "-s", std::string(kSession), "-x",
                     std::to_string(options_.columns), "-y", std::to_string(options_.rows),
                     "sh " + shellQuoted(wrapper)}) == 0;
}

Tmux::~Tmux() {
    if (started_) tmux({"kill-server"});
}

int Tmux::tmux(const std::vector<std::string>& arguments, std::string* out) const {
    std::vector<std::string> full{"tmux", "-u", "-S", socket_, "-f", "/dev/null"};
    full.insert(full.end(), arguments.begin(), arguments.end());
    ProcessResult result = runProcess(full);
    if (out != nullptr) *out = result.out;
    return result.status;
}

void Tmux::keys(std::initializer_list<std::string_view> names) const {
    std::vector<std::string> arguments{"send-keys", "-t", std::string(kSession)};
    for (std::string_view name : names)
        arguments.emplace_back(name);
    tmux(arguments);
}

void Tmux::type(std::string_view text) const {
    tmux({"send-keys", "-t", std::string(kSession), "-l", std::string(text)});
}

void Tmux::sendBytes(std::string_view bytes) const {
    std::vector<std::string> arguments{"send-keys", "-t", std::string(kSession), "-H"};
    std::istringstream hex(hexBytes(bytes));
    for (std::string byte; hex >> byte;)
        arguments.push_back(byte);
    tmux(arguments);
}

void Tmux::click(int row, int column) const {
    std::this_thread::sleep_until(lastClick_ + std::chrono::milliseconds(600));
    lastClick_ = std::chrono::steady_clock::now();
    if (options_.term.starts_with("xterm")) {
        std::string at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
        sendBytes("\033[<0;" + at + "M\033[<0;" + at + "m");
        return;
    }
    // X10 reports: 32 + button (3 = released), then 33 + column and 33 + row.
    auto report = [&](int button) {
        std::string bytes = "\033[M";
        bytes += static_cast<char>(32 + button);
        bytes += static_cast<char>(33 + column);
        bytes += static_cast<char>(33 + row);
        return bytes;
    };
    sendBytes(report(0) + report(3));
}

std::chrono::milliseconds Tmux::doubleClick(int row, int column,
                                            std::chrono::milliseconds gap) const {
    const std::string at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
    const std::string press = "\033[<0;" + at + "M\033[<0;" + at + "m";
    std::this_thread::sleep_until(lastClick_ + std::chrono::milliseconds(600));
    const auto first = std::chrono::steady_clock::now();
    sendBytes(press);
    std::this_thread::sleep_until(first + gap);
    lastClick_ = std::chrono::steady_clock::now();
    sendBytes(press);
    return std::chrono::duration_cast<std::chrono::milliseconds>(lastClick_ - first);
}

void Tmux::resize(int columnCount, int rowCount) {
    options_.columns = columnCount;
    options_.rows = rowCount;
    tmux({"resize-window", "-t", std::string(kSession), "-x", std::to_string(columnCount), "-y",
          std::to_string(rowCount)});
}

std::vector<std::string> Tmux::screen() const {
    std::string text;
    tmux({"capture-pane", "-p", "-N", "-t", std::string(kSession)}, &text);
    std::vector<std::string> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    for (std::string& row : rows) {
        int have = characterCount(row);
        if (have < options_.columns) row.append(static_cast<size_t>(options_.columns - have), ' ');
    }
    while (static_cast<int>(rows.size()) < options_.rows) {
        rows.emplace_back(static_cast<size_t>(options_.columns), ' ');
    }
    return rows;
}

std::string Tmux::region(int row, int left, int right) const {
    std::vector<std::string> rows = screen();
    if (row < 0 || row >= static_cast<int>(rows.size())) return {};
    return columns(rows[static_cast<size_t>(row)], left, right);
}

std::string Tmux::dump() const {
    std::ostringstream out;
    out << "screen:\n";
    std::vector<std::string> rows = screen();
    for (size_t i = 0; i < rows.size(); ++i) {
        out << (i < 10 ? " " : "") << i << "|" << rows[i] << "|\n";
    }
    return out.str();
}

bool Tmux::waitFor(const std::function<bool(const std::vector<std::string>&)>& check) const {
    auto deadline = std::chrono::steady_clock::now() + options_.timeout;
    // The last capture that met the check, while it lasts.
    std::optional<std::vector<std::string>> met;
    for (;;) {
        std::vector<std::string> rows = screen();
        if (!check(rows)) {
            met.reset();
        } else if (met && *met == rows) {
            return true;
        } else {
            met = std::move(rows);
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(met ? kSettleTime : kPollInterval);
    }
}

bool Tmux::waitForText(std::string_view text) const {
    return waitFor([text](const std::vector<std::string>& rows) {
        for (const std::string& row : rows) {
            if (row.find(text) != std::string::npos) return true;
        }
        return false;
    });
}

bool Tmux::waitForTextGone(std::string_view text) const {
    return waitFor([text](const std::vector<std::string>& rows) {
        for (const std::string& row : rows) {
            if (row.find(text) != std::string::npos) return false;
        }
        return true;
    });
}

std::optional<int> Tmux::waitForExit() const {
    std::filesystem::path status = folder_.path() / "status";
    auto deadline = std::chrono::steady_clock::now() + options_.timeout;
    std::optional<int> ended;
    for (;;) {
        if (!ended) {
            std::ifstream in{status};
            int value = -1;
            if (in >> value) ended = value;
        }
        if (ended && paneTitle() == kEndedTitle) return ended;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(kPollInterval);
    }
}

std::string Tmux::paneTitle() const {
    std::string text;
    tmux({"display-message", "-p", "-t", std::string(kSession), "#{pane_title}"}, &text);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::optional<std::string> Tmux::titleAtExit() const {
    if (options_.titleBefore.empty() || !waitForText(kEndedText)) return std::nullopt;
    std::string title = paneTitle();
    keys({"Enter"});
    return title;
}

void Tmux::recordOutput() const {
    std::string file = (folder_.path() / "output").string();
    tmux({"pipe-pane", "-o", "-t", std::string(kSession), "cat >> " + shellQuoted(file)});
}

std::string Tmux::output() const {
    std::ifstream in(folder_.path() / "output", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool Tmux::signal(int signalNumber) const {
    std::ifstream in{folder_.path() / "pid"};
    pid_t pid = 0;
    if (!(in >> pid) || pid <= 0) return false;
    return ::kill(pid, signalNumber) == 0;
}

TerminalModes Tmux::modes() const {
    std::string text;
    tmux({"display-message", "-p", "-t", std::string(kSession),
          "#{alternate_on} #{mouse_standard_flag}#{mouse_button_flag}#{mouse_any_flag}"
          "#{mouse_sgr_flag} #{keypad_flag}#{keypad_cursor_flag} #{cursor_flag}"},
         &text);
    std::istringstream fields(text);
    std::string alternate, mouse, keypad, cursor;
    fields >> alternate >> mouse >> keypad >> cursor;
    auto anySet = [](const std::string& flags) { return flags.find('1') != std::string::npos; };
    TerminalModes modes;
    modes.alternateScreen = anySet(alternate);
    modes.mouseReporting = anySet(mouse);
    modes.keypad = anySet(keypad);
    modes.cursorVisible = anySet(cursor);
    return modes;
}

}  // namespace terminal
