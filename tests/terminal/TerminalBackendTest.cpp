// The terminal backend as a person meets it in tmux: terminals it refuses, Alt keys, what a
// non-UTF-8 locale shows, the busy notice, and stop signals that end the program through its
// shut-down.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "Tmux.h"
#include "dos/TempFolder.h"
#include "library/LibraryBuilder.h"

namespace {

using support::LibraryBuilder;
using terminal::Tmux;
using terminal::TmuxOptions;

constexpr std::string_view kLibrary = "QUENDAL/FONTS.FNT";
constexpr std::string_view kMenuTitle = " Glyphary ";
constexpr std::string_view kFormTitle = " Add a Font ";

// Drive C: holds the library, drive D: the source font D:\ROMAN.FNT.
struct Session {
    explicit Session(const LibraryBuilder& library, TmuxOptions options = {})
        : tmux(arguments(library), std::move(options)) {}

    std::vector<std::string> arguments(const LibraryBuilder& library) {
        c.write(kLibrary, library.bytes());
        d.write("ROMAN.FNT", support::patternData(700, 5));
        return {"--drive", "C=" + c.path().string(), "--drive", "D=" + d.path().string()};
    }
    // From the main menu to the Add a Font form with D:\ROMAN.FNT; a library with fonts asks
    // first whether it is a new font.
    void openForm(bool libraryHasFonts) const {
        ASSERT_TRUE(tmux.waitForText(kMenuTitle)) << tmux.dump();
        tmux.keys({"Down", "Enter"});
        ASSERT_TRUE(tmux.waitForText("Change Drive")) << tmux.dump();
        tmux.keys({"Tab", "Enter"});
        ASSERT_TRUE(tmux.waitForText("D:\\")) << tmux.dump();
        tmux.keys({"Right", "Enter"});
        if (libraryHasFonts) {
            ASSERT_TRUE(tmux.waitForText("Is the font that you are adding")) << tmux.dump();
            tmux.keys({"Right", "Enter"});  // New Font
        }
        ASSERT_TRUE(tmux.waitForText(kFormTitle)) << tmux.dump();
    }
    std::string nameField() const { return tmux.region(5, 22, 41); }

