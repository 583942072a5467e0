/*
 * Plays sessions of the Add a Font command from scripts of keys and clicks, then judges them by
 * the recorded host calls, the messages shown and the bytes of the library file. A session is a
 * Form made from a script and a starting library; faults, file permissions and bent pointer
 * reports must be set before run(), since run() plays the whole script. The result in
 * form.library() is compared with form.before when nothing may change, or with a LibraryBuilder
 * that repeats the start and appends the expected block. Two tests skip the session and call
 * applyChoice and defaultFontName directly. expectClosedCleanly is the common last step for
 * sessions that must leave no handle, memory or window behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AddFontRig.h"
#include "dialogs/AddFont.h"
#include "host/ZoneTable.h"
#include "library/LibraryBuilder.h"

using addfont::Form;

namespace {

using support::BuiltBlock;
using support::LibraryBuilder;

// Nothing of the command stays open, held or on the screen's stacks.
void expectClosedCleanly(Form& form) {
    // Call this after run(), while the form still exists: it reads the state the command left in
    // the program, the shell and the DOS layer.
    EXPECT_EQ(form.dos.openHandleCount(), 0u);
    // A block that was not freed, or one that splits the free memory, makes the largest free run
    // smaller than it was at the start.
    EXPECT_EQ(form.dos.largestFreeParagraphs(), form.freeAtStart);
    const library::LibraryState& s = form.program->library.state;
    // Segment 0 stands for a copy that holds no memory block.
    EXPECT_EQ(s.directory.segment(), 0);
    EXPECT_EQ(s.recordTable.segment(), 0);
    EXPECT_EQ(form.shell().state.origins.pushed, 0u);
    EXPECT_EQ(form.shell().state.saveBuffers.depth, 0u);
    const dialogs::AddFontState& st = form.program->addFont;
    EXPECT_EQ(st.source.handle(), 0);
    EXPECT_EQ(st.answers.fontName, dialogs::FontName{});
    // The bytes are widened to int before they are added, so the sum cannot wrap and is 0 only
    // when each of the four is 0.
    EXPECT_EQ(st.answers.sizeChoice + st.answers.proportionalChoice + st.answers.styleBold +
                  st.answers.printChoice,
              0);
    EXPECT_EQ(st.tickedSize, dialogs::CellPosition{});
}

// Two fonts with one block each. The first argument of block() is the font's number counted from
// 1, so an added font becomes number 3 and a new size for SWISS goes to number 2.
LibraryBuilder twoFonts() {
    LibraryBuilder b;
    b.font("ROMAN").font("SWISS").block(1, 3, 0, 100).block(2, 0, 0, 50, 7);
    return b;
}

// Makes fonts F1, F2 and so on with one small block each, to bring a library to a chosen number of
// fonts. The loop starts at 1 because blocks name their font by a number counted from 1.
LibraryBuilder fonts(size_t count) {
    LibraryBuilder b;
    for (size_t f = 1; f <= count; ++f)
        b.font("F" + std::to_string(f)).block(static_cast<uint16_t>(f), 0, 0, 10);
    return b;
}

// The library has no fonts, so neither the question nor the font list comes up: Enter takes the
// file in the chooser and Esc already closes the form itself.
TEST(AddFontForm, StandsWhereItBelongsWithEveryElement) {
    Form form("Enter\nEsc", LibraryBuilder());
    form.run();
    std::vector<std::string> expected = {
        "2Ah BH=2 BL=7 CH=21 CL=71",        "2Ch BH=2 BL=7 CH=21 CL=71 AL=0 \" Add a Font \"",
        "47h BH=5 BL=8 DH=0 \"Font Name\"", "0Ah BH=5 BL=22 DH=0 \"ARIAL\"",
        "97h BX=168 CX=36 SI=344 DI=49",    "47h BH=7 BL=8 DH=0 \"Point Size\"",
    };
    const char* sizes[] = {"8",  "9",  "10", "12", "14", "16", "18",
                           "24", "30", "36", "48", "60", "72", "96"};
    // Items 0 to 6 stand on row 7 and 7 to 13 on row 9, seven columns apart. For i = 13 the row is
    // 9, the box is at column 21 + 7 * 6 = 63 and its label \"96\" at column 66.
    for (int i = 0; i < 14; ++i) {
        const int row = i < 7 ? 7 : 9, column = 21 + 7 * (i % 7);
        expected.push_back("0Dh BH=" + std::to_string(row) + " BL=" + std::to_string(column) +
                           " AL=88 CH=2 CL=1 DH=1");
        expected.push_back("47h BH=" + std::to_string(row) + " BL=" + std::to_string(column + 3) +
                           " DH=0 \"" + sizes[i] + "\"");
    }
    const std::vector<std::string> rest = {
        "47h BH=11 BL=8 DH=0 \"Proportional\"",
        "0Dh BH=11 BL=21 AL=88 CH=2 CL=1 DH=1",
        "47h BH=11 BL=24 DH=0 \"Yes\"",
        "0Dh BH=11 BL=42 AL=88 CH=2 CL=1 DH=1",
        "47h BH=11 BL=45 DH=0 \"No\"",
        "47h BH=13 BL=8 DH=0 \"Style\"",
        "0Dh BH=13 BL=21 AL=88 CH=2 CL=1 DH=1",
        "47h BH=13 BL=24 DH=0 \"Normal\"",
        "0Dh BH=13 BL=42 AL=88 CH=2 CL=1 DH=1",
        "47h BH=13 BL=45 DH=0 \"Bold\"",
        "0Dh BH=15 BL=21 AL=88 CH=2 CL=1 DH=1",
        "47h BH=15 BL=24 DH=0 \"Italic\"",
        "0Dh BH=15 BL=42 AL=88 CH=2 CL=1 DH=1",
        "47h BH=15 BL=45 DH=0 \"Underline\"",
        "47h BH=17 BL=8 DH=0 \"Print Font?\"",
        "0Dh BH=17 BL=21 AL=88 CH=2 CL=1 DH=1",
        "47h BH=17 BL=24 DH=0 \"Yes\"",
        "0Dh BH=17 BL=42 AL=88 CH=2 CL=1 DH=1",
        "47h BH=17 BL=45 DH=0 \"No\"",
        "C2h BH=19 BL=21 AL=9 DL=0 \" Continue\"",
        "C2h BH=19 BL=43 AL=9 DL=0 \" Cancel\"",
        "52h BH=1 BL=1 CH=0 CL=0",
        "68h BH=1 BL=59 CH=59 CL=59 DH=59 DL=59",
        "77h",
    };
    // The calls are compared as one ordered list, so a change in the drawing order fails here just
    // as a moved element does.
    expected.insert(expected.end(), rest.begin(), rest.end());
    // The chooser draws before the form does, so the comparison starts at the form's own first
    // call.
    std::vector<std::string> calls = form.callsFrom(expected.front());
    // This has to stop the test: the slice below takes expected.size() calls, and with fewer
    // recorded its end would lie beyond the vector.
    ASSERT_GT(calls.size(), expected.size());
    EXPECT_EQ(
        std::vector<std::string>(calls.begin(), calls.begin() + static_cast<long>(expected.size())),
        expected);
    // Then the zones, and the name editor with its keys.
    const std::vector<std::string> editing = {
        "68h BH=72 BL=80 CH=1 CL=255 DH=59 DL=59",
        "BDh CL=5 CH=22 AL=42 DL=1 DH=0 \"ARIAL\"",
        "69h",
        "68h BH=59 BL=1 CH=1 CL=1 DH=1 DL=1",
    };
    // The extra 1 steps over the single call that registers the zones; its table is decoded and
    // checked separately below.
    const auto afterZones = calls.begin() + static_cast<long>(expected.size()) + 1;
    EXPECT_EQ(std::vector<std::string>(afterZones, afterZones + 4), editing);

    // Each registration with AL=1 overwrites the one before, so after the loop this holds the
    // form's table. The withdrawals with AL=0 are passed over.
    std::vector<uint8_t> table;
    for (const host::HostCall& call : form.recorder.callsTo(0xCB))
        if (call.arg("AL") == 1u) table = call.bytes;  // the chooser's come first
    const std::vector<host::Zone> zones = host::decodeZoneTable(table);
    // Positions are cells times 8: the name at row 5, column 22 gives 40 and 176. Width plus gap
    // is the distance between items: 48 + 8 = 56 is the seven columns between point sizes, 104 +
    // 64 = 168 the 21 between options, and 88 + 88 = 176 the 22 between Continue and Cancel. The
    // fifth number is the zone's own number, 0 for the name up to 3 for the buttons.
    const std::vector<host::Zone> expectedZones = {
        host::RectZone{176, 40, 344, 47, 0, 0xFF},
        host::GridZone{160, 56, 48, 8, 1, 0xFF, 7, 2, 8, 8, 7},
        host::GridZone{160, 88, 104, 8, 2, 0xFF, 2, 4, 64, 8, 2},
        host::GridZone{168, 152, 88, 16, 3, 0xFF, 2, 1, 88, 0, 2},
    };
    EXPECT_EQ(zones, expectedZones);
    // One rectangle of 16 bytes, three grids of 24, 4 further bytes and the closing word make 94.
    // The exact size also guarantees that the two reads from the end below are in range.
    ASSERT_EQ(table.size(), 4u + 16 + 3 * 24 + 2);
    EXPECT_EQ(table[table.size() - 2], 0xFF);
    EXPECT_EQ(table[table.size() - 1], 0xFF);

    // Esc closed it: the zones withdrawn, Up and Down no longer end choices, the screen back.
    const std::vector<std::string> closing = {"CBh AL=0", "52h BH=0 BL=0 CH=0 CL=0",
                                              "2Bh BH=2 BL=7 CH=21 CL=71", "2Eh ES=0 SI=0"};
    // The last four calls are taken from the end, so nothing may be drawn after the screen is
    // restored.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()), closing);
    EXPECT_EQ(form.library(), form.before);
    expectClosedCleanly(form);
}

// A full session for a new font. The five Backspaces remove the five letters of ARIAL, the name
// the form proposes from the file. In the option grid Down moves two items on, so from Bold (item
// 4) it goes to 6 and 8, and Left then reaches Print Yes (item 7).
TEST(AddFontForm, NewFontWithAnEditedNameComesOutByteForByte) {
    Form form(
        "Enter\n"         // the chooser: ARIAL.FNT
        "Right\nEnter\n"  // New Font
        "Backspace\nBackspace\nBackspace\nBackspace\nBackspace\ntype TIMES\nDown\n"
        "Enter\n"                    // 8 points
        "Down\nDown\n"               // into the option grid
        "Enter\n"                    // Proportional Yes
        "Down\nRight\nEnter\n"       // Bold
        "Down\nDown\nLeft\nEnter\n"  // Print Font? Yes
        "Down\nEnter\n",             // Continue
        twoFonts());
    form.run();
    LibraryBuilder after = twoFonts();
    // The new font is number 3 after ROMAN and SWISS. The size is stored one below its item, so 8
    // points (item 1) becomes 0; Bold becomes 1, and Print Yes keeps its item number 7.
    after.font("TIMES").block(BuiltBlock{3, 0, 1, 7, 0, form.source});
    EXPECT_EQ(form.library(), after.bytes());
    // The proposed name must have been drawn before it was edited; the library alone would show
    // only TIMES.
    EXPECT_FALSE(form.callsFrom("0Ah BH=5 BL=22 DH=0 \"ARIAL\"").empty());
    EXPECT_TRUE(form.messages().empty());
    // Nothing is left of the script, so the form did not close before the last key.
    EXPECT_EQ(form.backend.remaining(), 0u);
    expectClosedCleanly(form);
}

// A new size adds a block but no font entry. The form must open with the name picked from the
// list, not with the one taken from the file.
TEST(AddFontForm, NewSizeOfAChosenFontStartsWithItsName) {
    Form form(
        "Enter\n"                     // the chooser
        "Enter\n"                     // New Size/Style
        "Down\nEnter\n"               // SWISS in Select Font Name
        "Down\nRight\nEnter\n"        // 9 points
        "Down\nDown\nEnter\n"         // Proportional Yes
        "Down\nEnter\n"               // Normal
        "Down\nDown\nDown\nEnter\n",  // Continue
        twoFonts());
    form.run();
    EXPECT_FALSE(form.callsFrom("0Ah BH=5 BL=22 DH=0 \"SWISS\"").empty());
    LibraryBuilder after = twoFonts();
    // SWISS is font 2 and 9 points (item 2) is stored as 1. Normal gives style 0, and the
    // unanswered Print Font? gives 0 as well. The block goes after the existing ones.
    after.block(BuiltBlock{2, 1, 0, 0, 0, form.source});
    EXPECT_EQ(form.library(), after.bytes());
    expectClosedCleanly(form);
}

// Where the item of the point-size grid (field 1) or the option grid (field 2) begins.
dialogs::CellPosition itemAt(uint8_t field, uint8_t item) {
    // Items count from 1, rows and columns from 0. Item 0 makes k = -1, which in field 2 gives row
    // 11 and a column of -1 that turns into 255 as a byte.
    const int k = item - 1;
    // An item begins one column to the left of its box: item 14 gives k = 13, row 9 and column 20
    // + 42 = 62, while its box is drawn at 63.
    if (field == 1)
        return {static_cast<uint8_t>(k < 7 ? 7 : 9), static_cast<uint8_t>(20 + 7 * (k % 7))};
    // Two items to a row, rows two apart: item 8 gives k = 7, row 11 + 6 = 17 and column 20 + 21 =
    // 41, with its box at 42.
    return {static_cast<uint8_t>(11 + 2 * (k / 2)), static_cast<uint8_t>(20 + 21 * (k % 2))};
}

// Checks the marking rules without a session, by handing applyChoice one choice after another.
// Point size, Proportional and Print Font? hold one choice each. Bold, Italic and Underline can be
// combined and go off when chosen again, while Normal excludes them and stays on.
TEST(ApplyChoice, TickRulesOfEachRow) {
    using Ticks = std::vector<std::pair<uint8_t, uint8_t>>;  // (field, item) in order
    struct Case {
        const char* what;
        Ticks ticks;
        std::set<std::pair<int, int>> ticked;  // the boxes ticked at the end
        dialogs::Answers expected;
    };
    // Fills an Answers in the order of the form's rows. Size, Proportional and Print hold the
    // chosen item's number or 0; each style is a flag of its own.
    auto answers = [](uint8_t size, uint8_t prop, uint8_t n, uint8_t b, uint8_t i, uint8_t u,
                      uint8_t print) {
        dialogs::Answers a;
        a.sizeChoice = size;
        a.proportionalChoice = prop;
        a.styleNormal = n;
        a.styleBold = b;
        a.styleItalic = i;
        a.styleUnderline = u;
        a.printChoice = print;
        return a;
    };
    // The ticks drawn and the answers stored are both listed, because they are updated separately
    // and must agree. For 12 and then 96, the box of item 4 must be emptied, leaving the tick at
    // row 9, column 63 and the size answer 14.
    const Case cases[] = {
        {"Normal after Bold and Italic",
         {{2, 4}, {2, 5}, {2, 3}},
         {{13, 21}},
         answers(0, 0, 1, 0, 0, 0, 0)},
        {"Normal after Underline", {{2, 6}, {2, 3}}, {{13, 21}}, answers(0, 0, 1, 0, 0, 0, 0)},
        {"Normal after Bold, Italic and Underline",
         {{2, 4}, {2, 5}, {2, 6}, {2, 3}},
         {{13, 21}},
         answers(0, 0, 1, 0, 0, 0, 0)},
        {"Bold after Normal", {{2, 3}, {2, 4}}, {{13, 42}}, answers(0, 0, 0, 1, 0, 0, 0)},
        {"Bold twice", {{2, 4}, {2, 4}}, {}, answers(0, 0, 0, 0, 0, 0, 0)},
        {"Normal twice", {{2, 3}, {2, 3}}, {{13, 21}}, answers(0, 0, 1, 0, 0, 0, 0)},
        {"Bold, Italic and Underline",
         {{2, 4}, {2, 5}, {2, 6}},
         {{13, 42}, {15, 21}, {15, 42}},
         answers(0, 0, 0, 1, 1, 1, 0)},
        {"12 and then 96", {{1, 4}, {1, 14}}, {{9, 63}}, answers(14, 0, 0, 0, 0, 0, 0)},
        {"Yes then No, Print No then Yes",
         {{2, 1}, {2, 2}, {2, 8}, {2, 7}},
         {{11, 42}, {17, 21}},
         answers(0, 2, 0, 0, 0, 0, 7)},
        {"Print Yes twice", {{2, 7}, {2, 7}}, {{17, 21}}, answers(0, 0, 0, 0, 0, 0, 7)},
        {"items beyond the grid", {{1, 15}, {2, 9}, {2, 0}}, {}, answers(0, 0, 0, 0, 0, 0, 0)},
    };
    // Every case gets a new rig and state, so neither ticks nor recorded calls carry over from the
    // case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        addfont::Rig rig;
        dialogs::AddFontState state;
        // The form is not drawn here, so the places of Normal, Bold, Italic and Underline are
        // given by hand. They must match the rows and columns expected in the cases.
        state.styleBoxes = {{{13, 21}, {13, 42}, {15, 21}, {15, 42}}};
        for (auto [field, item] : c.ticks) {
            // A choice reaches applyChoice in two parts, the item number in the shell and the
            // item's place in the state. Both must be set for each tick or the mark would land at
            // an old place.
            rig.shell().state.lastItem = item;
            state.currentItem = itemAt(field, item);
            dialogs::applyChoice(rig.shell(), state, field);
        }
        // A box may be redrawn several times. Assigning by place keeps the last glyph, which is
        // what stands on the screen at the end.
        std::map<std::pair<int, int>, uint32_t> glyphs;
        for (const host::HostCall& call : rig.recorder.callsTo(0x0D))
            glyphs[{*call.arg("BH"), *call.arg("BL")}] = *call.arg("AL");
        std::set<std::pair<int, int>> ticked;
        for (auto [place, glyph] : glyphs)
            if (glyph == host::kGlyphTicked) ticked.insert(place);
        EXPECT_EQ(ticked, c.ticked);
        const dialogs::Answers& a = state.answers;
        EXPECT_EQ(a.sizeChoice, c.expected.sizeChoice);
        EXPECT_EQ(a.proportionalChoice, c.expected.proportionalChoice);
        // Compared as one list of ints, so a failure shows the four style flags together as
        // numbers.
        EXPECT_EQ(std::vector<int>({a.styleNormal, a.styleBold, a.styleItalic, a.styleUnderline}),
                  std::vector<int>({c.expected.styleNormal, c.expected.styleBold,
                                    c.expected.styleItalic, c.expected.styleUnderline}));
        EXPECT_EQ(a.printChoice, c.expected.printChoice);
    }

    // Choosing the ticked item of a single-choice row redraws it empty and at once ticked.
    addfont::Rig rig;
    dialogs::AddFontState state;
    // The first pass ticks Print Yes and the second chooses it again. The glyph 88 is the empty
    // box and 86 the ticked one, so the last two calls must be 88 and then 86 at the same place.
    for (int i = 0; i < 2; ++i) {
        rig.shell().state.lastItem = 7;
        state.currentItem = itemAt(2, 7);
        dialogs::applyChoice(rig.shell(), state, 2);
    }
    const std::vector<std::string> calls = rig.calls();
    const std::vector<std::string> last = {"0Dh BH=17 BL=21 AL=88 CH=2 CL=1 DH=1",
                                           "0Dh BH=17 BL=21 AL=86 CH=2 CL=1 DH=1"};
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()), last);
}

TEST(AddFontForm, UpAndDownMoveTheFocusAroundWithoutMarking) {
    // Up in the name wraps to the buttons; Down below the buttons wraps to the name; a grid left
    // by Up or Down marks nothing.
    Form form("Enter\nUp\nDown\nDown\nRight\nUp\nDown\nDown\nDown\nDown\nEsc", LibraryBuilder());
    form.run();
    // One entry for each time a field takes the input: \"name\" for the editor, otherwise the
    // number of items, so 14 is the point sizes, 8 the options and 2 the buttons. In the second
    // visit to the sizes the first Down only goes to their lower row; the next one leaves for the
    // options.
    const std::vector<std::string> expected = {"name", "2", "name", "14", "name", "14", "8"};
    EXPECT_EQ(form.runs(), expected);
    // The boxes are drawn empty when the form opens, so a single glyph of another kind would mean
    // that moving had marked something.
    for (const host::HostCall& call : form.recorder.callsTo(0x0D))
        EXPECT_EQ(call.arg("AL"), host::kGlyphEmpty);
    EXPECT_EQ(form.library(), form.before);
}

TEST(AddFontForm, OptionGridOpensOnTheChoiceOfTheRowEntered) {
    // Proportional No chosen; entering from the point sizes highlights it; Print Yes chosen;
    // entering from the buttons highlights it; with nothing chosen, nothing is highlighted.
    Form form(
        "Enter\nDown\nDown\nDown\n"  // into the option grid, no choice yet
        "Right\nEnter\n"             // Proportional No
        "Down\nDown\nDown\nEnter\n"  // Print Font? No (item 8)
        "Down\n"                     // the buttons
        "Up\n"                       // back in: Print No highlighted
        "Up\nUp\nUp\nUp\n"           // out at the top to the point sizes
        "Down\nDown\n"               // back in from the top: Proportional No highlighted
        "Esc",
        LibraryBuilder());
    form.run();
    // In a 22h call AL is the number of items and BL the item highlighted at the start, 0 for
    // none. AL=8 picks out the option grid.
    std::vector<uint32_t> highlighted;
    for (const host::HostCall& call : form.recorder.callsTo(0x22))
        if (call.arg("AL") == 8u) highlighted.push_back(*call.arg("BL"));
    // First entry without a choice gives 0. Each Enter runs the grid again on the item just
    // chosen, hence 2 and 8. Coming up from the buttons gives 8 from the Print row, and coming
    // down from the point sizes gives 2 from the Proportional row.
    EXPECT_EQ(highlighted, (std::vector<uint32_t>{0, 2, 8, 8, 2}));
}

// No Enter follows the clicks: each one both moves to the field it hits and chooses there, and the
// click on Continue stores the font.
TEST(AddFontForm, ClicksMarkAtOnceAndPressTheButtons) {
    Form form(
        "Enter\n"
        "click 9 22\n"    // 24 points, from the name field
        "click 11 23\n"   // Proportional Yes
        "click 13 44\n"   // Bold
        "click 5 30\n"    // back to the name
        "click 19 25\n",  // Continue
        LibraryBuilder());
    form.run();
    // The field that was clicked runs next, with the mark already made. The two clicks in the
    // options therefore give 8 twice, and the click on Continue ends the form without another run.
    const std::vector<std::string> expected = {"name", "14", "8", "8", "name"};
    EXPECT_EQ(form.runs(), expected);
    // The first click moved the focus to the point sizes, which ran with 24 highlighted.
    EXPECT_FALSE(form.callsFrom("22h AL=14 BL=8 BH=7 SI=1 DI=6 DH=7 DL=20 CH=1 CL=1 BP=0").empty());
    LibraryBuilder after;
    // 24 points is item 8 and is stored as 7, and Bold as 1. The name is still ARIAL, as the
    // return to the name field changed nothing.
    after.font("ARIAL").block(BuiltBlock{1, 7, 1, 0, 0, form.source});
    EXPECT_EQ(form.library(), after.bytes());
    expectClosedCleanly(form);
}

// The clicks aim at real items, and bend then changes one number of the pointer report to a value
// outside the form. The form has to check zone, row and column itself before it uses them.
TEST(AddFontForm, AClickOutsideTheFormsZonesAndItemsLeavesTheFocus) {
    struct Case {
        const char* what;
        const char* script;  // clicks on 24 points and on Continue
        std::function<void(host::PointerReport&)> bend;
        std::vector<std::string> runs;
    } cases[] = {
        {"a zone the form does not have",
         "Enter\nclick 9 22\nclick 19 25\nEsc",
         [](host::PointerReport& r) { r.zone = 7; },
         {"name", "name", "name"}},
        {"a row below the point sizes",
         "Enter\nclick 9 22\nEsc",
         [](host::PointerReport& r) { r.itemRow = 3; },
         {"name", "name"}},
        {"a row above the point sizes",
         "Enter\nclick 9 22\nEsc",
         [](host::PointerReport& r) { r.itemRow = 0; },
         {"name", "name"}},
        {"a third button",
         "Enter\nclick 19 25\nEsc",
         [](host::PointerReport& r) { r.itemColumn = 3; },
         {"name", "name"}},
    };
    // Each refused click makes the name field run once more: two clicks give three runs in the
    // first case, one click gives two in the others. Esc then closes the form.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form form(c.script, LibraryBuilder());
        // Must be set before run(), because the clicks are reported while the script plays.
        form.recorder.bend = c.bend;
        form.run();
        EXPECT_EQ(form.runs(), c.runs);
        // Fourteen point sizes and eight options are drawn once each; one more call would be a
        // mark made by the bent click.
        EXPECT_EQ(form.recorder.callsTo(0x0D).size(), 22u);  // the empty boxes only
        EXPECT_TRUE(form.messages().empty());
        EXPECT_EQ(form.library(), form.before);
        expectClosedCleanly(form);
    }
}

// Left from the first point size goes round to the last, 96. With no Print answer the option grid
// opens from below on its first item, so after the message Up and Enter reach Proportional Yes.
TEST(AddFontForm, RefusedAnswersKeepTheFormOpenWithEveryAnswer) {
    // 96 points, Proportional No and Italic on an MLC library: refused; then Yes and Continue.
    Form form(
        "Enter\nDown\n"
        "Left\nEnter\n"                     // 96 points
        "Down\nRight\nEnter\n"              // Proportional No
        "Down\nDown\nLeft\nEnter\n"         // Italic
        "Down\nDown\nEnter\n"               // Continue
        "Enter\n"                           // the message's Continue
        "Up\nEnter\n"                       // back to the option grid: Proportional Yes
        "Down\nDown\nDown\nDown\nEnter\n",  // Continue
        LibraryBuilder());
    form.run();
    EXPECT_EQ(form.messages(), std::vector<std::string>{"*** Error: Incorrect Font Format ***"});
    // After the message the buttons ran again.
    std::vector<std::string> runs = form.runs();
    // The message box has a single button and so appears as \"1\". It has to be found before the
    // entry after it can be read.
    const auto message = std::find(runs.begin(), runs.end(), "1");
    ASSERT_NE(message, runs.end());
    EXPECT_EQ(*(message + 1), "2");
    LibraryBuilder after;
    // Only Proportional was answered again. That 96 points (item 14, stored as 13) and Italic (2)
    // are in the block shows that the refusal kept the other answers.
    after.font("ARIAL").block(BuiltBlock{1, 13, 2, 0, 0, form.source});
    EXPECT_EQ(form.library(), after.bytes());
}

// Each case leaves the later answers missing too, yet expects a single message, which fixes the
// order of the checks: name, point size, Proportional, style. Print Font? is unanswered in the
// last case and is not asked for.
TEST(AddFontForm, EachMissingAnswerIsToldAndNothingIsWritten) {
    struct Case {
        const char* what;
        const char* script;
        const char* message;
    } cases[] = {
        {"an empty name",
         "Enter\nBackspace\nBackspace\nBackspace\nBackspace\nBackspace\nUp\nEnter\nEnter\nEsc",
         "*** Error: Font Name Not Specified ***"},
        {"no point size", "Enter\nUp\nEnter\nEnter\nEsc",
         "*** Error: Point Size Not Specified ***"},
        {"no proportional answer", "Enter\nDown\nEnter\nUp\nUp\nEnter\nEnter\nEsc",
         "*** Error: Proportional Flag Not Specified ***"},
        {"no style",
         "Enter\nDown\nEnter\nDown\nDown\nEnter\nDown\nDown\nDown\nDown\nEnter\nEnter\nEsc",
         "*** Error: Style Not Specified ***"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form form(c.script, LibraryBuilder());
        form.run();
        // The scripts end with Enter for the message and Esc for the form, so the form must still
        // be open after the refusal.
        EXPECT_EQ(form.messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(form.library(), form.before);
        EXPECT_EQ(form.backend.remaining(), 0u);
        expectClosedCleanly(form);
    }
    // A library that is an empty file has no signature.
    Form empty(
        "Enter\nDown\nEnter\nDown\nDown\nEnter\nDown\nEnter\nDown\nDown\nDown\nEnter\nEnter\nEsc",
        std::vector<uint8_t>{});
    // This script answers 8 points, Yes and Normal before Continue, so the message comes from the
    // library and not from a missing answer.
    empty.run();
    EXPECT_EQ(empty.messages(), std::vector<std::string>{"*** Error: Incorrect Font Format ***"});
    // The refused store must leave the file at zero bytes, without even a header written to it.
    EXPECT_TRUE(empty.library().empty());
}

// Leaves the command at every stage, from the chooser to the buttons. The library needs fonts
// here, because the question and the font list are skipped for an empty one.
TEST(AddFontForm, EscAndCancelAnywhereWriteNothing) {
    const char* toTheName = "Enter\nRight\nEnter\n";  // chooser, New Font
    struct Case {
        const char* what;
        std::string script;
    } cases[] = {
        {"Esc in the file chooser", "Esc"},
        {"Esc in the question", "Enter\nEsc"},
        {"Cancel in the question", "Enter\nRight\nRight\nEnter"},
        {"Esc in Select Font Name", "Enter\nEnter\nEsc"},
        {"Cancel in Select Font Name", "Enter\nEnter\nTab\nEnter"},
        {"Esc in the name", std::string(toTheName) + "Esc"},
        {"Esc in the point sizes", std::string(toTheName) + "Down\nEsc"},
        {"Esc in the option grid", std::string(toTheName) + "Down\nDown\nDown\nEsc"},
        {"Esc on the buttons", std::string(toTheName) + "Up\nEsc"},
        {"Cancel", std::string(toTheName) + "Up\nRight\nEnter"},
        {"a click on Cancel", std::string(toTheName) + "click 19 45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form form(c.script, twoFonts());
        form.run();
        EXPECT_EQ(form.library(), form.before);
        EXPECT_EQ(form.backend.remaining(), 0u);
        // Leaving is the user's own choice and must pass without a message.
        EXPECT_TRUE(form.messages().empty());
        expectClosedCleanly(form);
    }
}

// Seven fonts is the limit, and it stops a new size as well as a new font, although a new size
// adds no font. The cases with six show that the last free place can still be used.
TEST(AddFontForm, SevenFontsTakeNothingAndSixTakeBoth) {
    const std::vector<std::string> full = {"*** Error: Font File Holds 7 Fonts ***"};
    struct Case {
        const char* what;
        size_t fonts;
        const char* script;
        bool opens;
        std::vector<std::string> messages;
    } cases[] = {
        // The question is answered first; then the message tells why nothing is added.
        {"a new font in 7", 7, "Enter\nRight\nEnter\nEnter", false, full},
        {"a new size in 7", 7, "Enter\nEnter\nEnter\nEnter", false, full},
        {"the question cancelled in 7", 7, "Enter\nEsc", false, {}},
        {"no font picked in 7", 7, "Enter\nEnter\nEsc", false, {}},
        {"a new font in 6", 6, "Enter\nRight\nEnter\nEsc", true, {}},
        {"a new size in 6", 6, "Enter\nEnter\nEnter\nEsc", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form form(c.script, fonts(c.fonts));
        form.run();
        // Kept apart from the messages, because a case that is cancelled and a case that opens the
        // form both expect none.
        EXPECT_EQ(form.formOpened(), c.opens);
        EXPECT_EQ(form.messages(), c.messages);
        EXPECT_EQ(form.library(), form.before);
        EXPECT_EQ(form.backend.remaining(), 0u);
        expectClosedCleanly(form);
    }
}

// The two Enters are the chooser and the message, so the command has to end before the question,
// which would need a key of its own.
TEST(AddFontForm, ASourceThatCannotBeOpenedEndsBeforeTheLibraryIsTouched) {
    Form form("Enter\nEnter", twoFonts());
    // The chooser opens no file: the next open is the source's.
    form.faults.failCall(dos::Call::Open, 1, dos::kAccessDenied);
    // Counted just before run(), so that files opened or created while the form was set up do not
    // matter.
    const uint64_t opens = form.faults.callCount(dos::Call::Open);
    const uint64_t creates = form.faults.callCount(dos::Call::Create);
    form.run();
    EXPECT_EQ(form.messages(), std::vector<std::string>{"*** Error: Font File Not Found ***"});
    // The refused open is counted too. One more and no other means that the library was not opened
    // after the source had failed.
    EXPECT_EQ(form.faults.callCount(dos::Call::Open), opens + 1);
    EXPECT_EQ(form.faults.callCount(dos::Call::Create), creates);
    EXPECT_FALSE(form.formOpened());
    EXPECT_EQ(form.library(), form.before);
    expectClosedCleanly(form);
}

TEST(AddFontForm, AFailedWriteIsToldAndClosesTheForm) {
    // The scratch file is gone after a failed rewrite, so a second Continue could not work: the
    // form closes on the message.
    Form form(
        "Enter\nRight\nEnter\n"                          // ARIAL.FNT, New Font
        "Down\nEnter\nDown\nDown\nEnter\nDown\nEnter\n"  // 8 points, Yes, Normal
        "Down\nDown\nDown\nEnter\n"                      // Continue
        "Enter\n",                                       // the message
        twoFonts());
    // Only the first call of this kind fails. It has to be armed before run(), as the whole
    // session plays there.
    form.faults.failCall(dos::Call::CreateUnique, 1, dos::kAccessDenied);  // the new library
    form.run();
    EXPECT_EQ(form.messages(), std::vector<std::string>{"*** Error: Font File Not Written ***"});
    EXPECT_EQ(form.library(), form.before);
    // The failed rewrite must also remove its working files, not just leave the old library in
    // place.
    EXPECT_EQ(form.strayFiles(), std::vector<std::string>{});
    // The script has no Esc after the message, so reaching its end with the form closed shows that
    // the form closed by itself.
    EXPECT_EQ(form.backend.remaining(), 0u);
    expectClosedCleanly(form);
}

// "One moment please..." stands over the load's copy and over the write of the new library: a
// store refused before the write begins shows none of its own, and the notice is down before
// any message box.
TEST(AddFontForm, TheBusyNoticeStandsWhileTheLibraryIsWritten) {
    // Stops on Normal (item 3) in the option grid. From there three Downs go through items 5 and 7
    // to the buttons, where Enter presses Continue.
    const std::string form =
        "Enter\nRight\nEnter\n"                           // ARIAL.FNT, New Font
        "Down\nEnter\nDown\nDown\nEnter\nDown\nEnter\n";  // 8 points, Yes, Normal
    const std::string continueButton = "Down\nDown\nDown\nEnter\n";
    struct Case {
        const char* what;
        std::string script;
        bool failWrite;
        size_t notices;  // the load's and the write's
    };
    // The first notice belongs to the load. A successful store adds a second one; when the new
    // file cannot be made, the store ends before its notice goes up and the count stays at 1.
    const Case cases[] = {
        {"written", form + continueButton, false, 2},
        {"the new file cannot be made", form + continueButton + "Enter\n", true, 1},
        {"an answer missing", "Enter\nRight\nEnter\n" + continueButton + "Enter\nEsc\n", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form f(c.script, twoFonts());
        if (c.failWrite) f.faults.failCall(dos::Call::CreateUnique, 1, dos::kAccessDenied);
        f.run();
        size_t notices = 0;
        bool noticeUp = false;
        // Follows the calls in order and keeps whether the notice is up: 20h puts it up, and 1Fh
        // opens a message box, which must find it down.
        for (const host::HostCall& call : f.recorder.calls()) {
            if (call.fn == 0x20) {
                ++notices;
                noticeUp = true;
            }
            // 1Dh closes other boxes too, for instance the question with CX=57. The width 58 tells
            // the notice's closing from theirs.
            if (call.fn == 0x1D && call.arg("CX") == 58u) noticeUp = false;
            if (call.fn == 0x1F) {
                EXPECT_FALSE(noticeUp) << "a box over the notice";
            }
        }
        // Without this a notice left up at the end would pass, since the check in the loop only
        // looks when a message box opens.
        EXPECT_FALSE(noticeUp);
        EXPECT_EQ(notices, c.notices);
        EXPECT_EQ(f.backend.remaining(), 0u);
        expectClosedCleanly(f);
    }
}

TEST(AddFontForm, ALibraryThatCannotBeOpenedForWritingIsTold) {
    // Read but not written: "not written"; neither opened nor created: "not found".
    Form readOnly("Enter\nEnter", twoFonts());
    std::filesystem::permissions(readOnly.driveC.path() / addfont::kLibrary,
                                 std::filesystem::perms::owner_read);
    // The file can still be read, so the load gets past opening it and fails where write access is
    // needed. The second Enter answers the message.
    readOnly.run();
    EXPECT_EQ(readOnly.messages(),
              std::vector<std::string>{"*** Error: Font File Not Written ***"});
    EXPECT_EQ(readOnly.library(), readOnly.before);
    EXPECT_FALSE(readOnly.formOpened());
    expectClosedCleanly(readOnly);

    Form missing("Enter\nEnter", twoFonts());
    // The folder does not exist, so the library can be neither opened nor created there. The check
    // below that NOWHERE is still absent makes sure the command does not create the folder.
    library::setPath(missing.program->library.state.libraryPath, "C:\\NOWHERE\\FONTS.FNT");
    missing.run();
    EXPECT_EQ(missing.messages(), std::vector<std::string>{"*** Error: Font File Not Found ***"});
    EXPECT_FALSE(missing.driveC.exists("NOWHERE"));
    EXPECT_EQ(missing.library(), missing.before);
    expectClosedCleanly(missing);
}

// One missing byte is enough to refuse the library. The damage is found while loading, so the two
// Enters are the chooser and the message and the form does not open.
TEST(AddFontForm, ADamagedLibraryIsToldAndNotRewritten) {
    std::vector<uint8_t> damaged = twoFonts().bytes();
    damaged.pop_back();  // the last block is cut short
    Form form("Enter\nEnter", damaged);
    form.run();
    EXPECT_EQ(form.messages(), std::vector<std::string>{"*** Error: Font File Damaged ***"});
    EXPECT_TRUE(form.recorder.callsTo(0x1C).empty());  // no question
    // Compared with the cut bytes, not with the whole library: the file must be neither repaired
    // nor shortened.
    EXPECT_EQ(form.library(), damaged);
    EXPECT_FALSE(form.driveC.exists("TMP.ZUV"));
    expectClosedCleanly(form);
}

TEST(AddFontForm, F1ShowsHelpAndTheSameFieldRunsAgain) {
    Form form("Enter\nDown\nF1\nEnter\nEsc", LibraryBuilder());
    form.run();
    // The \"1\" is the help box with its single button. The 14 after it shows that the focus
    // returned to the point sizes instead of starting again at the name.
    EXPECT_EQ(form.runs(), (std::vector<std::string>{"name", "14", "1", "14"}));
    EXPECT_FALSE(form.callsFrom("C2h BH=15 BL=35 AL=10 DL=0 \" Continue\"").empty());
}

TEST(DefaultFontName, BaseNameOfThePath) {
    struct Case {
        std::string_view path, name;
    } cases[] = {
        {"D:\\FONTS\\ROMAN.FNT", "ROMAN"},
        {"C:\\ARIAL.FNT", "ARIAL"},
        {"D:\\OLD.DIR\\SWISS.FNT", "SWISS"},
        {"NOEXT", "NOEXT"},
        {"D:\\A\\ABCDEFGHIJKLMNOPQRSTUVWXYZ.FNT", "ABCDEFGHIJKLMNOPQRST"},
    };
    for (const Case& c : cases) {
        dialogs::FontName name;
        // Filled with a letter first, so bytes that defaultFontName leaves unset show up: without
        // a closing zero the string below would run on into them.
        name.fill('x');
        dialogs::defaultFontName(c.path, name);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data())), c.name) << c.path;
        // The last byte must be zero even for the name cut to 20 characters, where there is no
        // room for a later end.
        EXPECT_EQ(name.back(), 0);
    }
}

}  // namespace
