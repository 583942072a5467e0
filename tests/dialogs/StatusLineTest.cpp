// The status line and the window title as the whole program makes them, window by window: the
// keys that act in the window in front, the library's facts, a long path shortened.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogs/Program.h"
#include "dialogs/StatusLine.h"
#include "dos/TempFolder.h"
#include "host/KeyScriptEvents.h"
#include "library/Library.h"
#include "library/LibraryBuilder.h"
#include "platform/HeadlessBackend.h"
#include "shell/HostStack.h"

namespace {

using support::LibraryBuilder;

// Plays a key script, and is told of every screen shown, as the terminal's backend is.
class WatchedBackend final : public host::Backend {
  public:
    explicit WatchedBackend(std::vector<host::InputEvent> events) : script_(std::move(events)) {}
    void present(const host::Screen& screen) override {
        script_.present(screen);
        if (shown) shown();
    }
    host::InputEvent nextEvent() override { return script_.nextEvent(); }
    bool pointerAvailable() const override { return true; }

    std::function<void()> shown;

  private:
    platform::HeadlessBackend script_;
};

// What the terminal would show beside the screen as the script ran out.
struct Beside {
    std::string status, asciiStatus, title;
    std::string screen;
};

// C: holds QUENDAL\FONTS.FNT (`library`), D: the source font ROMAN.FNT and what `prepare` puts
// there; `choose`, when given, sets the library choice before start-up locates the library.
struct Drives {
    explicit Drives(const LibraryBuilder& library) {
        c.write("QUENDAL/FONTS.FNT", library.bytes());
        d.write("ROMAN.FNT", support::patternData(300, 5));
    }

    Beside run(std::string_view keys,
               const std::function<void(library::LibraryState&)>& choose = {}) {
        dos::Dos dos({{'C', c.path()}, {'D', d.path()}}, 'C');
        support::HostStack<WatchedBackend> stack{dos, 'C', support::scriptEvents(keys)};
        Beside beside;
        dialogs::Program* program = nullptr;
        stack.backend.shown = [&] {
            if (program == nullptr) return;
            const host::Waiting waiting = stack.virtualHost.waiting();
            beside.status = dialogs::statusLine(*program, waiting, true);
            beside.asciiStatus = dialogs::statusLine(*program, waiting, false);
            beside.title = dialogs::windowTitle(*program, true);
            beside.screen = stack.virtualHost.screen().toText();
        };
        try {
            dialogs::runGlyphary(dos, stack.recorder, [&](dialogs::Program* p) {
                program = p;
                if (p != nullptr && choose) choose(p->library.state);
            });
            ADD_FAILURE() << "the program ended";
        } catch (const host::ScriptEnded&) {
        }
        return beside;
    }

    support::TempFolder c, d;
};

// The characters of a UTF-8 text.
size_t width(std::string_view text) {
    size_t count = 0;
    for (char ch : text)
        count += (static_cast<unsigned char>(ch) & 0xC0) == 0x80 ? 0 : 1;
    return count;
}

LibraryBuilder oneFont() {
    LibraryBuilder library;
    library.font("Roman").block(1, 3, 0, 200);
    return library;
}

TEST(StatusLine, NamesTheKeysThatActInTheWindowInFront) {
    struct Case {
        const char* window;
        const char* keys;
        const char* shown;  // on the screen, so that the script is known to have got there
        const char* acting;
    };
    const Case cases[] = {
        {"main menu", "", " Glyphary ", "F1/? Help · Esc Quit"},
        {"Options", "Down\nDown\nDown\nDown\nEnter", "Use alternate font file", "Esc Cancel"},
        {"the chooser's list", "Down\nEnter", "Change Drive", "F1/? Help · Esc Cancel"},
        {"the chooser's buttons", "Down\nEnter\nTab", "Change Drive", "Tab List · Esc Cancel"},
        {"the new-size question", "Down\nEnter\nTab\nEnter\nRight\nEnter", "New Size/Style",
         "Esc Cancel"},
        {"Select Font Name", "Down\nEnter\nTab\nEnter\nRight\nEnter\nEnter", " Select Font Name ",
         "Esc Cancel"},
        {"the form's name", "Down\nEnter\nTab\nEnter\nRight\nEnter\nRight\nEnter", " Add a Font ",
         "F1 Help · Esc Cancel"},
        {"the form's sizes", "Down\nEnter\nTab\nEnter\nRight\nEnter\nRight\nEnter\nDown",
         " Add a Font ", "F1/? Help · Esc Cancel"},
        {"Choose a Font", "Enter", " Choose a Font ", "F1/? Help · Esc Cancel"},
        {"Remove A Font's question", "Down\nDown\nEnter\nEnter", "Are you sure",
         "F1/? Help · Esc Cancel"},
        {"Remove All Fonts' question", "Down\nDown\nDown\nEnter", "Are you sure", "Esc Cancel"},
        {"a message", "Down\nDown\nDown\nDown\nEnter\nDown\nDown\nEnter\nDown\nEnter\nEnter",
         "Illegal Auxillary File", "Enter/Esc Continue"},
    };
    Drives drives(oneFont());
    drives.c.write("NOTLIB.FNT", "not a library");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const Beside beside = drives.run(c.keys);
        ASSERT_NE(beside.screen.find(c.shown), std::string::npos) << beside.screen;
        EXPECT_EQ(width(beside.status), 80u) << beside.status;
        EXPECT_TRUE(beside.status.starts_with(" C:\\QUENDAL\\FONTS.FNT · proportional · 1 font "))
            << beside.status;
        EXPECT_TRUE(beside.status.ends_with("  " + std::string(c.acting) + " ")) << beside.status;
    }
}

