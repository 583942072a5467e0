#include "host/TerminalBackend.h"

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "host/TerminalKeys.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace host {

namespace {

constexpr std::array kFatalSignals{SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGSEGV,
                                   SIGBUS, SIGFPE, SIGILL,  SIGABRT};

// What a fatal signal needs to put the terminal back: the bytes that leave the alternate screen,
// mouse reporting and keypad mode and show the cursor, and the terminal modes from before. A
// signal handler can reach nothing but process-wide state, so this is the one such object; it is
// filled before `armed` is set and only read by the handler.
struct FatalSignalRestore {
    std::array<char, 512> bytes{};
    size_t length = 0;
    termios tty{};
    bool haveTty = false;
    std::array<struct sigaction, kFatalSignals.size()> previous{};
    std::array<bool, kFatalSignals.size()> installed{};
    volatile sig_atomic_t armed = 0;
    bool held = false;  // a TerminalBackend holds the terminal
};
FatalSignalRestore fatalSignalRestore;

void writeAll(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

// Async-signal-safe: only tcsetattr and write.
void restoreTerminalNow() {
    FatalSignalRestore& state = fatalSignalRestore;
    if (!state.armed) return;
    state.armed = 0;
    writeAll(STDOUT_FILENO, state.bytes.data(), state.length);
    if (state.haveTty) tcsetattr(STDIN_FILENO, TCSANOW, &state.tty);
}

void onFatalSignal(int signal) {
    int saved = errno;
    restoreTerminalNow();
    // What was there before (the default action, or a sanitizer's report) then takes the signal.
    for (size_t i = 0; i < kFatalSignals.size(); ++i) {
        if (kFatalSignals[i] == signal) sigaction(signal, &fatalSignalRestore.previous[i], nullptr);
    }
    errno = saved;
    raise(signal);
}

void installSignalHandlers() {
    FatalSignalRestore& state = fatalSignalRestore;
    for (size_t i = 0; i < kFatalSignals.size(); ++i) {
        state.installed[i] = false;
        if (sigaction(kFatalSignals[i], nullptr, &state.previous[i]) != 0) continue;
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (!(state.previous[i].sa_flags & SA_SIGINFO) && state.previous[i].sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigfillset(&action.sa_mask);
        state.installed[i] = sigaction(kFatalSignals[i], &action, nullptr) == 0;
    }
}

void removeSignalHandlers() {
    FatalSignalRestore& state = fatalSignalRestore;
    for (size_t i = 0; i < kFatalSignals.size(); ++i) {
        if (state.installed[i]) sigaction(kFatalSignals[i], &state.previous[i], nullptr);
        state.installed[i] = false;
    }
}

// Appends a terminfo string capability, without its padding marks ("$<5>").
void appendCapability(std::string& out, const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(static_cast<intptr_t>(-1))) {
        return;
    }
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
}

bool hasCapability(const char* name) {
    const char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<const char*>(static_cast<intptr_t>(-1));
}

// The bytes that undo what the program set up: attributes, cursor, keypad mode, mouse reporting,
// and last the alternate screen.
std::string restoreSequence() {
    std::string out;
    appendCapability(out, "sgr0");
    appendCapability(out, "cnorm");
    appendCapability(out, "rmkx");
    if (hasCapability("kmous")) out += "\033[?1000l\033[?1002l\033[?1003l\033[?1006l";
    appendCapability(out, "rmcup");
    return out;
}

std::optional<TerminalKey> terminalKeyOf(wint_t code) {
    switch (code) {
        case KEY_UP:
            return TerminalKey::Up;
        case KEY_DOWN:
            return TerminalKey::Down;
        case KEY_LEFT:
            return TerminalKey::Left;
        case KEY_RIGHT:
            return TerminalKey::Right;
        case KEY_HOME:
        case KEY_A1:
            return TerminalKey::Home;
        case KEY_END:
        case KEY_C1:
            return TerminalKey::End;
        case KEY_PPAGE:
        case KEY_A3:
            return TerminalKey::PageUp;
        case KEY_NPAGE:
        case KEY_C3:
            return TerminalKey::PageDown;
        case KEY_DC:
            return TerminalKey::Delete;
        case KEY_BACKSPACE:
            return TerminalKey::Backspace;
        case KEY_ENTER:
            return TerminalKey::Enter;
        case KEY_BTAB:
            return TerminalKey::ShiftTab;
        case KEY_F(1):
            return TerminalKey::F1;
        default:
            return std::nullopt;
    }
}

// Line drawing and the few symbols that the terminal's alternate character set has, for
// terminals that cannot show Unicode; anything else without an ASCII form shows as '?'.
std::array<chtype, 256> lineDrawingTable() {
    std::array<chtype, 256> table{};
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = (i >= 0x20 && i < 0x7F) ? static_cast<chtype>(i) : static_cast<chtype>('?');
    }
    table[0x00] = ' ';
    table[0xFF] = ' ';
    auto set = [&table](std::initializer_list<uint8_t> bytes, chtype glyph) {
        for (uint8_t byte : bytes)
            table[byte] = glyph;
    };
    set({0xB3, 0xBA}, ACS_VLINE);
    set({0xC4, 0xCD}, ACS_HLINE);
    set({0xDA, 0xC9, 0xD5, 0xD6}, ACS_ULCORNER);
    set({0xBF, 0xBB, 0xB8, 0xB7}, ACS_URCORNER);
    set({0xC0, 0xC8, 0xD4, 0xD3}, ACS_LLCORNER);
    set({0xD9, 0xBC, 0xBE, 0xBD}, ACS_LRCORNER);
    set({0xC3, 0xCC, 0xC6, 0xC7}, ACS_LTEE);
    set({0xB4, 0xB9, 0xB5, 0xB6}, ACS_RTEE);
    set({0xC2, 0xCB, 0xD1, 0xD2}, ACS_TTEE);
    set({0xC1, 0xCA, 0xCF, 0xD0}, ACS_BTEE);
    set({0xC5, 0xCE, 0xD7, 0xD8}, ACS_PLUS);
    set({0xB0, 0xB1, 0xB2, 0xDC, 0xDD, 0xDE, 0xDF}, ACS_CKBOARD);
    set({0xDB, 0xFE}, ACS_BLOCK);
    set({0x10, 0x1A}, ACS_RARROW);
    set({0x11, 0x1B}, ACS_LARROW);
    set({0x18, 0x1E}, ACS_UARROW);
    set({0x19, 0x1F}, ACS_DARROW);
    set({0x04}, ACS_DIAMOND);
    set({0x07, 0xF9, 0xFA}, ACS_BULLET);
    set({0xF8}, ACS_DEGREE);
    set({0xF1}, ACS_PLMINUS);
    set({0xF2}, ACS_GEQUAL);
    set({0xF3}, ACS_LEQUAL);
    set({0xE3}, ACS_PI);
    set({0x9C}, ACS_STERLING);
    return table;
}

// The curses colour of each of the eight PC colours.
constexpr std::array<short, 8> kPcToCurses{COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                           COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// How light a PC colour looks: green counts most, then red, then blue, and bright adds to each.
int lightness(int colour) {
    return ((colour & 8) ? 5 : 0) + ((colour & 2) ? 5 : 0) + ((colour & 4) ? 3 : 0) + (colour & 1);
}

// The lightness from which a background counts as light: grey and the light colours.
constexpr int kLightBackground = 8;

bool localeIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr) return false;
    std::string_view name(codeset);
    return name == "UTF-8" || name == "utf8" || name == "UTF8";
}

}  // namespace

