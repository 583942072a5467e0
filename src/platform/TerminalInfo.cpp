#include "platform/TerminalInfo.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <term.h>
// term.h names its capabilities as macros; these two are words of ours too.
#undef lines
#undef columns

namespace platform {

namespace {

constexpr std::string_view kWhatToSet = "; set TERM to the terminal's type, such as xterm-256color";

bool present(const char* value) {
    // terminfo marks a capability that is no string with the address -1.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return value != nullptr && value != reinterpret_cast<const char*>(static_cast<intptr_t>(-1));
}

// A string capability without its padding marks ("$<5>"), which no terminal of today needs.
std::string withoutPadding(const char* value) {
    std::string out;
    if (!present(value)) return out;
    std::string_view text(value);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
            size_t end = text.find('>', i);
            if (end != std::string_view::npos) {
                i = end;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string capability(const char* name) {
    return withoutPadding(tigetstr(name));
}

std::string withParameters(const std::string& format, int first, int second) {
    if (format.empty()) return {};
    return withoutPadding(tiparm(format.c_str(), first, second));
}

bool startsWith(const char* text, std::string_view prefix) {
    return text != nullptr && std::string_view(text).starts_with(prefix);
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Where the terminal can show a window title, and how: xterm and the terminals that pass for it,
// tmux and GNU screen (told by TERM and by what they set in the environment), and any other
// whose description announces a status line that is its title. Also whether it is GNU screen
// reporting the pointer, which holds a lone Esc back.
void readTerminalKind(const char* term, TerminalInfo& info) {
    constexpr std::string_view kOsc = "\033]2;", kSt = "\033\\";
    constexpr std::string_view kPush = "\033[22;2t", kPop = "\033[23;2t";
    const bool screen = startsWith(term, "screen") && (isSet("STY") || !isSet("TMUX"));
    const bool tmux = !screen && (startsWith(term, "tmux") || isSet("TMUX"));
    const bool xterm = startsWith(term, "xterm") || tigetflag("XT") > 0;
    if (tmux || (xterm && !screen)) {
        info.titleStart = kOsc;
        info.titleEnd = kSt;
        info.titlePush = kPush;
        info.titlePop = kPop;
    } else if (screen) {
        // GNU screen has no title stack: the window's own title (its hardstatus) is empty until
        // something sets it, and is left so.
        info.titleStart = kOsc;
        info.titleEnd = kSt;
        info.titleGone = std::string(kOsc) + std::string(kSt);
        info.escHeldBack = info.mouse;
    } else if (tigetflag("hs") > 0 && !capability("tsl").empty() && !capability("fsl").empty()) {
        info.titleStart = capability("tsl");
        info.titleEnd = capability("fsl");
        info.titleGone = capability("dsl");
    }
}

}  // namespace

std::string TerminalInfo::moveTo(int row, int column) const {
    return withParameters(cursorAddress, row, column);
}

std::string TerminalInfo::foreground(int colour) const {
    return withParameters(setForeground, colour, 0);
}

std::string TerminalInfo::background(int colour) const {
    return withParameters(setBackground, colour, 0);
}

Result<TerminalInfo> readTerminalInfo() {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0')
        return {.why = std::string("TERM is not set") + std::string(kWhatToSet)};
    int error = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != OK) {
        return {.why =
                    (error == -1 ? std::string("no terminal descriptions (terminfo) are installed")
                                 : "the terminal type \"" + std::string(term) + "\" is not known") +
                    std::string(kWhatToSet)};
    }
    TerminalInfo info;
    info.cursorAddress = capability("cup");
    if (info.cursorAddress.empty() || tigetflag("hc") > 0) {
        del_curterm(cur_term);
        return {.why = "the terminal type \"" + std::string(term) + "\" cannot move the cursor" +
                       std::string(kWhatToSet)};
    }
    info.clear = capability("clear");
    info.resetAttributes = capability("sgr0");
    info.bold = capability("bold");
    info.reverse = capability("rev");
    info.enterLineDrawing = capability("smacs");
    info.exitLineDrawing = capability("rmacs");
    info.hideCursor = capability("civis");
    info.showCursor = capability("cnorm");
    info.enterScreen = capability("smcup");
    info.exitScreen = capability("rmcup");
    info.keypadOn = capability("smkx");
    info.keypadOff = capability("rmkx");
    info.setForeground = capability("setaf");
    info.setBackground = capability("setab");
    int colours = tigetnum("colors");
    if (colours >= 8 && !info.setForeground.empty() && !info.setBackground.empty()) {
        info.colours = colours;
    }
    info.mouse = present(tigetstr("kmous"));
    readTerminalKind(term, info);
    info.rows = std::max(tigetnum("lines"), 0);
    info.columns = std::max(tigetnum("cols"), 0);
    // Pairs of a VT100 letter and the terminal's character for it.
    std::string pairs = capability("acsc");
    if (!info.enterLineDrawing.empty()) {
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
            auto letter = static_cast<unsigned char>(pairs[i]);
            if (letter < info.lineDrawing.size()) info.lineDrawing[letter] = pairs[i + 1];
        }
    }
    del_curterm(cur_term);
    return {.value = std::move(info)};
}

}  // namespace platform
