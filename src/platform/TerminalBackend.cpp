#include "platform/TerminalBackend.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/HostServices.h"
#include "platform/TerminalGlyphs.h"
#include "platform/TerminalInfo.h"
#include "platform/TerminalInput.h"
#include "platform/TerminalSignals.h"

namespace platform {

namespace {

// How long an Esc waits for the rest of a sequence before it counts as the Esc key.
constexpr long kEscDelayMs = 25;

// When input came, for the double-click and the typed search: milliseconds of the steady clock.
uint64_t steadyMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

bool localeIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr) return false;
    std::string_view name(codeset);
    return name == "UTF-8" || name == "utf8" || name == "UTF8";
}

// The terminal colour of each of the eight PC colours.
constexpr std::array<int, 8> kPcToTerminal{0, 4, 2, 6, 1, 5, 3, 7};

// How a cell is shown: colours (-1 for the terminal's own) and modes.
struct Style {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool reverse = false;
    bool operator==(const Style&) const = default;
};

// The status line: black on cyan.
constexpr uint8_t kStatusAttribute = 0x30;

// The characters of a UTF-8 text; a byte that begins no whole character is left out.
std::vector<char32_t> characters(std::string_view text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t ch = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
        bool whole = lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4 && i + length <= text.size());
        for (size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            whole = (next & 0xC0) == 0x80;
            ch = (ch << 6) | (next & 0x3Fu);
        }
        if (whole) out.push_back(ch);
        i += whole ? length : 1;
    }
    return out;
}

// Control characters (C0, DEL and C1) would end a title early or drive the terminal.
bool isControl(char32_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
}

}  // namespace

struct TerminalBackend::Impl {
    TerminalInfo info;
    const StopSignals* stop = nullptr;
    bool unicode = false;
    int rows = 0, columns = 0;  // of the terminal
    int top = 0, left = 0;      // where the screen's cell (0, 0) is on it
    bool tooSmall = false;
    bool quitAsked = false;  // q or Esc at the notice of a terminal too small
    bool needsClear = true;
    StatusText status;
    TitleText title;
    std::optional<std::string> titleShown;  // the title last set, once one has been
    host::Screen last;
    bool haveScreen = false;
    // What the terminal shows of the screen and the status line below it, to send only changes.
    std::array<host::Cell, host::kColumns * host::kRows> shown{};
    std::array<char32_t, host::kColumns> statusShown{};
    bool shownValid = false;
    TerminalDecoder decoder{false};
    std::deque<host::InputEvent> pending;
    std::string out;  // bytes not yet sent
    Style style;      // the style the terminal is in
    bool lineDrawing = false;
    int cursorRow = -1, cursorColumn = -1;

    ~Impl() { releaseTerminal(); }

    void flush() {
        writeToTerminal(out);
        out.clear();
    }