struct TerminalBackend::Impl {
    SCREEN* terminal = nullptr;
    WINDOW* pad = nullptr;
    bool unicode = false;
    bool pointer = false;
    bool colours = false;
    bool sixteenColours = false;
    bool tooSmall = false;
    bool needsClear = true;
    std::array<chtype, 256> lineDrawing{};
    // Colour pairs by foreground * 16 + background, made as they are first needed; 0 = not yet.
    std::array<short, 256> pairOf{};
    short nextPair = 1;
    // Clicks taken from ncurses and not yet handed out, oldest first.
    std::deque<InputEvent> clicks;

    ~Impl() {
        if (pad != nullptr) delwin(pad);
        if (terminal != nullptr) {
            endwin();
            // endwin leaves some of these as they are; sending them again does no harm.
            const FatalSignalRestore& state = fatalSignalRestore;
            writeAll(STDOUT_FILENO, state.bytes.data(), state.length);
            delscreen(terminal);
        }
        fatalSignalRestore.armed = 0;
        if (fatalSignalRestore.haveTty) tcsetattr(STDIN_FILENO, TCSANOW, &fatalSignalRestore.tty);
        removeSignalHandlers();
        fatalSignalRestore.held = false;
    }

    short pairFor(uint8_t attribute) {
        if (!colours) return 0;
        int foreground = attribute & 0x0F;
        int background = (attribute >> 4) & 0x0F;
        short fg = kPcToCurses[static_cast<size_t>(foreground & 7)];
        short bg = kPcToCurses[static_cast<size_t>(background & 7)];
        if (sixteenColours) {
            if (foreground & 8) fg = static_cast<short>(fg + 8);
            if (background & 8) bg = static_cast<short>(bg + 8);
        }
        // Keyed by the colours shown, so that eight-colour terminals with few pairs share them.
        size_t key = static_cast<size_t>(fg * 16 + bg);
        if (pairOf[key] != 0) return pairOf[key];
        if (nextPair >= COLOR_PAIRS) return 0;
        short pair = nextPair++;
        init_pair(pair, fg, bg);
        pairOf[key] = pair;
        return pair;
    }

