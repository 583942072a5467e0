// What the terminal shows beside the 80 x 25 screen, in tmux: the status line below it (the
// library, its kind and count, the keys that act in the window in front), the window title,
// given back at the end, and neither waiting on a library that is a FIFO or a device.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
using terminal::TmuxOptions;

constexpr std::string_view kLibrary = "QUENDAL/FONTS.FNT";
constexpr std::string_view kMenuTitle = " Glyphary ";
constexpr std::string_view kTitleBefore = "the shell's own title";
constexpr int kStatusRow = 25;

// A terminal of 80 x 26, whose last row holds the status line, with a title of its own before.
TmuxOptions tall() {
    TmuxOptions options;
    options.rows = 26;
    options.titleBefore = kTitleBefore;
    return options;
}

// Drive C: holds the library, drive D: the source font D:\ROMAN.FNT and what a test puts there.
struct Session {
    explicit Session(const LibraryBuilder& library, TmuxOptions options = tall())
        : tmux(arguments(library), std::move(options)) {}

    std::vector<std::string> arguments(const LibraryBuilder& library) {
        c.write(kLibrary, library.bytes());
        d.write("ROMAN.FNT", support::patternData(700, 5));
        return {"--drive", "C=" + c.path().string(), "--drive", "D=" + d.path().string()};
    }
    // Waits until the status line begins with `left` and ends with `keys` and a blank.
    bool waitForStatus(std::string_view left, std::string_view keys) const {
        return tmux.waitFor([&](const std::vector<std::string>& rows) {
            const std::string line = terminal::columns(rows[kStatusRow], 0, 79);
            return line.starts_with(left) && line.ends_with("  " + std::string(keys) + " ");
        });
    }
    bool waitForTitle(std::string_view title) const {
        return tmux.waitFor(
            [&](const std::vector<std::string>&) { return tmux.paneTitle() == title; });
    }

    support::TempFolder c, d;
    Tmux tmux;
};

