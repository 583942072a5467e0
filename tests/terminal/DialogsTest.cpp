// What a person sees of the dialogs in a real terminal: boxes whose frames stay whole around a
// long text, the busy notice only while a rewrite works, the file chooser's list under the
// mouse wheel with its marks, and "?" for help.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Tmux.h"
#include "dos/TempFolder.h"
#include "library/LibraryBuilder.h"

namespace {

using support::LibraryBuilder;
using terminal::Tmux;

constexpr std::string_view kLibrary = "QUENDAL/FONTS.FNT";
constexpr std::string_view kMenuTitle = "═ Glyphary ═";

struct Session {
    explicit Session(const std::vector<uint8_t>& library) : tmux(arguments(library)) {}
    std::vector<std::string> arguments(const std::vector<uint8_t>& library) {
        drive.write(kLibrary, library);
        drive.write("A.FNT", support::patternData(50, 3));
        return {"--drive", "C=" + drive.path().string()};
    }
    // The text on `row` has a blank before the right frame at `right`, whose glyph is the one
    // on the row above.
    void expectFrameWhole(int row, int right) const {
        EXPECT_EQ(tmux.region(row, right, right), tmux.region(row - 1, right, right))
            << tmux.dump();
        EXPECT_EQ(tmux.region(row, right - 1, right - 1), " ") << tmux.dump();
    }
    void quit() const {
        ASSERT_TRUE(tmux.waitForText(kMenuTitle)) << tmux.dump();
        tmux.keys({"Escape"});
        EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
    }

    support::TempFolder drive;
    Tmux tmux;
};

std::vector<uint8_t> oneFont() {
    return LibraryBuilder().font("Roman").block(1, 0, 0, 300).bytes();
}

TEST(BoxesInTerminal, ALongMessageAndTheNoFontsTextLeaveTheFrameWhole) {
    GLYPHARY_REQUIRE_TMUX();
    Session s(LibraryBuilder().bytes());
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    s.tmux.keys({"Enter"});  // View File on a library without fonts
    ASSERT_TRUE(s.tmux.waitForText("Your Font File has NO fonts in it!")) << s.tmux.dump();
    s.expectFrameWhole(13, 64);
    s.tmux.keys({"Enter"});

    // Add A Font with A.FNT, a size and no Proportional answer: Continue gives row 3.
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    s.tmux.keys({"Down", "Enter"});
    ASSERT_TRUE(s.tmux.waitForText("Change Drive")) << s.tmux.dump();
    s.tmux.keys({"Enter"});
    ASSERT_TRUE(s.tmux.waitForText("Add a Font")) << s.tmux.dump();
    s.tmux.keys({"Down", "Enter", "Up", "Up", "Enter"});
    ASSERT_TRUE(s.tmux.waitForText("*** Error: Proportional Flag Not Specified ***"))
        << s.tmux.dump();
    s.expectFrameWhole(13, 70);
    s.tmux.keys({"Enter", "Escape"});
    s.quit();
}

// The notice goes up only once the library is open and being copied, and is gone before a
// message box: a library that cannot be written shows none at all.
TEST(BusyNoticeInTerminal, RemoveAFontShowsItOnlyWhileItWorks) {
    GLYPHARY_REQUIRE_TMUX();
    for (bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "a library that can be written" : "a read-only library");
        Session s(LibraryBuilder().font("Roman").block(1, 0, 0, 300).block(1, 1, 0, 200).bytes());
        if (!writable)
            std::filesystem::permissions(s.drive.path() / kLibrary,
                                         std::filesystem::perms::owner_read);
        ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
        s.tmux.recordOutput();
        s.tmux.keys({"Down", "Down", "Enter"});
        ASSERT_TRUE(s.tmux.waitForText("Choose a Font")) << s.tmux.dump();
        s.tmux.keys({"Enter"});  // Continue
        ASSERT_TRUE(s.tmux.waitForText("Are you sure")) << s.tmux.dump();
        s.tmux.keys({"Right", "Enter"});  // " Yes"
        if (writable) {
            ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
            EXPECT_NE(s.tmux.output().find("One moment please..."), std::string::npos);
        } else {
            ASSERT_TRUE(s.tmux.waitForText("*** Error: Font File Not Written ***"))
                << s.tmux.dump();
            EXPECT_EQ(s.tmux.output().find("One moment please"), std::string::npos);
            // Nothing stands behind the message box where the notice would be.
            for (int row = 8; row <= 14; ++row)
                EXPECT_EQ(s.tmux.region(row, 7, 14), std::string(8, ' ')) << s.tmux.dump();
            s.tmux.keys({"Enter"});
        }
        s.quit();
    }
}