    attr_t videoAttributes(uint8_t attribute) const {
        bool brightForeground = (attribute & 0x08) != 0;
        if (colours) return (!sixteenColours && brightForeground) ? A_BOLD : A_NORMAL;
        // Without colours, a light background (such as the grey of a window) shows as reverse
        // video.
        attr_t result = brightForeground ? A_BOLD : A_NORMAL;
        if (lightness(attribute >> 4) >= kLightBackground) result |= A_REVERSE;
        return result;
    }

    void draw(const Screen& screen) {
        for (int row = 0; row < kRows; ++row) {
            if (unicode) {
                std::array<cchar_t, kColumns> cells{};
                for (int column = 0; column < kColumns; ++column) {
                    const Cell& cell = screen.at(row, column);
                    char32_t codePoint = cp437ToUnicode(cell.ch);
                    std::array<wchar_t, 2> text{static_cast<wchar_t>(codePoint ? codePoint : U' '),
                                                L'\0'};
                    setcchar(&cells[static_cast<size_t>(column)], text.data(),
                             videoAttributes(cell.attr), pairFor(cell.attr), nullptr);
                }
                mvwadd_wchnstr(pad, row, 0, cells.data(), kColumns);
            } else {
                std::array<chtype, kColumns + 1> cells{};
                for (int column = 0; column < kColumns; ++column) {
                    const Cell& cell = screen.at(row, column);
                    cells[static_cast<size_t>(column)] =
                        lineDrawing[cell.ch] | videoAttributes(cell.attr) |
                        static_cast<chtype>(COLOR_PAIR(pairFor(cell.attr)));
                }
                mvwaddchnstr(pad, row, 0, cells.data(), kColumns);
            }
        }
    }

    void showNotice() {
        werase(stdscr);
        constexpr std::string_view kLine1 = "Glyphary needs a terminal of 80 x 25.";
        constexpr std::string_view kLine2 = "Please enlarge this one.";
        int top = LINES / 2 - 1;
        if (top < 0) top = 0;
        for (std::string_view line : {kLine1, kLine2}) {
            int left = (COLS - static_cast<int>(line.size())) / 2;
            if (left < 0) left = 0;
            mvwaddnstr(stdscr, top++, left, line.data(), static_cast<int>(line.size()));
        }
        wrefresh(stdscr);
        needsClear = true;
    }

    // Shows the pad centred, or the notice while the terminal is too small for it.
    void show() {
        tooSmall = LINES < kRows || COLS < kColumns;
        if (tooSmall) {
            showNotice();
            return;
        }
        if (needsClear) {
            werase(stdscr);
            wnoutrefresh(stdscr);
            touchwin(pad);
            needsClear = false;
        }
        int top = (LINES - kRows) / 2;
        int left = (COLS - kColumns) / 2;
        pnoutrefresh(pad, 0, 0, top, left, top + kRows - 1, left + kColumns - 1);
        doupdate();
    }

