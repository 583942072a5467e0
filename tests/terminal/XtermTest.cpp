// What a person sees in a real xterm: the colours of every text and frame measured from
// screenshots of the main menu, the Add a Font form and a message box. With the environment
// variable GLYPHARY_SCREENSHOTS set to a folder, the screenshots of the menu and the form are
// kept there as PNG (scripts/screenshots makes the pictures of the README so).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Xterm.h"
#include "dos/TempFolder.h"

namespace {

using terminal::Xterm;

// The least contrast a text or a frame may have on its background.
constexpr double kLeastContrast = 4.5;

struct Pair {
    const char* what;
    int row, left, right;  // cells of one colour pair
};

void expectReadable(const Xterm& xterm, const std::vector<Pair>& pairs) {
    for (const Pair& pair : pairs) {
        terminal::CellColours colours = xterm.colours(pair.row, pair.left, pair.right);
        EXPECT_GE(colours.ratio(), kLeastContrast)
            << pair.what << ": foreground " << int{colours.foreground.r} << ","
            << int{colours.foreground.g} << "," << int{colours.foreground.b} << " on "
            << int{colours.background.r} << "," << int{colours.background.g} << ","
            << int{colours.background.b};
    }
}

void keep(const Xterm& xterm, const char* name) {
    const char* folder = std::getenv("GLYPHARY_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0') return;
    EXPECT_TRUE(xterm.savePng(std::filesystem::path(folder) / name)) << name;
}

TEST(Xterm, EveryTextAndFrameHasContrastOnItsBackground) {
    GLYPHARY_REQUIRE_XTERM();
    support::TempFolder c, d;
    c.makeFolder("QUENDAL");
    d.write("ROMAN.FNT", std::string(700, 'R'));
    Xterm xterm({"--drive", "C=" + c.path().string(), "--drive", "D=" + d.path().string()});
    ASSERT_TRUE(xterm.started());

    std::optional<terminal::Image> menu = xterm.waitForChange();
    ASSERT_TRUE(menu);
    expectReadable(xterm, {
                              {"the menu's title", 3, 33, 42},
                              {"the menu's frame", 12, 16, 16},
                              {"the highlighted button", 6, 31, 46},
                              {"a button", 9, 31, 46},
                          });
    keep(xterm, "main-menu.png");
    // At exactly 80 x 25 the window's title tells the library.
    EXPECT_EQ(xterm.title(), "Glyphary: C:\\QUENDAL\\FONTS.FNT (empty, 0 fonts)");

    // Add A Font, drive D:, ROMAN.FNT: the form, with the name taken from the file.
    xterm.keys({"Down", "Return"});
    ASSERT_TRUE(menu = xterm.waitForChange(menu));
    xterm.keys({"Tab", "Return"});
    ASSERT_TRUE(menu = xterm.waitForChange(menu));
    xterm.keys({"Right", "Return"});
    std::optional<terminal::Image> form = xterm.waitForChange(menu);
    ASSERT_TRUE(form);
    expectReadable(xterm, {
                              {"the form's title", 2, 33, 44},
                              {"the form's frame", 10, 7, 7},
                              {"a label", 5, 8, 16},
                              {"the name field", 5, 22, 26},
                              {"the name field's frame", 4, 21, 43},
                              {"the point sizes", 7, 21, 26},
                              {"a button", 19, 22, 29},
                          });
    keep(xterm, "add-a-font.png");

    // Continue with no point size: a message box.
    xterm.click(19, 24);
    ASSERT_TRUE(xterm.waitForChange(form));
    expectReadable(xterm, {
                              {"the message", 13, 25, 60},
                              {"the message box's frame", 10, 16, 69},
                              {"its button", 15, 36, 44},
                          });

    xterm.keys({"Return"});
    ASSERT_TRUE(xterm.waitForChange());
    xterm.keys({"Escape"});
    ASSERT_TRUE(xterm.waitForChange(form));
    xterm.keys({"Escape"});
    EXPECT_TRUE(xterm.waitForExit());
}

// Without colours the highlight is reverse video: the highlighted button stands out of the
// others, and every label still reads.
TEST(Xterm, WithoutColoursTheHighlightStandsOut) {
    GLYPHARY_REQUIRE_XTERM();
    support::TempFolder c;
    c.makeFolder("QUENDAL");
    Xterm xterm({"--drive", "C=" + c.path().string()}, "vt100");
    ASSERT_TRUE(xterm.started());
    ASSERT_TRUE(xterm.waitForChange());
    expectReadable(xterm, {
                              {"the menu's title", 3, 33, 42},
                              {"the menu's frame", 12, 16, 16},
                              {"the highlighted button", 6, 31, 46},
                              {"a button", 9, 31, 46},
                          });
    terminal::CellColours highlighted = xterm.colours(6, 31, 46);
    terminal::CellColours button = xterm.colours(9, 31, 46);
    EXPECT_GE(terminal::contrast(highlighted.background, button.background), kLeastContrast);
    xterm.keys({"Escape"});
    EXPECT_TRUE(xterm.waitForExit());
}

}  // namespace