    void readSize() {
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
            rows = size.ws_row;
            columns = size.ws_col;
        } else {
            rows = info.rows;
            columns = info.columns;
        }
        tooSmall = rows < host::kRows || columns < host::kColumns;
        top = std::max((rows - host::kRows) / 2, 0);
        left = std::max((columns - host::kColumns) / 2, 0);
        needsClear = true;
    }

    Style styleOf(uint8_t attribute) const {
        const int foreground = attribute & 0x0F;
        const int background = (attribute >> 4) & 0x0F;
        Style s;
        if (info.colours >= 8) {
            const bool sixteen = info.colours >= 16;
            s.foreground = kPcToTerminal[static_cast<size_t>(foreground & 7)];
            s.background = kPcToTerminal[static_cast<size_t>(background & 7)];
            if (sixteen && (foreground & 8)) s.foreground += 8;
            if (sixteen && (background & 8)) s.background += 8;
            s.bold = !sixteen && (foreground & 8);
        } else {
            // Without colours the windows, buttons and boxes show in reverse video, and what
            // is highlighted on blue (and the blue desktop) does not: the highlight stands out
            // of every window.
            s.reverse = (background & 7) > 1;
            s.bold = (foreground & 8) != 0;
        }
        return s;
    }

    void setStyle(const Style& wanted) {
        if (wanted == style) return;
        if (lineDrawing) out += info.exitLineDrawing;
        lineDrawing = false;
        out += info.resetAttributes;
        if (wanted.bold) out += info.bold;
        if (wanted.reverse) out += info.reverse;
        if (wanted.foreground >= 0) out += info.foreground(wanted.foreground);
        if (wanted.background >= 0) out += info.background(wanted.background);
        style = wanted;
    }

    void setLineDrawing(bool on) {
        if (on == lineDrawing) return;
        out += on ? info.enterLineDrawing : info.exitLineDrawing;
        lineDrawing = on;
    }

    void moveTo(int row, int column) {
        if (row == cursorRow && column == cursorColumn) return;
        out += info.moveTo(row, column);
        cursorRow = row;
        cursorColumn = column;
    }

    // Sends one cell at the terminal's (row, column).
    void sendCell(int row, int column, const host::Cell& cell) {
        moveTo(row, column);
        if (unicode) {
            setStyle(styleOf(cell.attr));
            out += host::utf8(host::cp437ToUnicode(cell.ch));
        } else {
            GlyphFallback glyph = glyphFallback(cell.ch);
            if (glyph.swapColours) {
                auto swapped = static_cast<uint8_t>((cell.attr << 4) | (cell.attr >> 4));
                setStyle(styleOf(swapped));
                setLineDrawing(false);
                out += ' ';
            } else {
                setStyle(styleOf(cell.attr));
                char drawn = glyph.lineDrawing != 0
                                 ? info.lineDrawing[static_cast<unsigned char>(glyph.lineDrawing)]
                                 : '\0';
                setLineDrawing(drawn != '\0');
                out += drawn != '\0' ? drawn : glyph.ascii;
            }
        }
        // Past the terminal's last column the cursor's place is the terminal's to decide.
        cursorColumn = column + 1 < columns ? column + 1 : -1;
    }

    void clearTerminal() {
        setStyle(Style{});
        setLineDrawing(false);
        out += info.clear;
        cursorRow = cursorColumn = -1;
        shownValid = false;
        needsClear = false;
    }

    // What a terminal too small for the screen shows: its size, the size needed, and the way
    // out, since the program's own Quit cannot be reached there.
    void showNotice() {
        clearTerminal();
        const std::string lines[] = {
            "Glyphary needs a terminal of " + std::to_string(host::kColumns) + " x " +
                std::to_string(host::kRows) + ".",
            "This one is " + std::to_string(columns) + " x " + std::to_string(rows) + ".",
            "Enlarge it, or press q or Esc to quit.",
        };
        int row = std::max(rows / 2 - 1, 0);
        for (std::string_view line : lines) {
            if (row >= rows) break;
            int column = std::max((columns - static_cast<int>(line.size())) / 2, 0);
            moveTo(row++, column);
            out += line.substr(0, static_cast<size_t>(std::max(columns - column, 0)));
            cursorRow = cursorColumn = -1;
        }
    }

    // The characters of the status line: its text, padded with blanks.
    std::array<char32_t, host::kColumns> statusCharacters() const {
        std::array<char32_t, host::kColumns> line;
        line.fill(U' ');
        if (!status) return line;
        const std::vector<char32_t> text = characters(status(unicode));
        for (size_t i = 0; i < text.size() && i < line.size(); ++i)
            line[i] = isControl(text[i]) || (!unicode && text[i] >= 0x80) ? U' ' : text[i];
        return line;
    }

    void drawStatus() {
        const std::array<char32_t, host::kColumns> line = statusCharacters();
        for (int column = 0; column < host::kColumns; ++column) {
            char32_t& before = statusShown[static_cast<size_t>(column)];
            const char32_t ch = line[static_cast<size_t>(column)];
            if (shownValid && before == ch) continue;
            moveTo(top + host::kRows, left + column);
            setStyle(styleOf(kStatusAttribute));
            setLineDrawing(false);
            out += host::utf8(ch);
            cursorColumn = left + column + 1 < columns ? left + column + 1 : -1;
            before = ch;
        }
    }

    // Sets the window title where the terminal shows one and the text has changed.
    void setTitle() {
        if (!title || info.titleStart.empty()) return;
        std::string text;
        for (char32_t ch : characters(title(unicode)))
            if (!isControl(ch) && (unicode || ch < 0x80)) text += host::utf8(ch);
        if (titleShown == text) return;
        out += info.titleStart + text + info.titleEnd;
        titleShown = std::move(text);
    }

    void draw() {
        setTitle();
        if (needsClear) {
            if (tooSmall) {
                showNotice();
                flush();
                return;
            }
            clearTerminal();
        }
        if (tooSmall || !haveScreen) return;
        // Where a window opened or closed, every cell is sent again: some terminals leave the
        // faint edges of glyphs that are gone in the cells beside them, unless those are drawn
        // anew too.
        int changed = 0;
        for (int row = 0; row < host::kRows; ++row) {
            for (int column = 0; column < host::kColumns; ++column)
                changed += shown[static_cast<size_t>(row * host::kColumns + column)] ==
                                   last.at(row, column)
                               ? 0
                               : 1;
        }
        if (changed > host::kRows * host::kColumns / 4) shownValid = false;
        auto update = [this](int row, int column, const host::Cell& cell) {
            host::Cell& before = shown[static_cast<size_t>(row * host::kColumns + column)];
            if (shownValid && before == cell) return;
            sendCell(top + row, left + column, cell);
            before = cell;
        };
        for (int row = 0; row < host::kRows; ++row) {
            for (int column = 0; column < host::kColumns; ++column)
                update(row, column, last.at(row, column));
        }
        // The status line needs a row below the screen.
        if (top + host::kRows < rows) drawStatus();
        shownValid = true;
        setStyle(Style{});
        setLineDrawing(false);
        flush();
    }

    void take(const TerminalEvent& event, uint64_t time) {
        if (tooSmall) {
            // Only the notice's own keys count there.
            const bool leave = event.kind == TerminalEvent::Kind::Key &&
                               (event.scan == host::kScanEsc || event.ch == 'q' || event.ch == 'Q');
            quitAsked = quitAsked || leave;
            return;
        }
        host::InputEvent input;
        input.time = time;
        if (event.kind == TerminalEvent::Kind::Key) {
            input.ch = event.ch;
            input.scan = event.scan;
            pending.push_back(input);
            return;
        }
        const int row = event.row - top, column = event.column - left;
        if (row < 0 || row >= host::kRows || column < 0 || column >= host::kColumns) return;
        input.kind = event.kind == TerminalEvent::Kind::Click ? host::InputEvent::Kind::Click
                     : event.kind == TerminalEvent::Kind::WheelUp
                         ? host::InputEvent::Kind::WheelUp
                         : host::InputEvent::Kind::WheelDown;
        input.row = static_cast<uint8_t>(row);
        input.column = static_cast<uint8_t>(column);
        pending.push_back(input);
    }

    // Waits for input, a change of size or a stop signal; false when the terminal is gone.
    bool waitAndRead() {
        std::array<pollfd, 2> watched{pollfd{STDIN_FILENO, POLLIN, 0},
                                      pollfd{stop ? stop->wakeDescriptor() : -1, POLLIN, 0}};
        timespec escDelay{0, kEscDelayMs * 1000000L};
        int ready = ppoll(watched.data(), stop ? 2 : 1, decoder.waiting() ? &escDelay : nullptr,
                          &waitMask());
        if (ready < 0) return errno == EINTR || errno == EAGAIN;
        std::vector<TerminalEvent> events;
        if (ready == 0) decoder.timeout(events);
        if (watched[0].revents & POLLIN) {
            std::array<uint8_t, 256> bytes{};
            ssize_t count = ::read(STDIN_FILENO, bytes.data(), bytes.size());
            if (count == 0) return false;
            if (count < 0) return errno == EINTR || errno == EAGAIN;
            for (ssize_t i = 0; i < count; ++i)
                decoder.feed(bytes[static_cast<size_t>(i)], events);
        } else if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            return false;
        }
        const uint64_t time = steadyMilliseconds();
        for (const TerminalEvent& event : events)
            take(event, time);
        return true;
    }

    host::InputEvent nextEvent() {
        for (;;) {
            if (stop != nullptr && stop->pending() != 0) throw host::StopRequested(stop->pending());
            if (quitAsked) throw host::QuitRequested{};
            if (!pending.empty()) {
                host::InputEvent event = pending.front();
                pending.pop_front();
                return event;
            }
            if (takeResize()) {
                // What is half read was typed at what the terminal showed before (perhaps the
                // notice, where keys count for nothing).
                decoder = TerminalDecoder(unicode, info.escHeldBack);
                readSize();
                draw();
            }
            // Nobody is left to answer: the program ends as at a hangup.
            if (!waitAndRead()) throw host::StopRequested(SIGHUP);
        }
    }
};