    // Queues the clicks of every mouse event ncurses holds. Mouse input that arrives together
    // with more input behind it (a slow link, a busy machine) comes as several queued events for
    // one KEY_MOUSE, and getmouse gives the newest first: taking one would lose the others.
    void takeClicks() {
        std::vector<MEVENT> events;
        for (MEVENT event{}; getmouse(&event) == OK;)
            events.push_back(event);
        for (auto event = events.rbegin(); event != events.rend(); ++event) {
            if (tooSmall || (event->bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) == 0) continue;
            int row = event->y - (LINES - kRows) / 2;
            int column = event->x - (COLS - kColumns) / 2;
            if (row < 0 || row >= kRows || column < 0 || column >= kColumns) continue;
            InputEvent click;
            click.kind = InputEvent::Kind::Click;
            click.row = static_cast<uint8_t>(row);
            click.column = static_cast<uint8_t>(column);
            clicks.push_back(click);
        }
    }

    static bool terminalGone() {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, 0) < 0) return false;
        return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }

    InputEvent nextEvent() {
        for (;;) {
            if (!clicks.empty()) {
                InputEvent click = clicks.front();
                clicks.pop_front();
                return click;
            }
            wint_t code = 0;
            int kind = wget_wch(pad, &code);
            if (kind == ERR) {
                // Nobody is left to answer: end as a hangup does.
                if (terminalGone()) {
                    raise(SIGHUP);
                    std::_Exit(128 + SIGHUP);
                }
                continue;
            }
            if (kind == KEY_CODE_YES) {
                if (code == KEY_RESIZE) {
                    needsClear = true;
                    show();
                    continue;
                }
                if (code == KEY_MOUSE) {
                    takeClicks();
                    continue;
                }
                std::optional<TerminalKey> key = terminalKeyOf(code);
                if (key && !tooSmall) return decodeKey(*key);
                continue;
            }
            std::optional<InputEvent> event = decodeCharacter(static_cast<char32_t>(code));
            if (event && !tooSmall) return *event;
        }
    }
};

std::unique_ptr<TerminalBackend> TerminalBackend::open(std::string& whyNot) {
    FatalSignalRestore& state = fatalSignalRestore;
    if (state.held) {
        whyNot = "the terminal is already in use";
        return nullptr;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        whyNot = "standard input and output must be a terminal";
        return nullptr;
    }
    std::setlocale(LC_ALL, "");

    auto impl = std::make_unique<Impl>();
    state.held = true;
    state.armed = 0;
    state.haveTty = tcgetattr(STDIN_FILENO, &state.tty) == 0;
    // Before ncurses starts, so that it leaves these signals to us.
    installSignalHandlers();
    impl->terminal = newterm(nullptr, stdout, stdin);
    if (impl->terminal == nullptr) {
        const char* term = std::getenv("TERM");
        whyNot = std::string("the terminal type \"") + (term ? term : "") + "\" is not known";
        return nullptr;  // impl's destructor gives the signals back
    }
    set_term(impl->terminal);
    std::string restore = restoreSequence();
    state.length = std::min(restore.size(), state.bytes.size());
    std::memcpy(state.bytes.data(), restore.data(), state.length);
    state.armed = 1;

    cbreak();
    noecho();
    nonl();
    curs_set(0);
    set_escdelay(25);
    impl->unicode = localeIsUtf8();
    if (!impl->unicode) impl->lineDrawing = lineDrawingTable();
    if (has_colors() && start_color() == OK) {
        impl->colours = true;
        impl->sixteenColours = COLORS >= 16;
    }
    impl->pad = newpad(kRows, kColumns);
    if (impl->pad == nullptr) {
        whyNot = "the terminal cannot be set up";
        return nullptr;
    }
    keypad(impl->pad, TRUE);
    mmask_t supported = mousemask(BUTTON1_CLICKED | BUTTON1_PRESSED | BUTTON1_RELEASED, nullptr);
    mouseinterval(0);
    impl->pointer = supported != 0 && has_mouse();
    return std::unique_ptr<TerminalBackend>(new TerminalBackend(std::move(impl)));
}

TerminalBackend::TerminalBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TerminalBackend::~TerminalBackend() = default;

void TerminalBackend::present(const Screen& screen) {
    impl_->draw(screen);
    impl_->show();
}

InputEvent TerminalBackend::nextEvent() {
    return impl_->nextEvent();
}

bool TerminalBackend::pointerAvailable() const {
    return impl_->pointer;
}

}  // namespace host
