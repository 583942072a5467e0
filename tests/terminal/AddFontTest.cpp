// Add A Font in a real terminal: drive C: is the host's and holds the library, drive D: holds the
// source fonts in D:\FONTS. What the adds leave on disk is compared byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Tmux.h"
#include "dos/TempFolder.h"
#include "library/LibraryBuilder.h"

namespace {

using support::BuiltBlock;
using support::LibraryBuilder;
using terminal::Tmux;

constexpr std::string_view kLibrary = "QUENDAL/FONTS.FNT";
constexpr std::string_view kMenuTitle = "═ Glyphary ═";
constexpr std::string_view kFormTitle = "═ Add a Font ═";
constexpr std::string_view kQuestion = "Is the font that you are adding";
constexpr std::string_view kTicked = "[√]";

struct Session {
    explicit Session(const LibraryBuilder& library)
        : roman(support::patternData(1500, 31)),
          italic(support::patternData(800, 32)),
          tmux(arguments(library)) {}

    std::vector<std::string> arguments(const LibraryBuilder& library) {
        c.write(kLibrary, library.bytes());
        // D:\FONTS lists the way up, ROMAN.FNT and ROMANI.FNT.
        d.write("FONTS/ROMAN.FNT", roman);
        d.write("FONTS/ROMANI.FNT", italic);
        return {"--drive", "C=" + c.path().string(), "--drive", "D=" + d.path().string()};
    }
    std::vector<uint8_t> library() const { return c.read(kLibrary); }

    // From the menu to the file chooser on D: (a drive up from C:).
    void chooseOnD(std::string_view folderTitle) const {
        ASSERT_TRUE(tmux.waitForText(kMenuTitle)) << tmux.dump();
        tmux.keys({"Down", "Enter"});
        ASSERT_TRUE(tmux.waitForText("Change Drive")) << tmux.dump();
        tmux.keys({"Tab", "Enter"});
        ASSERT_TRUE(tmux.waitForText(folderTitle)) << tmux.dump();
    }
    void waitForMenu() const {
        ASSERT_TRUE(tmux.waitForTextGone(kFormTitle)) << tmux.dump();
        ASSERT_TRUE(tmux.waitForText(kMenuTitle)) << tmux.dump();
    }
    // The name field, window row 3, columns 15 to 34.
    std::string nameField() const { return tmux.region(5, 22, 41); }
    std::string mark(int row, int column) const { return tmux.region(row, column, column + 2); }
    void quit() const {
        tmux.keys({"Escape"});
        EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
    }

