// Start-up, the main menu and shut-down, as the host sees them.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ZoneTable.h"
#include "shell/ShellRig.h"

namespace {

using host::HostCall;
using support::ShellRig;

// A call as the program made it, without what the host answered.
std::string passed(const HostCall& call) {
    std::string s = call.toString();
    return s.substr(0, s.find(" ->"));
}

std::string passed(const std::vector<HostCall>& calls, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < calls.size(); ++i)
        out += passed(calls[i]) + "\n";
    return out;
}

std::vector<size_t> indexesOf(const std::vector<HostCall>& calls, uint8_t fn) {
    std::vector<size_t> out;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].fn == fn) out.push_back(i);
    return out;
}

using HostMaker = std::function<std::unique_ptr<host::RecordingHost>(host::HostServices&)>;

// The shell run with hooks that note what the program did and when. `make` may put a host of
// the test's own between the shell and the real one.
struct MenuRun {
    explicit MenuRun(std::string_view keys, const HostMaker& make = nullptr)
        : rig(keys),
          custom(make ? make(rig.virtualHost) : nullptr),
          recorder(custom ? *custom : rig.host),
          shell{rig.dos, recorder} {
        hooks.locateLibrary = [this] {
            locatedAfter = recorder.calls().size();
            desktop = rig.virtualHost.screen().toText();
        };
        hooks.scratchFileName = [] { return std::string("C:TMP.ZUV"); };
        for (uint8_t item = 1; item <= 5; ++item) {
            hooks.commands[item - 1u] = [this, item] {
                commands.push_back(item);
                statusAtEntry.push_back(shell.state.statusCode);
                screenAtEntry.push_back(rig.virtualHost.screen().toText());
                const shell::SaveBufferStack& stack = shell.state.saveBuffers;
                reservedAtEntry.push_back(
                    stack.depth == 1 ? rig.dos.memory(stack.slots[0].segment()).size() : 0);
                shell.state.statusCode = 9;  // whatever a command leaves behind
            };
        }
    }

    // False when the key script ran out before the program ended.
    bool go() {
        try {
            shell::runProgram(shell, hooks);
        } catch (const host::ScriptEnded&) {
            return false;
        }
        return true;
    }

    const std::vector<HostCall>& calls() const { return recorder.calls(); }

    ShellRig rig;
    std::unique_ptr<host::RecordingHost> custom;
    host::RecordingHost& recorder;
    shell::Shell shell;
    shell::ProgramHooks hooks;
    size_t locatedAfter = 0;
    std::string desktop;
    std::vector<uint8_t> commands;
    std::vector<uint8_t> statusAtEntry;
    std::vector<std::string> screenAtEntry;
    std::vector<size_t> reservedAtEntry;  // bytes of slot 0, the only buffer held
};

TEST(StartUp, HostCallsInOrder) {
    MenuRun run("Esc\n");
    ASSERT_TRUE(run.go());
    const auto& calls = run.calls();
    ASSERT_GE(calls.size(), 10u);
    EXPECT_EQ(passed(calls, 0, 9),
              "07h\n"
              "23h\n"
              "A1h AL=1\n"
              "A1h AL=2\n"
              "A1h AL=0\n"
              "CBh AL=0\n"
              "69h\n"
              "CBh AL=1 [00 00 02 00 FF FF]\n"  // an empty table: head and end word
              "27h AL=1\n");
    // The library is located after the zones are registered and before 27h.
    EXPECT_EQ(run.locatedAfter, 8u);
    EXPECT_EQ(run.shell.state.pointerPresent, 1);
    EXPECT_EQ(run.shell.state.middleRow, 13);
    EXPECT_EQ(run.rig.faults.callCount(dos::Call::Resize), 1u);

    // The reservedMessageBuffer: 60 x 10 cells, slot 0, made the save area.
    ASSERT_EQ(calls[9].fn, 0x2E);
    uint16_t reserved = static_cast<uint16_t>(*calls[9].arg("ES"));
    EXPECT_NE(reserved, 0);
}

TEST(MainMenu, DrawsTheWindowAndRunsTheChoice) {
    MenuRun run("Esc\n");
    ASSERT_TRUE(run.go());
    const auto& calls = run.calls();
    std::vector<size_t> choices = indexesOf(calls, 0x22);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(passed(calls, 10, choices[0] + 1),
              "78h\n"
              "2Eh ES=" +
                  std::to_string(*calls[11].arg("ES")) +
                  " SI=0\n"
                  "2Ah BH=3 BL=16 CH=23 CL=60\n"
                  "2Ch BH=3 BL=16 CH=23 CL=60 AL=0 \" Glyphary \"\n"
                  "C2h BH=6 BL=30 AL=18 DL=0 \"     View File    \"\n"
                  "C2h BH=9 BL=30 AL=18 DL=0 \"     Add A Font   \"\n"
                  "C2h BH=12 BL=30 AL=18 DL=0 \"   Remove A Font  \"\n"
                  "C2h BH=15 BL=30 AL=18 DL=0 \" Remove All Fonts \"\n"
                  "C2h BH=18 BL=30 AL=18 DL=0 \"     Options      \"\n"
                  "C2h BH=21 BL=30 AL=18 DL=0 \"       Quit       \"\n"
                  "77h\n"
                  "68h BH=59 BL=1 CH=1 CL=1 DH=1 DL=1\n"
                  "22h AL=6 BL=0 BH=1 SI=2 DI=20 DH=6 DL=30 CH=1 CL=0 BP=0\n");
    EXPECT_TRUE(run.rig.dos.memory(static_cast<uint16_t>(*calls[11].arg("ES"))).empty())
        << "the menu's buffer is freed when the menu closes";
}

