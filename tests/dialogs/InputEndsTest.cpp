// Input that ends while a window is open (a stop signal, a key script run out): every window it
// unwinds through gives back its save buffer and its origin, and the shut-down that follows
// finds only the reserved buffer, which it gives back too; no file the commands opened stays
// open.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <utility>
#include <vector>

#include "dialogs/Program.h"
#include "dos/TempFolder.h"
#include "host/KeyScriptEvents.h"
#include "library/LibraryBuilder.h"
#include "platform/HeadlessBackend.h"
#include "shell/HostStack.h"

namespace {

using support::BuiltBlock;
using support::LibraryBuilder;

// Plays a key script; where it runs out, a stop signal comes, or the script's end.
class EndingBackend final : public host::Backend {
  public:
    EndingBackend(std::vector<host::InputEvent> events, bool stop)
        : script_(std::move(events)), stop_(stop) {}
    void present(const host::Screen& screen) override { script_.present(screen); }
    host::InputEvent nextEvent() override {
        try {
            return script_.nextEvent();
        } catch (const host::ScriptEnded&) {
            if (stop_) throw host::StopRequested(SIGTERM);
            throw;
        }
    }
    bool pointerAvailable() const override { return true; }

  private:
    platform::HeadlessBackend script_;
    bool stop_;
};

// What the stacks held as the program let go, once the input had ended.
struct Unwound {
    bool ended = false;  // by the stop signal or the script's end, as asked
    int saveBuffers = -1;
    int origins = -1;
    uint16_t lastSaveArea = 0xFFFF;  // the save area the host was left with
    size_t openFiles = 0;            // once the program was gone
    std::string screen;              // as the input ended
};

Unwound endIn(const std::string& keys, bool fonts, bool stop) {
    support::TempFolder drive;
    LibraryBuilder library;
    if (fonts) library.font("ROMAN").block(BuiltBlock{1, 3, 1, 0, 0, {1, 2, 3}});
    drive.write("QUENDAL/FONTS.FNT", library.bytes());
    drive.write("ROMAN.FNT", std::vector<uint8_t>(40, 7));
    dos::Dos dos{{{'C', drive.path()}}, 'C'};
    support::HostStack<EndingBackend> stack{dos, 'C', support::scriptEvents(keys), stop};
    Unwound out;
    dialogs::Program* running = nullptr;
    try {
        // Told of the program as it is built, and again with nullptr as it is let go.
        dialogs::runGlyphary(dos, stack.recorder, [&](dialogs::Program* program) {
            if (program != nullptr) {
                running = program;
                return;
            }
            out.saveBuffers = running->shell.state.saveBuffers.depth;
            out.origins = static_cast<int>(running->shell.state.origins.pushed);
        });
    } catch (const host::StopRequested& stopped) {
        out.ended = stop && stopped.signal == SIGTERM;
    } catch (const host::ScriptEnded&) {
        out.ended = !stop;
    }
    out.openFiles = dos.openHandleCount();
    const std::vector<host::HostCall> areas = stack.recorder.callsTo(0x2E);
    if (!areas.empty()) out.lastSaveArea = static_cast<uint16_t>(*areas.back().arg("ES"));
    out.screen = stack.virtualHost.screen().toText();
    return out;
}

TEST(InputEnds, NoWindowKeepsItsSaveBufferOrOrigin) {
    struct Case {
        const char* window;
        std::string keys;
        bool fonts;
        const char* shown;  // a text of the window, on the screen as the input ended
    };
    const Case cases[] = {
        {"the main menu", "", false, " Glyphary "},
        {"the help box", "F1\n", false, "Help Index"},
        {"the Choose a Font list", "Enter\n", true, "ROMAN"},
        {"the file chooser", "Down\nEnter\n", false, "Change Drive"},
        {"the Add a Font form", "Down\nEnter\ntype R\nEnter\n", false, " Add a Font "},
        {"the new-size question", "Down\nEnter\ntype R\nEnter\n", true, "New Size/Style"},
        {"the Select Font Name list", "Down\nEnter\ntype R\nEnter\nEnter\n", true,
         "Select Font Name"},
        {"the help box over the form", "Down\nEnter\ntype R\nEnter\nF1\n", false, "Help Index"},
        {"Remove A Font's question", "Down\nDown\nEnter\nEnter\n", true, "font from the file?"},
        {"Remove All Fonts' question", "Down\nDown\nDown\nEnter\n", true, "all"},
        {"the Options dialog", "Up\nUp\nEnter\n", false, "Use alternate font file"},
        {"the file chooser of Options", "Up\nUp\nEnter\nDown\nDown\nEnter\nDown\nEnter\n", false,
         "Change Drive"},
    };
    for (const Case& c : cases) {
        for (bool stop : {false, true}) {
            SCOPED_TRACE(std::string(c.window) +
                         (stop ? ", by a stop signal" : ", by the script's end"));
            const Unwound out = endIn(c.keys, c.fonts, stop);
            ASSERT_TRUE(out.ended);
            EXPECT_NE(out.screen.find(c.shown), std::string::npos) << out.screen;
            EXPECT_EQ(out.saveBuffers, 0);
            EXPECT_EQ(out.origins, 0);
            EXPECT_EQ(out.lastSaveArea, 0) << "the host keeps no buffer that was given back";
            EXPECT_EQ(out.openFiles, 0u);
        }
    }
}

}  // namespace
