// Every row of the message table, and the NO-fonts text, as the boxes show them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "library/Messages.h"
#include "shell/ShellRig.h"

namespace {

using support::ShellRig;

// The characters of screen row `row`, one byte a cell.
std::string rowBytes(const host::Screen& screen, int row) {
    std::string bytes;
    for (int column = 0; column < host::kColumns; ++column)
        bytes += static_cast<char>(screen.at(row, column).ch);
    return bytes;
}

// Every message, and the NO-fonts text, stands inside its box with a blank before the right
// frame. A text that fits where the box puts it stays there; a longer one is centred.
TEST(Boxes, EveryTextStandsInsideItsFrame) {
    struct Case {
        std::string text;
        int right;      // the box's right frame
        int preferred;  // where the box puts its text
        std::function<void(shell::Shell&)> show;
    };
    std::vector<Case> cases;
    for (size_t row = 1; row < library::kMessageTable.size(); ++row)
        cases.push_back({std::string(library::kMessageTable[row]), 70, 25, [row](shell::Shell& sh) {
                             shell::showMessage(
                                 sh, library::messageText(static_cast<library::Message>(row)));
                         }});
    cases.push_back({std::string(library::kNoFontsText), 64, 30,
                     [](shell::Shell& sh) { shell::showNoFontsBox(sh, library::kNoFontsText); }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ShellRig rig;  // no keys: the box is still up when the script runs out
        rig.startUp();
        EXPECT_THROW(c.show(rig.shell), host::ScriptEnded);
        const host::Screen& screen = rig.virtualHost.screen();
        const std::string line = rowBytes(screen, 13);
        const size_t at = line.find(c.text);
        ASSERT_NE(at, std::string::npos) << line;
        const int first = static_cast<int>(at), last = first + static_cast<int>(c.text.size()) - 1;
        EXPECT_EQ(screen.at(13, c.right), screen.at(12, c.right)) << "the frame is whole";
        EXPECT_EQ(screen.at(13, 15), screen.at(12, 15));
        EXPECT_EQ(line.substr(16, static_cast<size_t>(first - 16)),
                  std::string(static_cast<size_t>(first - 16), ' '));
        EXPECT_LE(last, c.right - 2) << "a blank before the frame";
        if (c.preferred + static_cast<int>(c.text.size()) <= c.right - 1) {
            EXPECT_EQ(first, c.preferred);
        } else {
            EXPECT_LE(std::abs((first - 16) - (c.right - 1 - last)), 1) << "centred";
        }
    }
}

}  // namespace