// The status line needs a spare row; the title tells the library at exactly 80 x 25 too. Both
// follow the library as a command changes its font count and as Options changes the library,
// and the terminal gets its own title back at the end.
TEST(StatusLine, AndTitleShowTheLibraryAndTheTitleIsGivenBack) {
    GLYPHARY_REQUIRE_TMUX();
    TmuxOptions exact;
    exact.titleBefore = kTitleBefore;
    Session plain(LibraryBuilder(), exact);
    Session s{LibraryBuilder()};
    ASSERT_TRUE(plain.tmux.waitForText(kMenuTitle)) << plain.tmux.dump();
    ASSERT_TRUE(s.waitForStatus(" C:\\QUENDAL\\FONTS.FNT · proportional · 0 fonts ",
                                "F1/? Help · Esc Quit"))
        << s.tmux.dump();
    // Nothing of the screen changes for the status line, which only a spare row has.
    std::vector<std::string> rows = s.tmux.screen();
    rows.resize(25);
    EXPECT_EQ(rows, plain.tmux.screen()) << s.tmux.dump();
    EXPECT_EQ(plain.tmux.dump().find("Esc Quit"), std::string::npos);
    const std::string empty = "Glyphary: C:\\QUENDAL\\FONTS.FNT (proportional, 0 fonts)";
    EXPECT_TRUE(plain.waitForTitle(empty)) << plain.tmux.paneTitle();
    EXPECT_TRUE(s.waitForTitle(empty)) << s.tmux.paneTitle();
    plain.tmux.keys({"Escape"});
    EXPECT_EQ(plain.tmux.titleAtExit(), kTitleBefore);
    EXPECT_EQ(plain.tmux.waitForExit(), 0) << plain.tmux.dump();

    // Add A Font of D:\ROMAN.FNT as a new font: the form's name field, 8 points, proportional,
    // Bold, printed, Continue.
    s.tmux.keys({"Down", "Enter"});
    ASSERT_TRUE(s.waitForStatus(" C:\\", "F1/? Help · Esc Cancel")) << s.tmux.dump();
    s.tmux.keys({"Tab"});
    ASSERT_TRUE(s.waitForStatus(" C:\\", "Tab List · Esc Cancel")) << s.tmux.dump();
    s.tmux.keys({"Enter"});
    ASSERT_TRUE(s.tmux.waitForText("D:\\")) << s.tmux.dump();
    s.tmux.keys({"Right", "Enter"});
    ASSERT_TRUE(s.tmux.waitForText(" Add a Font ")) << s.tmux.dump();
    EXPECT_TRUE(s.waitForStatus(" C:\\", "F1 Help · Esc Cancel")) << s.tmux.dump();
    s.tmux.keys({"Down", "Enter"});
    ASSERT_TRUE(s.tmux.waitFor([&](const std::vector<std::string>&) {
        return s.tmux.region(7, 21, 23) == "[√]";
    })) << s.tmux.dump();
    s.tmux.keys({"Down", "Down", "Enter", "Down", "Right", "Enter"});
    s.tmux.keys({"Down", "Down", "Left", "Enter", "Down", "Enter"});
    ASSERT_TRUE(
        s.waitForStatus(" C:\\QUENDAL\\FONTS.FNT · proportional · 1 font ", "F1/? Help · Esc Quit"))
        << s.tmux.dump();
    EXPECT_TRUE(s.waitForTitle("Glyphary: C:\\QUENDAL\\FONTS.FNT (proportional, 1 font)"))
        << s.tmux.paneTitle();

    // Options: no help there; the monospaced library, made empty, becomes the current one.
    s.tmux.keys({"Down", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(s.tmux.waitForText("Use alternate font file")) << s.tmux.dump();
    EXPECT_TRUE(s.waitForStatus(" C:\\QUENDAL\\FONTS.FNT", "Esc Cancel")) << s.tmux.dump();
    s.tmux.keys({"Down", "Enter"});
    ASSERT_TRUE(s.tmux.waitFor([&](const std::vector<std::string>& now) {
        return terminal::columns(now[11], 20, 22) == "[√]";
    })) << s.tmux.dump();
    s.tmux.keys({"Down", "Down", "Enter"});
    ASSERT_TRUE(
        s.waitForStatus(" C:\\QUENDAL\\MONO.FNT · empty · 0 fonts ", "F1/? Help · Esc Quit"))
        << s.tmux.dump();
    EXPECT_TRUE(s.waitForTitle("Glyphary: C:\\QUENDAL\\MONO.FNT (empty, 0 fonts)"))
        << s.tmux.paneTitle();

    // The help box says where more help is.
    s.tmux.keys({"F1"});
    ASSERT_TRUE(
        s.waitForStatus(" More help: glyphary help keys · man glyphary ", "Enter/Esc Continue"))
        << s.tmux.dump();
    s.tmux.keys({"Enter"});
    ASSERT_TRUE(s.waitForStatus(" C:\\QUENDAL\\MONO.FNT", "F1/? Help · Esc Quit")) << s.tmux.dump();
    s.tmux.keys({"Escape"});
    EXPECT_EQ(s.tmux.titleAtExit(), kTitleBefore);
    EXPECT_EQ(s.tmux.waitForExit(), 0) << s.tmux.dump();
}

// An alternate library deep in folders: its path is shortened in the middle on the status line,
// so that the kind and the count still show, and stands whole in the title.
TEST(StatusLine, ShortensALongPathKeepingDriveFirstFolderAndFileName) {
    GLYPHARY_REQUIRE_TMUX();
    Session s{LibraryBuilder()};
    s.d.write("LIBRARY1/FOLDER02/FOLDER03/FOLDER04/FOLDER05/LIB.FNT",
              LibraryBuilder().font("Roman").block(1, 0, 0, 40).bytes());
    ASSERT_TRUE(s.tmux.waitForText(kMenuTitle)) << s.tmux.dump();
    // Options, the alternate choice, Continue: the chooser on C:\; then D:, and down the folders.
    s.tmux.keys({"Down", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(s.tmux.waitForText("Use alternate font file")) << s.tmux.dump();
    s.tmux.keys({"Down", "Down", "Enter", "Down", "Enter"});
    ASSERT_TRUE(s.tmux.waitForText("═ C:\\ ═")) << s.tmux.dump();
    s.tmux.keys({"Tab", "Enter"});
    ASSERT_TRUE(s.tmux.waitForText("═ D:\\ ═")) << s.tmux.dump();
    s.tmux.keys({"Enter"});  // LIBRARY1, the first entry of D:\ after ROMAN.FNT's folder-less root
    for (std::string_view folder : {"FOLDER02", "FOLDER03", "FOLDER04", "FOLDER05"}) {
        ASSERT_TRUE(s.tmux.waitForText(folder)) << s.tmux.dump();
        s.tmux.keys({"Right", "Enter"});
    }
    ASSERT_TRUE(s.tmux.waitForText("LIB.FNT")) << s.tmux.dump();
    s.tmux.keys({"Right", "Enter"});
    ASSERT_TRUE(s.waitForStatus(" D:\\LIBRARY1\\…\\LIB.FNT · proportional · 1 font ",
                                "F1/? Help · Esc Quit"))
        << s.tmux.dump();
    EXPECT_TRUE(s.waitForTitle(
        "Glyphary: D:\\LIBRARY1\\FOLDER02\\FOLDER03\\FOLDER04\\FOLDER05\\LIB.FNT (proportional, "
        "1 font)"))
        << s.tmux.paneTitle();
    s.tmux.keys({"Escape"});
    EXPECT_EQ(s.tmux.titleAtExit(), kTitleBefore);
    EXPECT_EQ(s.tmux.waitForExit(), 0) << s.tmux.dump();
}

// A FIFO or a device in the library's place is never waited on: the menu comes up, the status
// line and the title say the library cannot be read, its commands end, and Esc ends the program.
TEST(StatusLine, NeverWaitsOnALibraryThatIsAFifoOrADevice) {
    GLYPHARY_REQUIRE_TMUX();
    for (const char* kind : {"FIFO", "device"}) {
        SCOPED_TRACE(kind);
        support::TempFolder c;
        const std::filesystem::path library = c.makeFolder("QUENDAL") / "FONTS.FNT";
        if (std::string_view(kind) == "FIFO") {
            ASSERT_EQ(::mkfifo(library.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink("/dev/zero", library);
        }
        Tmux tmux({"--drive", "C=" + c.path().string()}, tall());
        ASSERT_TRUE(tmux.waitForText(" C:\\QUENDAL\\FONTS.FNT · cannot be read ")) << tmux.dump();
        EXPECT_TRUE(tmux.waitFor([&](const std::vector<std::string>&) {
            return tmux.paneTitle() == "Glyphary: C:\\QUENDAL\\FONTS.FNT (cannot be read)";
        })) << tmux.paneTitle();
        // View File and Remove All Fonts say it cannot be found, and wait on nothing either.
        tmux.keys({"Enter"});
        ASSERT_TRUE(tmux.waitForText("*** Error: Font File Not Found ***")) << tmux.dump();
        tmux.keys({"Enter", "Down", "Down", "Down", "Enter"});
        ASSERT_TRUE(tmux.waitForText("Are you sure")) << tmux.dump();
        tmux.keys({"Right", "Enter"});
        ASSERT_TRUE(tmux.waitForText("*** Error: Font File Not Found ***")) << tmux.dump();
        tmux.keys({"Enter"});
        ASSERT_TRUE(tmux.waitForTextGone("Font File Not Found")) << tmux.dump();
        tmux.keys({"Escape"});
        EXPECT_EQ(tmux.titleAtExit(), kTitleBefore);
        EXPECT_EQ(tmux.waitForExit(), 0) << tmux.dump();
        terminal::expectTerminalRestored(tmux);
        struct stat st {};
        ASSERT_EQ(::lstat(library.c_str(), &st), 0);
        EXPECT_EQ(std::string_view(kind) == "FIFO" ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode),
                  true);
    }
}

}  // namespace
