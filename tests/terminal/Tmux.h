// Runs the real glyphary binary in a terminal that tmux emulates, as a person at an 80 x 25
// terminal would use it: keys and mouse clicks go in, the text of the screen comes out.
//
//   TEST(Something, Works) {
//       GLYPHARY_REQUIRE_TMUX();
//       support::TempFolder drive;
//       terminal::Tmux tmux({"--drive", "C=" + drive.path().string()});
//       ASSERT_TRUE(tmux.waitForText(" Glyphary ")) << tmux.dump();
//       EXPECT_EQ(tmux.region(3, 16, 18), "╔══");
//       tmux.keys({"Escape"});
//       EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
//   }
//
// - Each Tmux starts its own tmux server on a socket in a private folder (no other test and no
//   tmux of the developer is ever touched) and kills it when it goes.
// - The program runs under a small shell wrapper that writes its exit status to a file and then
//   keeps the pane open, so that after the program has ended the pane still shows what it left
//   and modes() tells whether the terminal was put back.
// - keys() takes tmux's key names: Enter Escape Tab BTab (Shift-Tab) F1 Up Down Left Right Home
//   End PPage NPage DC (Delete) BSpace. type() sends text as it stands. click() sends the press
//   and release of the left button as the terminal type in use reports them (X10 for tmux and
//   screen, SGR for xterm), at least 0.6 s after the click before it, as a person's separate
//   clicks come: quicker, the program would take it for the second click of a double-click.
//   doubleClick() sends two clicks as SGR reports, the second `gap` after the first.
// - Rows and columns are counted from 0; a row's text is padded with blanks to the full width, and
//   region() counts columns in characters, not bytes, so box drawing compares as it looks.
// - Every wait polls the pane and gives up after the options' timeout, returning false or
//   nothing; tests then fail with dump() to show what was on the screen. A screen meets a wait
//   only when two captures in a row agree, so that a wait never takes a half-drawn screen, and
//   the reads that follow it see the screen the wait saw. waitForExit() returns once tmux has
//   taken in all that the program wrote, so modes() and screen() show what it left.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/TempFolder.h"

namespace terminal {

struct TmuxOptions {
    int columns = 80;
    int rows = 25;
    std::string term = "tmux-256color";  // TERM inside the pane; empty: TERM unset
    std::string locale = "C.UTF-8";      // LC_ALL inside the pane
    // Where the program starts; empty: the harness's private folder.
    std::filesystem::path workingFolder;
    // The bound of every wait: generous, since a loaded machine may be slow to start or redraw.
    std::chrono::milliseconds timeout{20000};
    // When set: the pane's title before the program starts, and the program's end waits for
    // titleAtExit() to read the title it gave back.
    std::string titleBefore;
};

// The terminal modes that a program can leave behind, as tmux sees them.
struct TerminalModes {
    bool alternateScreen = false;
    bool mouseReporting = false;
    bool keypad = false;  // application keypad or cursor keys
    bool cursorVisible = false;
};

class Tmux {
  public:
    // Whether tmux can be run here.
    static bool available();

    // Starts glyphary with `arguments`; started() says whether the session came up.
    explicit Tmux(std::vector<std::string> arguments, TmuxOptions options = {});
    ~Tmux();
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    bool started() const { return started_; }

    void keys(std::initializer_list<std::string_view> names) const;
    void type(std::string_view text) const;
    void click(int row, int column) const;
    // How long after the first click the second was sent (more than `gap` on a slow machine).
    std::chrono::milliseconds doubleClick(
        int row, int column, std::chrono::milliseconds gap = std::chrono::milliseconds(100)) const;
    // Raw bytes as the terminal would send them.
    void sendBytes(std::string_view bytes) const;
    void resize(int columns, int rows);

    // The pane as it is now: one string per row, padded to the pane's width.
    std::vector<std::string> screen() const;
    // Columns `left` to `right` (inclusive) of `row` of the pane as it is now.
    std::string region(int row, int left, int right) const;
    // The whole pane with row numbers, for failure messages.
    std::string dump() const;

    // Waits until `text` appears anywhere on the pane.
    bool waitForText(std::string_view text) const;
    // Waits until `text` is nowhere on the pane.
    bool waitForTextGone(std::string_view text) const;
    // Waits until `check` holds for the pane's rows.
    bool waitFor(const std::function<bool(const std::vector<std::string>&)>& check) const;
    // Waits for the program to end; its exit status (128 + n after signal n).
    std::optional<int> waitForExit() const;
    // The pane's title as the program set it.
    std::string paneTitle() const;
    // With the options' titleBefore: waits for the program to end and gives the pane's title
    // as the program left it; nothing when it did not end.
    std::optional<std::string> titleAtExit() const;

    // From now on, keeps every byte the program writes to the terminal; output() gives them.
    void recordOutput() const;
    std::string output() const;

    // Sends `signalNumber` to the program; false when it has not started or has gone.
    bool signal(int signalNumber) const;
    TerminalModes modes() const;
    const std::filesystem::path& folder() const { return folder_.path(); }

  private:
    int tmux(const std::vector<std::string>& arguments, std::string* out = nullptr) const;

    support::TempFolder folder_;
    TmuxOptions options_;
    std::string socket_;
    bool started_ = false;
    mutable std::chrono::steady_clock::time_point lastClick_{};
};

// Expects the terminal as the program found it: no alternate screen, mouse reporting or keypad
// mode left on, and the cursor shown.
inline void expectTerminalRestored(const Tmux& tmux) {
    TerminalModes modes = tmux.modes();
    EXPECT_FALSE(modes.alternateScreen);
    EXPECT_FALSE(modes.mouseReporting);
    EXPECT_FALSE(modes.keypad);
    EXPECT_TRUE(modes.cursorVisible);
}

// Columns `left` to `right` of a UTF-8 line, counted in characters.
std::string columns(std::string_view line, int left, int right);

}  // namespace terminal

#define GLYPHARY_REQUIRE_TMUX() \
    if (!terminal::Tmux::available()) GTEST_SKIP() << "tmux is not installed"