// Add A Font's rewrite of a large library shows the notice while the new library is written; it
// is down when the menu comes back.
TEST(BusyNoticeInTerminal, AddAFontShowsItWhileItWritesTheLibrary) {
    GLYPHARY_REQUIRE_TMUX();
    LibraryBuilder large;  // six fonts of 112 blocks of 60,000 bytes: about 40 MB
    for (uint16_t font = 1; font <= 6; ++font) {
        large.font("Font " + std::to_string(font));
        for (uint8_t size = 0; size < 14; ++size)
            for (uint8_t style = 0; style < 8; ++style)
                large.block(font, size, style, 60000);
    }
    Session s(large.bytes());
    const uintmax_t before = std::filesystem::file_size(s.drive.path() / kLibrary);
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    s.tmux.keys({"Down", "Enter"});
    ASSERT_TRUE(s.tmux.waitForText("Change Drive")) << s.tmux.dump();
    s.tmux.keys({"Enter"});  // A.FNT
    ASSERT_TRUE(s.tmux.waitForText("Is the font that you are adding")) << s.tmux.dump();
    s.tmux.keys({"Right", "Enter"});  // New Font
    ASSERT_TRUE(s.tmux.waitForText(" Add a Font ")) << s.tmux.dump();
    // 8 points, proportional, Normal; then Continue.
    s.tmux.keys({"Down", "Enter", "Down", "Down", "Enter", "Down", "Enter"});
    ASSERT_TRUE(s.tmux.waitForText("[√]Normal")) << s.tmux.dump();
    s.tmux.recordOutput();
    s.tmux.keys({"Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    EXPECT_NE(s.tmux.output().find("One moment please..."), std::string::npos);
    EXPECT_EQ(s.tmux.dump().find("One moment please"), std::string::npos) << s.tmux.dump();
    EXPECT_EQ(std::filesystem::file_size(s.drive.path() / kLibrary), before + 470 + 11 + 50);
    s.quit();
}

// The wheel over the chooser's list scrolls it; its last column marks entries out of sight, and
// a click on a mark pages the list.
TEST(ChooserInTerminal, TheWheelScrollsTheListAndMarksShowWhatIsOutOfSight) {
    GLYPHARY_REQUIRE_TMUX();
    support::TempFolder drive;
    drive.makeFolder("QUENDAL");
    for (int i = 1; i <= 50; ++i)
        drive.write("F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".FNT", "font");
    Tmux tmux({"--drive", "C=" + drive.path().string()});
    ASSERT_TRUE(tmux.waitForText(kMenuTitle)) << tmux.dump();
    tmux.keys({"Down", "Enter"});
    ASSERT_TRUE(tmux.waitForText("F01.FNT")) << tmux.dump();
    EXPECT_EQ(tmux.region(8, 67, 67), " ") << tmux.dump();
    EXPECT_EQ(tmux.region(17, 67, 67), "▼") << tmux.dump();
    // Steps of the wheel down as X10 reports them (button 65): two over the list, and before
    // them two that do nothing, over the buttons and outside the window.
    auto wheelDown = [](int row, int column) {
        return std::string("\033[M") + static_cast<char>(32 + 65) + static_cast<char>(33 + column) +
               static_cast<char>(33 + row);
    };
    tmux.sendBytes(wheelDown(19, 20) + wheelDown(2, 5) + wheelDown(12, 30) + wheelDown(12, 30));
    auto firstShown = [](std::string_view name) {
        return [name](const std::vector<std::string>& rows) {
            return terminal::columns(rows[8], 12, 18) == name;
        };
    };
    ASSERT_TRUE(tmux.waitFor(firstShown("F09.FNT"))) << tmux.dump();
    EXPECT_EQ(tmux.region(8, 67, 67), "▲") << tmux.dump();
    EXPECT_EQ(tmux.region(17, 67, 67), "▼") << tmux.dump();
    // A click on a mark pages the list that way, as far as it goes.
    tmux.click(17, 67);
    ASSERT_TRUE(tmux.waitFor(firstShown("F13.FNT"))) << tmux.dump();
    EXPECT_EQ(tmux.region(17, 67, 67), " ") << tmux.dump();
    tmux.click(8, 67);
    ASSERT_TRUE(tmux.waitFor(firstShown("F01.FNT"))) << tmux.dump();
    tmux.keys({"Escape"});
    ASSERT_TRUE(tmux.waitForText(kMenuTitle)) << tmux.dump();
    tmux.keys({"Escape"});
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
}

TEST(HelpInTerminal, AQuestionMarkShowsTheHelpBox) {
    GLYPHARY_REQUIRE_TMUX();
    Session s(oneFont());
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    s.tmux.type("?");
    ASSERT_TRUE(s.tmux.waitForText("Please consult the Help Index")) << s.tmux.dump();
    s.tmux.keys({"Enter"});
    ASSERT_TRUE(s.tmux.waitForTextGone("Please consult the Help Index")) << s.tmux.dump();
    s.quit();
}

}  // namespace
