/*
 * Plays key and click scripts through the Options dialog on temporary drives, then compares the
 * recorded host calls and the library state with what each way out should leave. The fixture
 * writes the library files, and its options() queues a script, empties the call log, runs the
 * dialog to its end and checks that nothing is still held. Tests therefore see only the calls of
 * their latest run, while the library choice and path carry over from one run to the next within a
 * test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chooser/Chooser.h"
#include "chooser/ChooserRig.h"
#include "dialogs/Options.h"
#include "host/ZoneTable.h"

namespace {

using support::ChooserRig;

// Ten-byte library headers: a signature, fontCount, six reserved bytes.
std::string header(std::string_view signature, char fontCount = 0) {
    // A '\0' count is appended as a real byte, so the length is 3 + 1 + 6 = 10 whatever the count.
    return std::string(signature) + fontCount + std::string(6, '\0');
}

// Options with choice 1 current; the window lies at rows 8 to 18, columns 17 to 64.
struct Options : ::testing::Test {
    ChooserRig rig{{{'A', false}, {'C'}, {'D'}}, 'C'};
    // Refers into rig, so it must stay declared after it: members are initialised in order of
    // declaration.
    library::LibraryState& lib = rig.library.state;

    void SetUp() override {
        rig.file('C', "QUENDAL/FONTS.FNT", header("MLC"));
        rig.file('C', "QUENDAL/MONO.FNT", header("A&C"));
        // D:\FONTS lists the up entry, ALT.FNT, DAMAGED.FNT, JUNK.FNT, SHORT.FNT.
        rig.file('D', "FONTS/ALT.FNT", header("A&C"));
        rig.file('D', "FONTS/DAMAGED.FNT", header("A&C", 1));  // its directory is missing
        rig.file('D', "FONTS/JUNK.FNT", header("XYZ"));
        rig.file('D', "FONTS/SHORT.FNT", "MLC\0\0");
        rig.host.clear();
    }

    // Events queued by an earlier rig.keys() or rig.then() play before this script. The checks
    // after the run hold for every way out: all events used, file handles closed, one saved screen
    // buffer and no pushed origin left, and both library tables released (segment 0).
    void options(std::string_view script) {
        rig.keys(script);
        rig.host.clear();
        dialogs::runOptions(rig.chooser);
        EXPECT_EQ(rig.backend.remaining(), 0u) << "Options ended early\n" << rig.host.transcript();
        EXPECT_EQ(rig.dos.openHandleCount(), 0u);
        EXPECT_EQ(rig.shell.state.saveBuffers.depth, 1u);
        EXPECT_EQ(rig.shell.state.origins.pushed, 0u);
        EXPECT_EQ(lib.directory.segment(), 0u);
        EXPECT_EQ(lib.recordTable.segment(), 0u);
    }
    std::string libraryPath() const { return std::string(library::pathText(lib.libraryPath)); }
    std::string alternateName() const { return std::string(library::pathText(lib.alternateName)); }
    // Texts come in the order shown, so comparing with a one-element vector also proves that no
    // second message appeared.
    std::vector<std::string> messages() const {
        std::vector<std::string> shown;
        for (const host::HostCall& call : rig.host.callsTo(0x0A))
            shown.push_back(call.text);
        return shown;
    }
    // The glyphs of the three marks as last drawn.
    std::vector<uint32_t> marks() const {
        std::vector<uint32_t> glyphs(3);
        // Later draws overwrite earlier ones. Rows 9, 11 and 13 map to (BH - 9) / 2 = 0, 1 and 2;
        // a mark that was not drawn stays 0.
        for (const host::HostCall& call : rig.host.callsTo(0x0D))
            glyphs[(*call.arg("BH") - 9) / 2] = *call.arg("AL");
        return glyphs;
    }
};

// Marks choice 3 and presses Continue.
constexpr std::string_view kAlternate = "Down\nDown\nEnter\nDown\nEnter\n";
// In the chooser: a drive up to D:, into FONTS, then the entry `k` places right of the up entry.
std::string pickInFonts(int k) {
    std::string script = "Tab\nEnter\nEnter\n";
    // The up entry is highlighted first, so k = 2 passes ALT.FNT and stops on DAMAGED.FNT.
    for (int i = 0; i < k; ++i)
        script += "Right\n";
    return script + "Enter\n";
}

TEST_F(Options, DialogLayoutMarksAndZones) {
    options("Esc");
    // Rows 8 to 18 make the 11 in DX, and columns 17 to 64 make the 48 in CX.
    EXPECT_EQ(rig.host.callsTo(0x1C)[0].args,
              (host::HostCall::Values{{"BH", 8}, {"BL", 17}, {"CX", 48}, {"DX", 11}}));
    const auto marks = rig.host.callsTo(0x0D);
    ASSERT_EQ(marks.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(marks[k].arg("BH"), 9u + 2 * k);
        EXPECT_EQ(marks[k].arg("BL"), 20u);
        // 0x56 is the glyph of the marked choice, 0x58 that of the others.
        EXPECT_EQ(marks[k].arg("AL"), k == 0 ? 0x56u : 0x58u);
    }
    const auto labels = rig.host.callsTo(0x47);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "Use standard font file");
    EXPECT_EQ(labels[1].text, "Use standard Monospaced font file");
    EXPECT_EQ(labels[2].text, "Use alternate font file");
    EXPECT_EQ(labels[2].args, (host::HostCall::Values{{"BH", 13}, {"BL", 23}, {"DH", 0}}));
    const auto buttons = rig.host.callsTo(0xC2);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].text, " Continue");
    EXPECT_EQ(buttons[0].args,
              (host::HostCall::Values{{"BH", 16}, {"BL", 28}, {"AL", 9}, {"DL", 0}}));
    EXPECT_EQ(buttons[1].text, " Cancel");
    EXPECT_EQ(buttons[1].arg("BL"), 47u);

    const auto zones = host::decodeZoneTable(rig.host.callsTo(0xCB)[0].bytes);
    ASSERT_EQ(zones.size(), 2u);
    // Zones count 8 units to a cell: 184 / 8 = 23 and 72 / 8 = 9 are the first label's column and
    // row. Items 8 high with gaps of 8 repeat every 16 units, which is the two rows between
    // choices.
    EXPECT_EQ(std::get<host::GridZone>(zones[0]),
              (host::GridZone{184, 72, 304, 8, 0, 0xFF, 1, 3, 8, 8, 1}));
    // The second button begins at 224 + 88 + 64 = 376, and 376 / 8 = 47 is the column where "
    // Cancel" is drawn. Moving a button means changing both its label and this zone.
    EXPECT_EQ(std::get<host::GridZone>(zones[1]),
              (host::GridZone{224, 128, 88, 16, 1, 0xFF, 2, 1, 64, 0, 2}));
    const host::HostCall endKeys = rig.host.callsTo(0x68)[0];
    // Counted first, because the loop below would pass on an empty set of registers.
    EXPECT_EQ(endKeys.args.size(), 6u);
    for (const auto& [reg, value] : endKeys.args)
        EXPECT_EQ(value, 1u) << reg;
    // AL is the number of items and BL the one the highlight starts on, here choice 1.
    const auto choice = rig.host.callsTo(0x22)[0];
    EXPECT_EQ(choice.args, (host::HostCall::Values{{"AL", 3},
                                                   {"BL", 1},
                                                   {"BH", 1},
                                                   {"SI", 1},
                                                   {"DI", 38},
                                                   {"DH", 9},
                                                   {"DL", 19},
                                                   {"CH", 1},
                                                   {"CL", 0},
                                                   {"BP", 0}}));

    // Esc takes the zones down with the window, as the buttons do.
    const std::vector<uint8_t> calls = rig.host.functions();
    // Starts at the choice that Esc ends and runs to the last call of the dialog, so an added,
    // dropped or reordered closing call fails here.
    const std::vector<uint8_t> ending(calls.end() - 8, calls.end());
    EXPECT_EQ(ending, (std::vector<uint8_t>{0x22, 0x78, 0xCB, 0x69, 0x52, 0x1D, 0x2E, 0x52}))
        << rig.host.transcript();
    EXPECT_EQ(rig.host.callsTo(0x52).front().args,
              (host::HostCall::Values{{"BH", 1}, {"BL", 1}, {"CH", 0}, {"CL", 0}}));
    EXPECT_EQ(rig.host.callsTo(0x52).back().args,
              (host::HostCall::Values{{"BH", 0}, {"BL", 0}, {"CH", 0}, {"CL", 0}}));
}

TEST_F(Options, MonospacedTakesEffectWithContinue) {
    // Down and Enter mark choice 2, two more Downs pass choice 3 to reach Continue, and Enter
    // presses it.
    options("Down\nEnter\nDown\nDown\nEnter");
    EXPECT_EQ(lib.libraryChoice, library::kMonospaced);
    EXPECT_EQ(libraryPath(), "C:\\QUENDAL\\MONO.FNT");
    EXPECT_EQ(marks(), (std::vector<uint32_t>{0x58, 0x56, 0x58}));
}

TEST_F(Options, EscAndCancelUndoAMarkedChoice) {
    // Sets the path beforehand, so that there is a known value for the cancelled runs to leave
    // alone.
    library::locateLibrary(rig.library, rig.shell.host.hostDriveLetter());
    // The three ways out are Esc, the Cancel button by keys, and a click at column 50, inside
    // Cancel's columns 47 to 57.
    for (std::string_view script : {"Down\nEnter\nEsc", "Down\nEnter\nDown\nDown\nRight\nEnter",
                                    "Down\nEnter\nclick 16 50"}) {
        options(script);
        EXPECT_EQ(lib.libraryChoice, library::kStandard) << script;
        EXPECT_EQ(libraryPath(), "C:\\QUENDAL\\FONTS.FNT") << script;
    }
}

TEST_F(Options, UpFromTheChoicesAndDownFromTheButtonsWrap) {
    options("Up\nDown\nUp\nEsc");
    std::vector<uint32_t> items;
    for (const host::HostCall& call : rig.host.callsTo(0x22))
        items.push_back(*call.arg("AL"));
    // Three items are the choices and two are the buttons, so the counts show which group had the
    // highlight after each key.
    EXPECT_EQ(items, (std::vector<uint32_t>{3, 2, 3, 2}));
}

TEST_F(Options, ClicksMarkChoicesAndPressButtons) {
    // A click on the second label marks it; a click on Continue takes it.
    options("click 11 30\nclick 16 30");
    EXPECT_EQ(lib.libraryChoice, library::kMonospaced);
    EXPECT_EQ(libraryPath(), "C:\\QUENDAL\\MONO.FNT");
    // A click on a choice while the buttons run marks it too.
    options("Up\nclick 9 40\nUp\nEnter");
    EXPECT_EQ(libraryPath(), "C:\\QUENDAL\\FONTS.FNT");
}

TEST_F(Options, AlternateWithALibrarySignatureBecomesTheLibrary) {
    options(std::string(kAlternate) + pickInFonts(1));
    EXPECT_EQ(lib.libraryChoice, library::kAlternate);
    EXPECT_EQ(alternateName(), "D:\\FONTS\\ALT.FNT");
    EXPECT_EQ(libraryPath(), "D:\\FONTS\\ALT.FNT");
    EXPECT_TRUE(messages().empty());
    // Loaded, with nothing held afterwards; the scratch file stays until shut-down.
    EXPECT_TRUE(std::filesystem::exists(rig.root('C') / "TMP.ZUV"));
    // Browsing to D: in the chooser must not leave the program on that drive.
    EXPECT_EQ(rig.currentLetter(), 'C');

    // With the alternate library current, Continue asks for a file again; Esc there and in
    // the dialog keeps it.
    options("Down\nEnter\nEsc\nEsc");
    // The highlight starts on the current choice, so a single Down reaches the buttons.
    EXPECT_EQ(rig.host.callsTo(0x22)[0].arg("BL"), 3u);
    EXPECT_EQ(rig.host.callsTo(0x2A).size(), 1u);  // the chooser opened once
    EXPECT_EQ(lib.libraryChoice, library::kAlternate);
    EXPECT_EQ(libraryPath(), "D:\\FONTS\\ALT.FNT");
}

TEST_F(Options, FilesWithoutALibraryHeaderAreRejectedAndTheDialogComesBack) {
    // JUNK.FNT has no signature; SHORT.FNT begins with "MLC" but has 5 bytes.
    for (int k : {3, 4}) {
        library::locateLibrary(rig.library, rig.shell.host.hostDriveLetter());
        // pickInFonts enters FONTS from the top of D:, so each round has to begin there for the
        // same keys to reach the intended file.
        rig.dos.changeFolder("D:\\");
        // The added Enter closes the error message and Esc leaves the dialog that returns.
        options(std::string(kAlternate) + pickInFonts(k) + "Enter\nEsc");
        EXPECT_EQ(messages(), std::vector<std::string>{"*** Error: Illegal Auxillary File ***"});
        // Built again with choice 3 marked, then Esc: the choice from before.
        EXPECT_EQ(rig.host.callsTo(0x1C).size(), 2u);
        EXPECT_EQ(marks(), (std::vector<uint32_t>{0x58, 0x58, 0x56}));
        EXPECT_EQ(lib.libraryChoice, library::kStandard);
        EXPECT_EQ(alternateName(), "");
        EXPECT_EQ(libraryPath(), "C:\\QUENDAL\\FONTS.FNT");
    }
}

TEST_F(Options, CancelledChooserBringsTheDialogBack) {
    // The first Esc ends the chooser, the second the rebuilt dialog, hence two windows drawn.
    options(std::string(kAlternate) + "Esc\nEsc");
    EXPECT_EQ(rig.host.callsTo(0x1C).size(), 2u);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(lib.libraryChoice, library::kStandard);
}

TEST_F(Options, AFileGoneSinceItWasChosenFailsAndIsNotCreated) {
    // Stops with ALT.FNT highlighted but not yet taken; the removal queued next runs before the
    // Enter that options() adds, when the chooser has already listed the file.
    rig.keys(std::string(kAlternate) + "Tab\nEnter\nEnter\nRight");
    rig.then([&] { std::filesystem::remove(rig.root('D') / "FONTS" / "ALT.FNT"); });
    options("Enter\nEnter\nEsc");
    EXPECT_EQ(messages(), std::vector<std::string>{"*** Error: Illegal Auxillary File ***"});
    // Opening the chosen file for its check must not bring it back as an empty one.
    EXPECT_FALSE(std::filesystem::exists(rig.root('D') / "FONTS" / "ALT.FNT"));
    EXPECT_EQ(lib.libraryChoice, library::kStandard);
}

TEST_F(Options, ADamagedLibraryIsReportedAndStaysChosen) {
    // The signature passes the check, so the choice is taken; the load then fails because the
    // header counts one font and the file ends there. The last Enter closes the message, and no
    // Esc follows because the dialog does not return.
    options(std::string(kAlternate) + pickInFonts(2) + "Enter");
    EXPECT_EQ(messages(), std::vector<std::string>{"*** Error: Font File Damaged ***"});
    EXPECT_EQ(lib.libraryChoice, library::kAlternate);
    EXPECT_EQ(libraryPath(), "D:\\FONTS\\DAMAGED.FNT");
    // Still the 10 header bytes: reporting the damage leaves the file's size as it was.
    EXPECT_EQ(rig.base.read("D/FONTS/DAMAGED.FNT").size(), 10u);
}

}  // namespace