TEST(StatusLine, TellsWhereMoreHelpIsWhileTheHelpBoxIsOpen) {
    Drives drives(oneFont());
    for (const char* keys : {"F1", "Enter\nF1", "Down\nEnter\ntype ?"}) {
        SCOPED_TRACE(keys);
        const Beside beside = drives.run(keys);
        ASSERT_NE(beside.screen.find("Please consult"), std::string::npos) << beside.screen;
        EXPECT_TRUE(beside.status.starts_with(" More help: glyphary help keys · man glyphary "))
            << beside.status;
        EXPECT_TRUE(beside.status.ends_with(" Enter/Esc Continue ")) << beside.status;
        EXPECT_EQ(width(beside.status), 80u);
    }
}

TEST(StatusLine, TellsWhatTheLibraryIs) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* facts;
        const char* title;
    };
    const Case cases[] = {
        {"empty", {}, "empty · 0 fonts", "(empty, 0 fonts)"},
        {"short", {'M', 'L', 'C'}, "no signature · 0 fonts", "(no signature, 0 fonts)"},
        {"monospaced",
         LibraryBuilder("A&C").font("A").block(1, 0, 0, 9).font("B").block(2, 0, 0, 9).bytes(),
         "monospaced · 2 fonts", "(monospaced, 2 fonts)"},
        {"unknown", LibraryBuilder("XYZ").bytes(), "of no known kind · 0 fonts",
         "(of no known kind, 0 fonts)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drives drives{LibraryBuilder()};
        drives.c.write("QUENDAL/FONTS.FNT", c.bytes);
        const Beside beside = drives.run("");
        EXPECT_TRUE(beside.status.starts_with(" C:\\QUENDAL\\FONTS.FNT · " + std::string(c.facts)))
            << beside.status;
        EXPECT_EQ(beside.title, "Glyphary: C:\\QUENDAL\\FONTS.FNT " + std::string(c.title));
    }
    // Without its folder, start-up cannot make the library: it is not there, which is not a
    // library that cannot be read.
    Drives drives{LibraryBuilder()};
    std::filesystem::remove_all(drives.c.path() / "QUENDAL");
    const Beside beside = drives.run("");
    EXPECT_TRUE(beside.status.starts_with(" C:\\QUENDAL\\FONTS.FNT · not found ")) << beside.status;
    EXPECT_EQ(beside.title, "Glyphary: C:\\QUENDAL\\FONTS.FNT (not found)");
}

// A path too long for the line keeps its drive, its first folder and its file name, then its
// drive and file name alone, so that the kind and the count always show; the title shows it
// whole.
TEST(StatusLine, ShortensALongPathInItsMiddle) {
    struct Case {
        const char* path;  // on D:
        std::vector<uint8_t> library;
        const char* status;
        const char* ascii;
    };
    std::vector<uint8_t> crowded = LibraryBuilder("XYZ").bytes();
    crowded[3] = 200;  // a font count no library holds: only the header is read
    const Case cases[] = {
        {"LIBRARY1\\FOLDER02\\FOLDER03\\FOLDER04\\FOLDER05\\LIB.FNT", oneFont().bytes(),
         " D:\\LIBRARY1\\…\\LIB.FNT · proportional · 1 font ",
         " D:\\LIBRARY1\\...\\LIB.FNT - proportional - 1 font "},
        {"LIBRARY1.ABC\\FOLDER02\\FOLDER03\\FILENAME.FNT", crowded,
         " D:\\…\\FILENAME.FNT · of no known kind · 200 fonts ",
         " D:\\...\\FILENAME.FNT - of no known kind - 200 fonts "},
        {"LIBRARY1\\LIB.FNT", oneFont().bytes(), " D:\\LIBRARY1\\LIB.FNT · proportional · 1 font ",
         " D:\\LIBRARY1\\LIB.FNT - proportional - 1 font "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Drives drives{LibraryBuilder()};
        std::string host = c.path;
        for (char& ch : host)
            if (ch == '\\') ch = '/';
        drives.d.write(host, c.library);
        const std::string path = std::string("D:\\") + c.path;
        const Beside beside = drives.run("", [&](library::LibraryState& state) {
            state.libraryChoice = library::kAlternate;
            library::setPath(state.alternateName, path);
        });
        EXPECT_TRUE(beside.status.starts_with(c.status)) << beside.status;
        EXPECT_TRUE(beside.status.ends_with("  F1/? Help · Esc Quit ")) << beside.status;
        EXPECT_EQ(width(beside.status), 80u) << beside.status;
        EXPECT_TRUE(beside.asciiStatus.starts_with(c.ascii)) << beside.asciiStatus;
        EXPECT_TRUE(beside.asciiStatus.ends_with("  F1/? Help - Esc Quit ")) << beside.asciiStatus;
        EXPECT_EQ(beside.asciiStatus.size(), 80u) << beside.asciiStatus;
        EXPECT_TRUE(beside.title.starts_with("Glyphary: " + path + " (")) << beside.title;
    }
}

}  // namespace