    support::TempFolder c, d;
    Tmux tmux;
};

LibraryBuilder oneFont() {
    LibraryBuilder library;
    library.font("Roman").block(1, 0, 0, 300);
    return library;
}

TEST(TerminalTypes, ThoseThatCannotShowTheScreenAreRefusedWithWhatToSet) {
    GLYPHARY_REQUIRE_TMUX();
    struct Case {
        const char* term;
        const char* message;
    };
    const Case cases[] = {
        {"dumb", "the terminal type \"dumb\" cannot move the cursor"},
        {"", "TERM is not set"},
        {"no-such-terminal", "the terminal type \"no-such-terminal\" is not known"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        support::TempFolder drive;
        TmuxOptions options;
        options.term = c.term;
        options.columns = 200;  // the message on one line
        Tmux tmux({"--drive", "C=" + drive.path().string()}, options);
        EXPECT_EQ(tmux.waitForExit(), 1) << tmux.dump();
        EXPECT_NE(tmux.dump().find(c.message), std::string::npos) << tmux.dump();
        EXPECT_NE(tmux.dump().find("set TERM to the terminal's type"), std::string::npos);
        EXPECT_TRUE(drive.list().empty());  // the program never started
    }
}

// Alt with a key arrives as Esc and the key at once; it is no key of the program's.
TEST(AltKeys, AreIgnoredLikeAnyUnassignedKey) {
    GLYPHARY_REQUIRE_TMUX();
    Session s{LibraryBuilder()};
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    s.tmux.sendBytes("\033q");  // Alt+Q in the main menu
    s.tmux.keys({"F1"});
    ASSERT_TRUE(s.tmux.waitForText("Please consult")) << s.tmux.dump();
    s.tmux.keys({"Enter"});
    ASSERT_TRUE(s.tmux.waitForTextGone("Please consult")) << s.tmux.dump();

    s.openForm(false);
    ASSERT_EQ(s.nameField(), "ROMAN               ") << s.tmux.dump();
    s.tmux.sendBytes("\033f");  // Alt+F in the form's name field
    s.tmux.type("Z");
    ASSERT_TRUE(s.tmux.waitFor([&](const std::vector<std::string>&) {
        return s.nameField() == "ROMANZ              ";
    })) << s.tmux.dump();

    // A lone Esc still closes the form, and one more ends the program.
    s.tmux.keys({"Escape"});
    ASSERT_TRUE(s.tmux.waitForTextGone(kFormTitle)) << s.tmux.dump();
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    s.tmux.keys({"Escape"});
    EXPECT_EQ(s.tmux.waitForExit(), 0) << s.tmux.dump();
}

// xterm sends Alt+Esc as two Escs at once: an Alt key like the others, so nothing closes. Each
// window is then left with one lone Esc, which a second Esc taken from the pair would have
// turned into the end of the program.
TEST(AltKeys, AltEscIsIgnoredInTheMenuTheChooserAndOptions) {
    GLYPHARY_REQUIRE_TMUX();
    Session s{LibraryBuilder()};
    const Tmux& t = s.tmux;
    auto stillInTheMenu = [&] {
        ASSERT_TRUE(t.waitForText(kMenuTitle)) << t.dump();
        t.keys({"F1"});
        ASSERT_TRUE(t.waitForText("Please consult")) << t.dump();
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitForTextGone("Please consult")) << t.dump();
    };
    constexpr std::string_view kAltEsc = "\033\033";
    ASSERT_TRUE(t.waitForText(kMenuTitle)) << t.dump();
    t.sendBytes(kAltEsc);
    stillInTheMenu();

    t.keys({"Down", "Down", "Down", "Down", "Enter"});  // Options
    ASSERT_TRUE(t.waitForText("Use alternate font file")) << t.dump();
    t.sendBytes(kAltEsc);
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitForTextGone("Use alternate font file")) << t.dump();
    stillInTheMenu();

    t.keys({"Down", "Enter"});  // Add A Font: the chooser's list, then its buttons
    ASSERT_TRUE(t.waitForText("Change Drive")) << t.dump();
    t.sendBytes(kAltEsc);
    t.keys({"Tab"});
    t.sendBytes(kAltEsc);
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitForTextGone("Change Drive")) << t.dump();
    stillInTheMenu();
    t.keys({"Escape"});
    EXPECT_EQ(t.waitForExit(), 0) << t.dump();
}

// Without UTF-8 the ticks read as X and shadows are blanks, not checkerboards; frames are the
// terminal's line drawing (which tmux's capture gives as their VT100 letters).
TEST(NonUtf8Locale, MarksShadowsAndFramesReadRight) {
    GLYPHARY_REQUIRE_TMUX();
    TmuxOptions options;
    options.locale = "C";
    Session s(LibraryBuilder(), options);
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    EXPECT_EQ(s.tmux.region(3, 16, 16), "l") << s.tmux.dump();
    EXPECT_EQ(s.tmux.region(23, 60, 60), "j");
    EXPECT_EQ(s.tmux.region(4, 16, 16), "x");
    // The View File button's shadow, beside it and below it.
    EXPECT_EQ(s.tmux.region(6, 49, 49), " ");
    EXPECT_EQ(s.tmux.region(7, 31, 49), std::string(19, ' '));

    s.openForm(false);
    s.tmux.keys({"Down", "Enter"});  // the first point size
    ASSERT_TRUE(s.tmux.waitFor([&](const std::vector<std::string>&) {
        return s.tmux.region(7, 21, 23) == "[X]";
    })) << s.tmux.dump();
    EXPECT_EQ(s.tmux.region(7, 42, 44), "[ ]");
    EXPECT_EQ(s.tmux.dump().find("[?]"), std::string::npos) << s.tmux.dump();
    s.tmux.keys({"Escape"});
    ASSERT_TRUE(s.tmux.waitForTextGone(kFormTitle)) << s.tmux.dump();
    s.tmux.keys({"Escape"});
    EXPECT_EQ(s.tmux.waitForExit(), 0) << s.tmux.dump();
}