TEST(MainMenu, F1ShowsHelpAndRunsTheSameMenuAgainWithoutRedrawing) {
    MenuRun run("F1\nEnter\nEsc\n");
    ASSERT_TRUE(run.go());
    const auto& calls = run.calls();
    std::vector<size_t> choices = indexesOf(calls, 0x22);
    ASSERT_EQ(choices.size(), 3u);  // menu, help's Continue, menu
    EXPECT_EQ(*calls[choices[0]].result("DH"), host::kScanF1);
    std::string between = passed(calls, choices[0] + 1, choices[2] + 1);
    std::string help = std::to_string(*calls[choices[0] + 3].arg("ES"));
    std::string menu = std::to_string(*calls[11].arg("ES"));
    EXPECT_EQ(between,
              "78h\n"
              "69h\n"
              "2Eh ES=" +
                  help +
                  " SI=0\n"
                  "1Fh BH=8 BL=15 CX=61 DX=10\n"
                  "47h BH=11 BL=25 DH=0 \"Please consult the Help Index of the program you\r\n"
                  "are using the Glyphary with in order to find\r\n"
                  "out more information about Glyphary.\"\n"
                  "C2h BH=15 BL=35 AL=10 DL=0 \" Continue\"\n"
                  "77h\n"
                  "22h AL=1 BL=0 BH=1 SI=2 DI=12 DH=15 DL=35 CH=1 CL=0 BP=0\n"
                  "78h\n"
                  "1Dh BH=8 BL=15 CX=61 DX=10\n"
                  "2Eh ES=" +
                  menu +
                  " SI=0\n"
                  "77h\n"
                  "68h BH=59 BL=1 CH=1 CL=1 DH=1 DL=1\n"
                  "22h AL=6 BL=0 BH=1 SI=2 DI=20 DH=6 DL=30 CH=1 CL=0 BP=0\n");
    EXPECT_EQ(indexesOf(calls, 0x2A).size(), 1u);
    EXPECT_EQ(indexesOf(calls, 0x2C).size(), 1u);
}

