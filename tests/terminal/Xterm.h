// Runs the real glyphary binary in a real xterm on a virtual X display (Xvfb), as a person
// would see it: keys and clicks go in through xdotool, and screenshots come out as pixels, so
// that colours can be measured as they are shown.
//
// - xterm is 80 x 25 in DejaVu Sans Mono 11, so the program's screen fills it; a cell's size is
//   measured from the first screenshot (about 9 x 19 pixels, inside a 2-pixel border).
// - Each Xterm starts its own Xvfb on a display number no other X server holds, and ends both
//   processes when it goes.
// - available() says whether the packages are there (xvfb, xterm, xdotool, imagemagick and the
//   DejaVu fonts); tests skip with one line when they are not.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/TempFolder.h"

namespace terminal {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// The WCAG contrast ratio of two colours: (L1 + 0.05) / (L2 + 0.05) of their relative luminance.
double contrast(Rgb a, Rgb b);

struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;  // row by row
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    bool operator==(const Image&) const = default;
};

// The colours of a run of cells: the background is the colour most of its pixels have, the
// foreground the pixel that stands out most from it (a glyph's stroke, where it covers a pixel
// whole).
struct CellColours {
    Rgb foreground, background;
    double ratio() const { return contrast(foreground, background); }
};

class Xterm {
  public:
    static bool available();

    // `term`: the TERM the program runs with inside xterm.
    explicit Xterm(std::vector<std::string> arguments, std::string term = "xterm-256color");
    ~Xterm();
    Xterm(const Xterm&) = delete;
    Xterm& operator=(const Xterm&) = delete;

    // Whether the display, the xterm and its window came up.
    bool started() const { return !window_.empty(); }
    // X key names: Down Return Escape Tab F1...
    void keys(const std::vector<std::string>& names) const;
    void click(int row, int column) const;

    // Waits until the window shows something other than `before` (any screen when nothing is
    // given) and has stayed the same for a moment; nothing when it does not within the bound.
    std::optional<Image> waitForChange(const std::optional<Image>& before = std::nullopt);
    // The cells (row, left..right) of the last screenshot.
    CellColours colours(int row, int left, int right) const;
    // The window's title as the window manager is told it.
    std::string title() const;
    // Writes the last screenshot as PNG.
    bool savePng(const std::filesystem::path& file) const;
    // Waits for xterm to end, as it does when the program has.
    bool waitForExit();

  private:
    std::optional<Image> screenshot() const;
    std::vector<std::string> onDisplay(std::vector<std::string> command) const;

    support::TempFolder folder_;
    std::string display_;
    int server_ = -1;
    int xterm_ = -1;
    std::string window_;
    Image last_;
    int cellWidth_ = 9, cellHeight_ = 19, border_ = 2;
};

}  // namespace terminal

#define GLYPHARY_REQUIRE_XTERM()                                                              \
    if (!terminal::Xterm::available())                                                        \
    GTEST_SKIP() << "no xvfb, xterm, xdotool, imagemagick or fonts-dejavu-core: screenshots " \
                    "skipped"
