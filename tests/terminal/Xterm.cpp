/*
 * Runs the program in an xterm on a private Xvfb server, drives it with xdotool, and measures
 * colours from screenshots taken by ImageMagick. The constructor sets display_ and then window_,
 * which the later commands need; those for the display go through onDisplay. A successful
 * waitForChange stores the settled picture in last_ and derives the cell size from it. Call it
 * before colours, which reads last_, and before click if the cells may differ from the default
 * size.
 */
#include "Xterm.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "Process.h"

namespace terminal {

namespace {

// Bounds each waitForChange and each waitForExit separately.
constexpr std::chrono::seconds kTimeout{20};
// The pause between screenshots, and so the least time a screen must hold still to count as
// settled.
constexpr std::chrono::milliseconds kSettle{150};
// Checked as a file because xterm asks for the font by family name, and fontconfig would quietly
// substitute another one.
constexpr std::string_view kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Undoes the sRGB curve: 10 / 255 = 0.039 lies on the straight part and gives about 0.003, while
// 11 / 255 = 0.043 already takes the power.
double linear(uint8_t channel) {
    double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white 1.
double luminance(Rgb c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// Gives the colour an ordered key for std::map, since Rgb has only equality: {1, 2, 3} becomes
// 0x010203.
uint32_t packed(Rgb c) {
    return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

// A binary PPM (P6) with a maximum of 255, as ImageMagick writes it.
std::optional<Image> readPpm(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    Image image;
    int maximum = 0;
    // The sizes are checked before they are multiplied into a buffer size.
    if (!(in >> magic >> image.width >> image.height >> maximum) || magic != "P6" ||
        maximum != 255 || image.width <= 0 || image.height <= 0) {
        return std::nullopt;
    }
    in.get();  // the one blank before the pixels
    std::vector<char> bytes(static_cast<size_t>(image.width * image.height * 3));
    // A file shorter than its header promises counts as no picture.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
    image.pixels.resize(bytes.size() / 3);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        // Where char is signed, a byte of 200 is held as -56; the cast brings 200 back.
        image.pixels[i] =
            Rgb{static_cast<uint8_t>(bytes[3 * i]), static_cast<uint8_t>(bytes[3 * i + 1]),
                static_cast<uint8_t>(bytes[3 * i + 2])};
    }
    return image;
}

bool exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

}  // namespace

double contrast(Rgb a, Rgb b) {
    double la = luminance(a), lb = luminance(b);
    // With the lighter colour on top the order of the arguments does not matter: the ratio runs
    // from 1 to 1.05 / 0.05 = 21.
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

bool Xterm::available() {
    return runProcess({"sh", "-c",
                       "command -v Xvfb && command -v xterm && command -v xdotool && "
                       "command -v import && command -v convert"})
                   .status == 0 &&
           exists(std::string(kFont));
}

Xterm::Xterm(std::vector<std::string> arguments, std::string term) {
    // A display number that no other X server holds, tried upwards from one of this process's.
    for (int n = 100 + getpid() % 400, tries = 0; tries < 20 && server_ < 0; ++n, ++tries) {
        // Process 1234 starts at 100 + 34 = 134 and tries up to 153.
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (exists(socket) || exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
        int pid = startProcess(
            {"Xvfb", ":" + std::to_string(n), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (running(pid) && !exists(socket) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Both are needed: if another server took the number after the check above, the socket
        // exists but this Xvfb has ended, and the next number is tried.
        if (running(pid) && exists(socket)) {
            server_ = pid;
            display_ = ":" + std::to_string(n);
        } else {
            stopProcess(pid);
        }
    }
    // window_ stays empty, so started() is false.
    if (server_ < 0) return;
    // The window is found by its instance name, since the program sets its title.
    const std::string title = "glyphary-" + std::to_string(getpid());
    // The first env points xterm at the display; the second, after -e, replaces the TERM that
    // xterm sets for its child. Everything after -e is the program's command line, so its
    // arguments must come last.
    std::vector<std::string> command = {"env",
                                        "DISPLAY=" + display_,
                                        "xterm",
                                        "-title",
                                        title,
                                        "-name",
                                        title,
                                        "-geometry",
                                        "80x25",
                                        "-fa",
                                        "DejaVu Sans Mono",
                                        "-fs",
                                        "11",
                                        "+sb",
                                        "-e",
                                        "env",
                                        "TERM=" + term,
                                        "LC_ALL=C.UTF-8",
                                        GLYPHARY_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    xterm_ = startProcess(command);
    // Waits for the window to appear, at most 10 seconds.
    std::vector<std::string> found = onDisplay(
        {"timeout", "10", "xdotool", "search", "--sync", "--classname", "^" + title + "$"});
    if (!found.empty()) window_ = found.front();
}

Xterm::~Xterm() {
    stopProcess(xterm_);
    stopProcess(server_);
}

// The exit status is dropped, so callers see a failed command only through missing output.
std::vector<std::string> Xterm::onDisplay(std::vector<std::string> command) const {
    command.insert(command.begin(), {"env", "DISPLAY=" + display_});
    std::istringstream out(runProcess(command).out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);)
        lines.push_back(line);
    return lines;
}

void Xterm::keys(const std::vector<std::string>& names) const {
    // The focus comes first because key, given no window, types into the focused one.
    std::vector<std::string> command = {"xdotool", "windowfocus", "--sync", window_,
                                        "key",     "--delay",     "40"};
    command.insert(command.end(), names.begin(), names.end());
    onDisplay(command);
}

std::string Xterm::title() const {
    std::vector<std::string> lines = onDisplay({"xdotool", "getwindowname", window_});
    return lines.empty() ? std::string() : lines.front();
}

void Xterm::click(int row, int column) const {
    // Rows and columns count from 0, and the click lands mid-cell: row 19, column 24 with 9 x 19
    // cells is x = 2 + 216 + 4 = 222, y = 2 + 361 + 9 = 372.
    const int x = border_ + cellWidth_ * column + cellWidth_ / 2;
    const int y = border_ + cellHeight_ * row + cellHeight_ / 2;
    onDisplay({"xdotool", "mousemove", "--window", window_, std::to_string(x), std::to_string(y),
               "click", "1"});
}

std::optional<Image> Xterm::screenshot() const {
    std::filesystem::path file = folder_.path() / "shot.ppm";
    onDisplay({"import", "-window", window_, "-depth", "8", "ppm:" + file.string()});
    return readPpm(file);
}

std::optional<Image> Xterm::waitForChange(const std::optional<Image>& before) {
    auto deadline = std::chrono::steady_clock::now() + kTimeout;
    std::optional<Image> previous;
    while (std::chrono::steady_clock::now() < deadline) {
        std::optional<Image> shot = screenshot();
        // Two equal shots that differ from `before` are needed: with A before, the shots A, B, C,
        // C return C, and the half-drawn B is passed over.
        if (shot && !(before && *shot == *before)) {
            if (previous && *shot == *previous) {
                last_ = *shot;
                // The screen fills the window, inside its border.
                cellWidth_ = (last_.width - 2 * border_) / 80;
                // A window of 724 x 479 pixels gives cells of 720 / 80 = 9 by 475 / 25 = 19.
                cellHeight_ = (last_.height - 2 * border_) / 25;
                return last_;
            }
            previous = std::move(shot);
        }
        std::this_thread::sleep_for(kSettle);
    }
    return std::nullopt;
}

CellColours Xterm::colours(int row, int left, int right) const {
    std::map<uint32_t, int> counts;
    std::vector<Rgb> pixels;
    // `right` is inclusive, hence the + 1 in the inner loop.
    for (int y = border_ + cellHeight_ * row; y < border_ + cellHeight_ * (row + 1); ++y) {
        for (int x = border_ + cellWidth_ * left; x < border_ + cellWidth_ * (right + 1); ++x) {
            if (x >= last_.width || y >= last_.height) continue;
            pixels.push_back(last_.at(x, y));
            ++counts[packed(pixels.back())];
        }
    }
    CellColours result;
    int most = -1;
    for (Rgb pixel : pixels) {
        // On a tie the colour met first wins.
        if (counts[packed(pixel)] > most) {
            most = counts[packed(pixel)];
            result.background = pixel;
        }
    }
    // Starts at a ratio of 1, which a run of one colour keeps; ratio() below follows each new
    // foreground, so the loop climbs to the greatest contrast.
    result.foreground = result.background;
    for (Rgb pixel : pixels) {
        if (contrast(pixel, result.background) > result.ratio()) result.foreground = pixel;
    }
    return result;
}

bool Xterm::savePng(const std::filesystem::path& file) const {
    // Converts the file of the newest screenshot, which after a successful waitForChange has the
    // same pixels as last_.
    return runProcess({"convert", (folder_.path() / "shot.ppm").string(), file.string()}).status ==
           0;
}

bool Xterm::waitForExit() {
    auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (running(xterm_)) {
        // On a timeout xterm is left running for the destructor to stop.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace terminal