TEST(ShutDown, EscAndQuitEndTheSameWay) {
    struct Case {
        const char* keys;
        bool scratchThere;
    };
    const Case cases[] = {
        {"Esc\n", true},
        {"Esc\n", false},
        {"Up\nEnter\n", true},  // Up from the first item wraps to Quit
        {"Down\nDown\nDown\nDown\nDown\nEnter\n", false},
        {"click 21 35\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        MenuRun run(c.keys);
        if (c.scratchThere) run.rig.drive.write("TMP.ZUV", "left over");
        uint32_t freeAtStart = dos::MemoryConfig{}.freeParagraphs;
        ASSERT_TRUE(run.go());
        const auto& calls = run.calls();
        std::vector<size_t> choices = indexesOf(calls, 0x22);
        ASSERT_EQ(choices.size(), 1u);
        std::string reserved = std::to_string(*calls[9].arg("ES"));
        EXPECT_EQ(passed(calls, choices[0] + 1, calls.size()),
                  "2Bh BH=3 BL=16 CH=23 CL=60\n"
                  "2Eh ES=" +
                      reserved +
                      " SI=0\n"
                      "78h\n"
                      "CBh AL=0\n"
                      "78h\n"
                      "2Eh ES=0 SI=0\n");
        EXPECT_EQ(run.shell.state.quitRequested, 1);
        EXPECT_TRUE(run.commands.empty());
        EXPECT_EQ(run.shell.state.saveBuffers.depth, 0);
        EXPECT_EQ(run.shell.state.origins.pushed, 0u);
        EXPECT_EQ(run.rig.dos.largestFreeParagraphs(), freeAtStart);
        EXPECT_FALSE(run.rig.drive.exists("TMP.ZUV"));
        EXPECT_EQ(run.rig.faults.callCount(dos::Call::Delete), 1u)
            << "made whether or not it is there";
        EXPECT_EQ(run.rig.virtualHost.screen().toText(), run.desktop);
    }
}

TEST(MainMenu, EachCommandStartsOnAClearScreenAndTheMenuIsDrawnAfresh) {
    MenuRun run(
        "Enter\n"
        "Down\nEnter\n"
        "Down\nDown\nEnter\n"
        "Down\nDown\nDown\nEnter\n"
        "click 18 40\n"
        "Esc\n");
    ASSERT_TRUE(run.go());
    EXPECT_EQ(run.commands, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(run.statusAtEntry, (std::vector<uint8_t>{0, 0, 0, 0, 0}));
    // Only the reservedMessageBuffer is held: 60 x 10 cells, 301 paragraphs.
    EXPECT_EQ(run.reservedAtEntry, std::vector<size_t>(5, 301u * 16));
    for (const std::string& screen : run.screenAtEntry)
        EXPECT_EQ(screen, run.desktop);

    const auto& calls = run.calls();
    EXPECT_EQ(indexesOf(calls, 0x2A).size(), 6u);
    EXPECT_EQ(indexesOf(calls, 0x2C).size(), 6u);
    EXPECT_EQ(indexesOf(calls, 0xC2).size(), 36u);
    EXPECT_EQ(indexesOf(calls, 0x22).size(), 6u);
    // Every command is entered with the pointer hidden: the menu's last call before it is 78h.
    std::vector<size_t> restores = indexesOf(calls, 0x2B);
    for (size_t i = 0; i + 1 < restores.size(); ++i) {
        EXPECT_EQ(calls[restores[i] + 2].fn, 0x78);
        EXPECT_EQ(calls[restores[i] + 3].fn, 0x78) << "the next menu starts by hiding it";
    }
}

// A host whose choice run reports an item that the real host never gives.
class OddItemHost : public host::RecordingHost {
  public:
    OddItemHost(host::HostServices& inner, uint8_t item) : RecordingHost(inner), item_(item) {}
    host::ChoiceResult runChoice(const host::ChoiceParams& params) override {
        host::ChoiceResult result = RecordingHost::runChoice(params);
        if (!bent_ && result.endCode == host::kScanEnter) {
            bent_ = true;
            result.item = item_;
        }
        return result;
    }

  private:
    uint8_t item_;
    bool bent_ = false;
};

TEST(MainMenu, AnItemOutsideOneToSixDispatchesNothing) {
    for (uint8_t item : {uint8_t{0}, uint8_t{7}, uint8_t{0xFF}}) {
        SCOPED_TRACE(int{item});
        MenuRun run("Enter\nEsc\n", [item](host::HostServices& inner) {
            return std::make_unique<OddItemHost>(inner, item);
        });
        ASSERT_TRUE(run.go());
        EXPECT_TRUE(run.commands.empty());
        EXPECT_EQ(indexesOf(run.calls(), 0x2A).size(), 2u) << "the menu is drawn again";
        EXPECT_EQ(run.shell.state.quitRequested, 1);
    }
}

// Only Enter on an item (by key or by a click on it) dispatches or quits: a click in a zone that
// some window left registered, or an arrow that some window left ending the choices, on any
// item, Quit included, names nothing.
TEST(MainMenu, OnlyEnterOnAnItemChoosesIt) {
    MenuRun run(
        "Enter\n"                                      // View File leaves its zones and arrows
        "Up\n"                                         // ends the choice on item 1
        "click 6 35\n"                                 // on View File, inside the zone
        "Down\nDown\nDown\nDown\nDown\nclick 21 35\n"  // on Quit, inside the zone
        "Down\nDown\nDown\nDown\nDown\nDown\n"         // the last Down ends on Quit
        "Esc\n");
    run.hooks.commands[0] = [&run] {
        run.commands.push_back(1);
        const std::array<host::Zone, 1> everywhere = {host::RectZone{
            .left = 0, .top = 0, .right = 639, .bottom = 199, .zone = 0, .endCode = 0xFF}};
        run.recorder.registerZones(host::encodeZoneTable(everywhere));
        run.recorder.setArrowEndKeys(host::kArrowEnds, host::kArrowEnds, host::kArrowEnds,
                                     host::kArrowEnds);
    };
    ASSERT_TRUE(run.go());
    EXPECT_EQ(run.commands, std::vector<uint8_t>{1});
    EXPECT_EQ(run.rig.backend.remaining(), 0u);
    // Drawn again after View File and after each of the four choices that named nothing.
    EXPECT_EQ(indexesOf(run.calls(), 0x2A).size(), 6u);
}

// A host with no pointer device.
class NoPointerHost : public host::RecordingHost {
  public:
    using RecordingHost::RecordingHost;
    uint8_t pointerQuery(uint8_t al) override {
        uint8_t answer = RecordingHost::pointerQuery(al);
        return al == 2 ? 0 : answer;
    }
};

TEST(MainMenu, WithoutAPointerNoPointerCallIsMade) {
    MenuRun run("F1\nEnter\nEnter\nEsc\n",
                [](host::HostServices& inner) { return std::make_unique<NoPointerHost>(inner); });
    ASSERT_TRUE(run.go());
    EXPECT_EQ(run.shell.state.pointerPresent, 0);
    EXPECT_EQ(run.commands, std::vector<uint8_t>{1});
    const auto& calls = run.calls();
    EXPECT_TRUE(indexesOf(calls, 0x77).empty());
    EXPECT_TRUE(indexesOf(calls, 0x78).empty());
    // Only start-up's CBh with AL 0, which does not look at the flag.
    std::vector<size_t> zones = indexesOf(calls, 0xCB);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(passed(calls[zones[0]]), "CBh AL=0");
}

}  // namespace
