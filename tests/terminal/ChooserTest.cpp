// The file chooser and the Options dialog in a real terminal, with drives A: (no diskette), C:
// (the host's drive) and D: mapped: browsing folders and drives, cancelling, choosing a library,
// with the keyboard and with the mouse. What a choice did is checked by what View File shows.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "Tmux.h"
#include "dos/TempFolder.h"
#include "library/LibraryBuilder.h"

namespace {

using terminal::Tmux;

std::vector<uint8_t> libraryWithFont(std::string_view signature, std::string_view font) {
    return support::LibraryBuilder(signature).font(font).block(1, 0, 0, 40).bytes();
}

struct Drives {
    Drives() {
        c.write("QUENDAL/FONTS.FNT", libraryWithFont("MLC", "Standard Roman"));
        c.write("QUENDAL/MONO.FNT", libraryWithFont("A&C", "Mono Courier"));
        // D:\FONTS lists the up entry, ALT.FNT, NEW, SHORT.FNT.
        d.write("FONTS/ALT.FNT", libraryWithFont("A&C", "Alt Gothic"));
        d.write("FONTS/SHORT.FNT", std::string_view("MLC\0\0", 5));
        d.write("FONTS/NEW/ROMAN.FNT", "not a library");
    }
    std::vector<std::string> arguments() const {
        return {"--drive", "A=" + (others.path() / "A").string(),
                "--drive", "C=" + c.path().string(),
                "--drive", "D=" + d.path().string()};
    }
    support::TempFolder c, d, others;  // A: is a folder of `others` that is never made
};

// The chooser's title as it sits on the frame, e.g. "═ D:\FONTS ═".
std::string title(std::string_view path) {
    return "═ " + std::string(path) + " ═";
}

// Waits until the chooser's title shows `path` and its list's first row (row 8, from column
// 12) begins with `firstRow`: the title is drawn above the list, so a capture that shows the new
// title may not show the new list yet.
bool waitForFolder(const Tmux& tmux, std::string_view path, std::string_view firstRow) {
    return tmux.waitFor([&](const std::vector<std::string>& rows) {
        return rows[6].find(title(path)) != std::string::npos &&
               terminal::columns(rows[8], 12, 67).starts_with(firstRow);
    });
}

void openOptions(const Tmux& tmux) {
    ASSERT_TRUE(tmux.waitForText("═ Glyphary ═")) << tmux.dump();
    tmux.keys({"Down", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(tmux.waitForText("Use alternate font file")) << tmux.dump();
}

// From the Options dialog: mark the alternate choice and press Continue; the chooser opens on
// C:\, which holds QUENDAL alone.
void openChooser(const Tmux& tmux) {
    tmux.keys({"Down", "Down", "Enter", "Down", "Enter"});
    ASSERT_TRUE(waitForFolder(tmux, "C:\\", "QUENDAL\\ ")) << tmux.dump();
}

// View File from the menu shows the current library's font; then back to the menu.
void expectLibraryFont(const Tmux& tmux, std::string_view font) {
    ASSERT_TRUE(tmux.waitForText("═ Glyphary ═")) << tmux.dump();
    tmux.keys({"Enter"});
    EXPECT_TRUE(tmux.waitForText("Choose a Font")) << tmux.dump();
    EXPECT_TRUE(tmux.waitForText(font)) << tmux.dump();
    tmux.keys({"Escape"});
    ASSERT_TRUE(tmux.waitForText("═ Glyphary ═")) << tmux.dump();
}

void quit(const Tmux& tmux) {
    tmux.keys({"Escape"});
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
}

TEST(ChooserInTerminal, KeyboardBrowsesFoldersAndDrivesAndCancels) {
    GLYPHARY_REQUIRE_TMUX();
    Drives drives;
    Tmux tmux(drives.arguments());
    openOptions(tmux);
    openChooser(tmux);
    tmux.keys({"Enter"});
    // Four slots of 14 columns; the up entry begins with a blank; folders end in a backslash.
    ASSERT_TRUE(waitForFolder(tmux, "C:\\QUENDAL", " ↑↑↑\\         FONTS.FNT     MONO.FNT    "))
        << tmux.dump();
    tmux.keys({"Enter"});  // the up entry
    ASSERT_TRUE(tmux.waitForText(title("C:\\"))) << tmux.dump();

    // Tab to the buttons; the first steps the drive up.
    tmux.keys({"Tab", "Enter"});
    ASSERT_TRUE(tmux.waitForText(title("D:\\"))) << tmux.dump();
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.waitForText(title("D:\\FONTS"))) << tmux.dump();
    tmux.keys({"Right", "Right", "Enter"});
    ASSERT_TRUE(waitForFolder(tmux, "D:\\FONTS\\NEW", " ↑↑↑\\         ROMAN.FNT    "))
        << tmux.dump();
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.waitForText(title("D:\\FONTS"))) << tmux.dump();

    // Up from D: is A:, which has no diskette: passed over without a word, so C:. Down from
    // C: passes over B: and A: to D:, still in FONTS.
    tmux.keys({"Tab", "Enter"});
    ASSERT_TRUE(tmux.waitForText(title("C:\\"))) << tmux.dump();
    tmux.keys({"Tab", "Right", "Enter"});
    ASSERT_TRUE(tmux.waitForText(title("D:\\FONTS"))) << tmux.dump();
    EXPECT_TRUE(tmux.waitForTextGone("Error")) << tmux.dump();

    // Shift-Tab to the buttons and back, then Cancel: the dialog again, its choice unchanged.
    tmux.keys({"BTab", "BTab", "Tab", "Left", "Enter"});
    ASSERT_TRUE(tmux.waitForTextGone("Change Drive")) << tmux.dump();
    ASSERT_TRUE(tmux.waitForText("Use alternate font file")) << tmux.dump();
    openChooser(tmux);
    tmux.keys({"Escape"});
    ASSERT_TRUE(tmux.waitForTextGone("Change Drive")) << tmux.dump();
    tmux.keys({"Escape"});
    expectLibraryFont(tmux, "Standard Roman");
    quit(tmux);
}

TEST(ChooserInTerminal, MouseOnTheListAndTheButtons) {
    GLYPHARY_REQUIRE_TMUX();
    Drives drives;
    Tmux tmux(drives.arguments());
    ASSERT_TRUE(tmux.waitForText("═ Glyphary ═")) << tmux.dump();
    tmux.click(18, 30);  // Options
    ASSERT_TRUE(tmux.waitForText("Use alternate font file")) << tmux.dump();
    tmux.click(13, 30);  // the alternate choice
    tmux.click(16, 30);  // Continue
    ASSERT_TRUE(tmux.waitForText(title("C:\\"))) << tmux.dump();

    tmux.click(19, 14);  // the up arrow's button
    ASSERT_TRUE(tmux.waitForText(title("D:\\"))) << tmux.dump();
    tmux.click(19, 33);  // the down arrow's button
    ASSERT_TRUE(tmux.waitForText(title("C:\\"))) << tmux.dump();
    tmux.click(19, 14);
    ASSERT_TRUE(tmux.waitForText(title("D:\\"))) << tmux.dump();
    tmux.click(8, 14);  // FONTS, highlighted already: opened
    ASSERT_TRUE(tmux.waitForText(title("D:\\FONTS"))) << tmux.dump();
    tmux.click(19, 55);  // Cancel
    ASSERT_TRUE(tmux.waitForTextGone("Change Drive")) << tmux.dump();

    // The dialog came back; once more, and ALT.FNT by a click to highlight it and one to open.
    ASSERT_TRUE(tmux.waitForText("Use alternate font file")) << tmux.dump();
    tmux.click(16, 30);
    ASSERT_TRUE(tmux.waitForText(title("C:\\"))) << tmux.dump();
    tmux.click(19, 14);
    ASSERT_TRUE(tmux.waitForText(title("D:\\FONTS"))) << tmux.dump();
    tmux.click(8, 28);
    tmux.click(8, 28);
    ASSERT_TRUE(tmux.waitForTextGone("Change Drive")) << tmux.dump();
    expectLibraryFont(tmux, "Alt Gothic");

    // The Options dialog's Cancel by a click keeps it.
    tmux.click(18, 30);
    ASSERT_TRUE(tmux.waitForText("Use alternate font file")) << tmux.dump();
    tmux.click(9, 30);   // the standard library marked...
    tmux.click(16, 50);  // ...and Cancel
    ASSERT_TRUE(tmux.waitForTextGone("Use alternate font file")) << tmux.dump();
    expectLibraryFont(tmux, "Alt Gothic");
    quit(tmux);
}

TEST(OptionsInTerminal, MonospacedLibraryBecomesCurrent) {
    GLYPHARY_REQUIRE_TMUX();
    Drives drives;
    Tmux tmux(drives.arguments());
    openOptions(tmux);
    tmux.keys({"Down", "Enter"});
    ASSERT_TRUE(tmux.waitFor([](const std::vector<std::string>& rows) {
        return terminal::columns(rows[11], 20, 22) == "[√]";
    })) << tmux.dump();
    tmux.keys({"Down", "Down", "Enter"});
    ASSERT_TRUE(tmux.waitForTextGone("Use alternate font file")) << tmux.dump();
    expectLibraryFont(tmux, "Mono Courier");
    quit(tmux);
}

TEST(OptionsInTerminal, ClicksThatArriveTogetherAllCount) {
    GLYPHARY_REQUIRE_TMUX();
    Drives drives;
    Tmux tmux(drives.arguments());
    openOptions(tmux);
    // The program is stopped while the alternate choice and Continue are clicked, so that it
    // reads both clicks at once, as from a slow link.
    ASSERT_TRUE(tmux.signal(SIGSTOP));
    tmux.click(13, 30);
    tmux.click(16, 30);
    tmux.screen();  // a round trip, by which tmux has passed the clicks on
    ASSERT_TRUE(tmux.signal(SIGCONT));
    ASSERT_TRUE(waitForFolder(tmux, "C:\\", "QUENDAL\\ ")) << tmux.dump();
    tmux.keys({"Escape"});
    ASSERT_TRUE(tmux.waitForTextGone("Change Drive")) << tmux.dump();
    tmux.keys({"Escape"});
    expectLibraryFont(tmux, "Standard Roman");
    quit(tmux);
}

TEST(OptionsInTerminal, ShortFileRejectedThenAlternateAccepted) {
    GLYPHARY_REQUIRE_TMUX();
    Drives drives;
    Tmux tmux(drives.arguments());
    openOptions(tmux);
    openChooser(tmux);
    tmux.keys({"Tab", "Enter"});
    ASSERT_TRUE(tmux.waitForText(title("D:\\"))) << tmux.dump();
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.waitForText(title("D:\\FONTS"))) << tmux.dump();
    tmux.keys({"Right", "Right", "Right", "Enter"});  // SHORT.FNT
    ASSERT_TRUE(tmux.waitForText("*** Error: Illegal Auxillary File ***")) << tmux.dump();
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.waitForTextGone("Illegal Auxillary File")) << tmux.dump();

    // The dialog again, the alternate choice still marked; Continue asks for a file again, and
    // D: is still in FONTS.
    ASSERT_TRUE(tmux.waitFor([](const std::vector<std::string>& rows) {
        return terminal::columns(rows[13], 20, 45) == "[√]Use alternate font file";
    })) << tmux.dump();
    tmux.keys({"Down", "Enter"});
    ASSERT_TRUE(tmux.waitForText(title("C:\\"))) << tmux.dump();
    tmux.keys({"Tab", "Enter"});
    ASSERT_TRUE(tmux.waitForText(title("D:\\FONTS"))) << tmux.dump();
    tmux.keys({"Right", "Enter"});  // ALT.FNT
    ASSERT_TRUE(tmux.waitForTextGone("Change Drive")) << tmux.dump();
    expectLibraryFont(tmux, "Alt Gothic");
    quit(tmux);
    // Nothing was created or changed on the drives.
    EXPECT_EQ(drives.d.read("FONTS/SHORT.FNT").size(), 5u);
    EXPECT_FALSE(std::filesystem::exists(drives.others.path() / "A"));
}

}  // namespace