Result<std::unique_ptr<TerminalBackend>> TerminalBackend::open(const StopSignals* stop) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return {.why = "standard input and output must be a terminal"};
    // Only the character set is the user's to choose: loading every other category of the
    // locale would cost the start-up and change nothing the program does.
    std::setlocale(LC_CTYPE, "");
    Result<TerminalInfo> info = readTerminalInfo();
    if (!info.ok()) return {.why = info.why};
    if (!holdTerminal(stop == nullptr)) return {.why = "the terminal is already in use"};

    auto impl = std::make_unique<Impl>();
    impl->info = std::move(info.value);
    impl->stop = stop;
    impl->unicode = localeIsUtf8();
    impl->decoder = TerminalDecoder(impl->unicode, impl->info.escHeldBack);

    const TerminalInfo& caps = impl->info;
    // The pointer's presses and wheel, reported as SGR where the terminal knows it.
    constexpr std::string_view kMouseOn = "\033[?1000h\033[?1006h";
    constexpr std::string_view kMouseOff = "\033[?1000l\033[?1002l\033[?1003l\033[?1006l";
    // The title from before is kept on the terminal's title stack, and given back last.
    armRestore(caps.resetAttributes + caps.exitLineDrawing + caps.showCursor + caps.keypadOff +
               (caps.mouse ? std::string(kMouseOff) : "") + caps.exitScreen + caps.titleGone +
               caps.titlePop);
    readKeysOneByOne();
    impl->out = caps.titlePush + caps.enterScreen + caps.hideCursor + caps.keypadOn +
                (caps.mouse ? std::string(kMouseOn) : "");
    impl->readSize();
    impl->flush();
    return {.value = std::unique_ptr<TerminalBackend>(new TerminalBackend(std::move(impl)))};
}

TerminalBackend::TerminalBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TerminalBackend::~TerminalBackend() = default;

void TerminalBackend::setStatusText(StatusText status) {
    impl_->status = std::move(status);
}

void TerminalBackend::setTitleText(TitleText title) {
    impl_->title = std::move(title);
}

void TerminalBackend::present(const host::Screen& screen) {
    impl_->last = screen;
    impl_->haveScreen = true;
    impl_->draw();
}

host::InputEvent TerminalBackend::nextEvent() {
    return impl_->nextEvent();
}

bool TerminalBackend::pointerAvailable() const {
    return impl_->info.mouse;
}

}  // namespace platform