    support::TempFolder c, d;
    std::vector<uint8_t> roman, italic;
    Tmux tmux;
};

TEST(AddFontInTerminal, NewFontFromAnotherDriveThenANewSizeOfIt) {
    GLYPHARY_REQUIRE_TMUX();
    Session s{LibraryBuilder()};
    s.chooseOnD("═ D:\\ ═");
    s.tmux.keys({"Enter"});  // into FONTS
    ASSERT_TRUE(s.tmux.waitForText("═ D:\\FONTS ═")) << s.tmux.dump();
    s.tmux.keys({"Right", "Enter"});  // ROMAN.FNT; an empty library asks no question
    ASSERT_TRUE(s.tmux.waitForText(kFormTitle)) << s.tmux.dump();
    EXPECT_EQ(s.nameField(), "ROMAN               ") << s.tmux.dump();

    // The name becomes Times; 12 points, proportional, Bold, printed; Continue.
    s.tmux.keys({"BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
    s.tmux.type("Times");
    ASSERT_TRUE(s.tmux.waitFor([&](const std::vector<std::string>&) {
        return s.nameField() == "Times               ";
    })) << s.tmux.dump();
    s.tmux.keys({"Down", "Right", "Right", "Right", "Enter"});
    ASSERT_TRUE(s.tmux.waitFor([&](const std::vector<std::string>&) {
        return s.mark(7, 42) == kTicked;
    })) << s.tmux.dump();
    s.tmux.keys({"Down", "Down", "Enter", "Down", "Right", "Enter"});
    s.tmux.keys({"Down", "Down", "Left", "Enter", "Down", "Enter"});
    s.waitForMenu();
    LibraryBuilder first;
    first.font("Times").block(BuiltBlock{1, 3, 1, 7, 0, s.roman});
    EXPECT_EQ(s.library(), first.bytes());

    // D: is still in FONTS. ROMANI.FNT becomes 12-point Italic of Times.
    s.chooseOnD("═ D:\\FONTS ═");
    s.tmux.keys({"Right", "Right", "Enter"});
    ASSERT_TRUE(s.tmux.waitForText(kQuestion)) << s.tmux.dump();
    s.tmux.keys({"Enter"});  // New Size/Style
    ASSERT_TRUE(s.tmux.waitForText("Select Font Name")) << s.tmux.dump();
    EXPECT_TRUE(s.tmux.waitForText("Times")) << s.tmux.dump();
    s.tmux.keys({"Enter"});
    ASSERT_TRUE(s.tmux.waitForText(kFormTitle)) << s.tmux.dump();
    EXPECT_EQ(s.nameField(), "Times               ") << s.tmux.dump();
    s.tmux.keys({"Down", "Right", "Right", "Right", "Enter"});
    s.tmux.keys({"Down", "Down", "Enter", "Down", "Down", "Enter", "Down", "Down", "Enter"});
    s.waitForMenu();
    LibraryBuilder second = first;
    second.block(BuiltBlock{1, 3, 2, 0, 0, s.italic});
    EXPECT_EQ(s.library(), second.bytes());
    s.quit();
}

TEST(AddFontInTerminal, EscAndCancelAnywhereWriteNothing) {
    GLYPHARY_REQUIRE_TMUX();
    LibraryBuilder library;
    library.font("Roman").block(1, 0, 0, 200);
    Session s(library);
    const std::vector<uint8_t> before = s.library();

    // Esc in the file chooser.
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    s.tmux.keys({"Down", "Enter"});
    ASSERT_TRUE(s.tmux.waitForText("Change Drive")) << s.tmux.dump();
    s.tmux.keys({"Escape"});
    ASSERT_TRUE(s.tmux.waitForTextGone("Change Drive")) << s.tmux.dump();

    // Esc in the question, then in Select Font Name.
    s.chooseOnD("═ D:\\ ═");
    s.tmux.keys({"Enter", "Right", "Enter"});
    ASSERT_TRUE(s.tmux.waitForText(kQuestion)) << s.tmux.dump();
    s.tmux.keys({"Escape"});
    ASSERT_TRUE(s.tmux.waitForTextGone(kQuestion)) << s.tmux.dump();
    s.chooseOnD("═ D:\\FONTS ═");
    s.tmux.keys({"Right", "Enter"});
    ASSERT_TRUE(s.tmux.waitForText(kQuestion)) << s.tmux.dump();
    s.tmux.keys({"Enter"});
    ASSERT_TRUE(s.tmux.waitForText("Select Font Name")) << s.tmux.dump();
    s.tmux.keys({"Escape"});
    ASSERT_TRUE(s.tmux.waitForTextGone("Select Font Name")) << s.tmux.dump();

    // Esc in the point sizes after marking one, and Cancel after giving every answer.
    for (bool cancel : {false, true}) {
        s.chooseOnD("═ D:\\FONTS ═");
        s.tmux.keys({"Right", "Enter"});
        ASSERT_TRUE(s.tmux.waitForText(kQuestion)) << s.tmux.dump();
        s.tmux.keys({"Right", "Enter"});  // New Font
        ASSERT_TRUE(s.tmux.waitForText(kFormTitle)) << s.tmux.dump();
        s.tmux.keys({"Down", "Enter"});
        ASSERT_TRUE(s.tmux.waitFor([&](const std::vector<std::string>&) {
            return s.mark(7, 21) == kTicked;
        })) << s.tmux.dump();
        if (cancel) {
            s.tmux.keys({"Down", "Down", "Enter", "Down", "Enter", "Down", "Down", "Down"});
            s.tmux.keys({"Right", "Enter"});
        } else {
            s.tmux.keys({"Escape"});
        }
        s.waitForMenu();
        // A form opened again starts with every box empty.
    }
    EXPECT_EQ(s.library(), before);
    s.quit();
}

TEST(AddFontInTerminal, ALibraryOfSevenFontsTakesNothing) {
    GLYPHARY_REQUIRE_TMUX();
    LibraryBuilder library;
    for (uint16_t f = 1; f <= 7; ++f)
        library.font("Font " + std::to_string(f)).block(f, 0, 0, 20);
    Session s(library);
    const std::vector<uint8_t> before = s.library();
    for (bool newSize : {false, true}) {
        // The first visit enters D:\FONTS, which stays D:'s folder.
        s.chooseOnD(newSize ? "═ D:\\FONTS ═" : "═ D:\\ ═");
        if (newSize) {
            s.tmux.keys({"Right", "Enter"});  // D:\FONTS is current now
        } else {
            s.tmux.keys({"Enter", "Right", "Enter"});
        }
        ASSERT_TRUE(s.tmux.waitForText(kQuestion)) << s.tmux.dump();
        if (newSize) {
            s.tmux.keys({"Enter"});
            ASSERT_TRUE(s.tmux.waitForText("Select Font Name")) << s.tmux.dump();
            s.tmux.keys({"Enter"});
        } else {
            s.tmux.keys({"Right", "Enter"});
        }
        ASSERT_TRUE(s.tmux.waitForTextGone(kQuestion)) << s.tmux.dump();
        // The user is told why nothing is added.
        ASSERT_TRUE(s.tmux.waitForText("*** Error: Font File Holds 7 Fonts ***")) << s.tmux.dump();
        s.tmux.keys({"Enter"});
        ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
        EXPECT_EQ(s.tmux.dump().find("Add a Font"), std::string::npos) << s.tmux.dump();
        EXPECT_EQ(s.library(), before);
    }
    s.quit();
}

TEST(AddFontInTerminal, ProportionalNoOnAProportionalLibraryIsRefusedAndTheFormStays) {
    GLYPHARY_REQUIRE_TMUX();
    Session s{LibraryBuilder()};
    s.chooseOnD("═ D:\\ ═");
    s.tmux.keys({"Enter", "Right", "Enter"});
    ASSERT_TRUE(s.tmux.waitForText(kFormTitle)) << s.tmux.dump();
    // 12 points, Proportional No, Bold, Print No, Continue.
    s.tmux.keys({"Down", "Right", "Right", "Right", "Enter", "Down", "Down", "Right", "Enter"});
    s.tmux.keys({"Down", "Enter", "Down", "Down", "Enter", "Down", "Enter"});
    ASSERT_TRUE(s.tmux.waitForText("*** Error: Incorrect Font Format ***")) << s.tmux.dump();
    s.tmux.keys({"Enter"});
    ASSERT_TRUE(s.tmux.waitForTextGone("*** Error")) << s.tmux.dump();
    // The form is still there with every answer.
    EXPECT_NE(s.tmux.dump().find("Add a Font"), std::string::npos);
    EXPECT_EQ(s.nameField(), "ROMAN               ");
    EXPECT_EQ(s.mark(7, 42), kTicked) << s.tmux.dump();  // 12
    EXPECT_EQ(s.mark(11, 42), kTicked);                  // Proportional No
    EXPECT_EQ(s.mark(13, 42), kTicked);                  // Bold
    EXPECT_EQ(s.mark(17, 42), kTicked);                  // Print No
    EXPECT_NE(s.mark(11, 21), kTicked);
    s.tmux.keys({"Escape"});
    s.waitForMenu();
    EXPECT_EQ(s.library(), LibraryBuilder().bytes());
    s.quit();
}

}  // namespace