// The notice goes up before the work and comes down after it, with no input awaited between:
// it must reach the terminal as it goes up.
TEST(BusyNotice, ReachesTheTerminalWhileTheLibraryIsCopied) {
    GLYPHARY_REQUIRE_TMUX();
    Session s(oneFont());
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    s.tmux.recordOutput();
    s.openForm(true);
    EXPECT_EQ(s.tmux.dump().find("One moment please"), std::string::npos);
    EXPECT_NE(s.tmux.output().find("One moment please..."), std::string::npos);
}

// A stop signal while a rewrite's scratch copy stands (in the form after a file was chosen)
// ends the program through its shut-down.
class StopSignal : public testing::TestWithParam<int> {};

TEST_P(StopSignal, EndsThroughTheShutDownWith128PlusItsNumber) {
    GLYPHARY_REQUIRE_TMUX();
    Session s(oneFont());
    const std::vector<uint8_t> before = s.c.read(kLibrary);
    s.openForm(true);
    ASSERT_TRUE(s.c.exists("TMP.ZUV"));
    ASSERT_TRUE(s.tmux.signal(GetParam()));
    EXPECT_EQ(s.tmux.waitForExit(), 128 + GetParam()) << s.tmux.dump();
    terminal::expectTerminalRestored(s.tmux);
    EXPECT_EQ(s.c.list(), std::vector<std::string>{"QUENDAL"});
    EXPECT_EQ(s.c.list("QUENDAL"), std::vector<std::string>{"FONTS.FNT"});
    EXPECT_EQ(s.c.read(kLibrary), before);
}

// A stop signal sent as Remove A Font's " Yes" is given, on a library large enough that the
// rewrite is still under way: the rewrite is finished or never begun, never cut off, and the
// shut-down leaves the library alone on the drive.
TEST(StopSignal, DuringARewriteWaitsForItToEnd) {
    GLYPHARY_REQUIRE_TMUX();
    LibraryBuilder library;
    library.font("Roman").font("Swiss");
    for (uint8_t size = 0; size < 12; ++size)
        for (uint16_t font = 1; font <= 2; ++font)
            library.block(font, size, 0, 2'000'000);
    Session s(library);
    const std::vector<uint8_t> before = library.bytes();
    const std::vector<uint8_t> after = library.withoutBlock(0).bytes();
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    s.tmux.keys({"Down", "Down", "Enter"});
    ASSERT_TRUE(s.tmux.waitForText(" Choose a Font ")) << s.tmux.dump();
    s.tmux.keys({"Enter"});
    ASSERT_TRUE(s.tmux.waitForText("Are you sure you want to delete this")) << s.tmux.dump();
    s.tmux.keys({"Right", "Enter"});
    ASSERT_TRUE(s.tmux.signal(SIGTERM));
    EXPECT_EQ(s.tmux.waitForExit(), 128 + SIGTERM) << s.tmux.dump();
    const std::vector<uint8_t> now = s.c.read(kLibrary);
    EXPECT_TRUE(now == after || now == before) << "a library of " << now.size() << " bytes";
    EXPECT_EQ(s.c.list(), std::vector<std::string>{"QUENDAL"});
    EXPECT_EQ(s.c.list("QUENDAL"), std::vector<std::string>{"FONTS.FNT"});
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, testing::Values(SIGHUP, SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& param) {
                             return std::string(sigabbrev_np(param.param));
                         });

}  // namespace
