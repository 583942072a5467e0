#include "cli/Progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/Commands.h"
#include "cli/Printable.h"

namespace cli {

namespace {

constexpr auto kQuietTime = std::chrono::milliseconds(500);
constexpr auto kRedrawTime = std::chrono::milliseconds(100);

size_t terminalColumns() {
    struct winsize size {};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

// The columns UTF-8 text takes: one for each character (each byte that does not go on one).
size_t columnsOf(std::string_view text) {
    size_t columns = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
    return columns;
}

// The end of `text` that fits in `columns`, "..." before it when something was left out.
std::string tailIn(std::string_view text, size_t columns) {
    if (columnsOf(text) <= columns) return std::string(text);
    if (columns <= 3) return std::string(columns, '.');
    size_t start = text.size();
    size_t kept = 0;
    while (start > 0 && kept < columns - 3) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) ++kept;
    }
    return "..." + std::string(text.substr(start));
}

}  // namespace

Progress::Progress(const Run& run, std::string_view word, size_t total, bool printsAsItGoes)
    : run_(run),
      word_(word),
      total_(total),
      allowed_(!run.quiet && ::isatty(STDERR_FILENO) == 1 &&
               !(printsAsItGoes && ::isatty(STDOUT_FILENO) == 1)),
      start_(Clock::now()) {
    if (allowed_) run_.progress = this;
}

Progress::~Progress() {
    erase();
    if (run_.progress == this) run_.progress = nullptr;
}

void Progress::at(size_t done, std::string_view current) {
    if (!allowed_) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < kQuietTime || (shownWidth_ > 0 && now - drawn_ < kRedrawTime)) return;
    drawn_ = now;
    const std::string lead =
        word_ + " " + std::to_string(done + 1) + "/" + std::to_string(total_) + ": ";
    const size_t room = terminalColumns() - 1;  // the last column left free, for no wrap
    std::string line = lead.size() < room ? lead + tailIn(printable(current), room - lead.size())
                                          : tailIn(lead, room);
    const size_t width = columnsOf(line);
    // Blanks over what the line before showed beyond this one.
    if (width < shownWidth_) line += std::string(shownWidth_ - width, ' ');
    run_.err << '\r' << line << '\r';
    run_.err.flush();
    shownWidth_ = width;
}

void Progress::erase() {
    if (shownWidth_ == 0) return;
    run_.err << '\r' << std::string(shownWidth_, ' ') << '\r';
    run_.err.flush();
    shownWidth_ = 0;
}

}  // namespace cli
