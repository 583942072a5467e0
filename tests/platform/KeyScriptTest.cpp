/*
 * Runs script texts through parseKeyScript and compares what comes back. A text that parses gives
 * ok() and, in value, a list of input events; one that does not gives the number of the line and a
 * message in why. Most of the tests check the kind and content of events, and one checks their
 * times, since the event comparison defined here leaves time out. Longest line and wording of
 * errors are held to exact values, so a change to either in the parser has to be made here too.
 */
#include "platform/KeyScript.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using host::InputEvent;

InputEvent key(uint8_t ch, uint8_t scan) {
    return {InputEvent::Kind::Key, ch, scan, 0, 0};
}
InputEvent click(uint8_t row, uint8_t column) {
    return {InputEvent::Kind::Click, 0, 0, row, column};
}

// Leaves out time, so the expected events can be written without one; the times have a test of
// their own.
bool operator==(const InputEvent& a, const InputEvent& b) {
    return a.kind == b.kind && a.ch == b.ch && a.scan == b.scan && a.row == b.row &&
           a.column == b.column;
}

TEST(KeyScript, ReadsKeysTextAndClicks) {
    // A # right after a word starts a comment, but on a type line it is text: "type A#b c" gives
    // A, #, b, a blank and c. Names are taken in upper, lower or mixed case, and the \r of a CRLF
    // line end is not typed.
    const KeyScript parsed = parseKeyScript(
        "# open the chooser\n"
        "  down   \n"
        "ENTER # and go\n"
        "\n"
        "type A#b c\r\n"
        "ShiftTab\n"
        "Tab# a comment needs no blank before it\n"
        "click 24 79#\n"
        "esc\nf1\nBackspace\nDelete\nHome\nEnd\nPageUp\nPageDown\nUp\nLeft\nRight\n"
        "wheel up 8 20\nWHEEL Down 17 60 # a wheel step over a cell\n"
        "space\nDoubleClick 3 4 # two clicks");
    // Named keys without a character have ch 0 and a scan code. Typed characters have scan 0, and
    // so has the key named space. A doubleclick becomes two clicks on the same cell.
    const std::vector<InputEvent> expected = {
        key(0, 0x50),
        key(0x0D, 0x1C),
        key('A', 0),
        key('#', 0),
        key('b', 0),
        key(' ', 0),
        key('c', 0),
        key(0, 0x0F),
        key(0x09, 0x0F),
        click(24, 79),
        key(0x1B, 0x01),
        key(0, 0x3B),
        key(0x08, 0x0E),
        key(0, 0x53),
        key(0, 0x47),
        key(0, 0x4F),
        key(0, 0x49),
        key(0, 0x51),
        key(0, 0x48),
        key(0, 0x4B),
        key(0, 0x4D),
        {InputEvent::Kind::WheelUp, 0, 0, 8, 20},
        {InputEvent::Kind::WheelDown, 0, 0, 17, 60},
        key(' ', 0),
        click(3, 4),
        click(3, 4),
    };
    ASSERT_TRUE(parsed.ok());
    const std::vector<InputEvent>& events = parsed.value;
    // Stops the test on a different count, so that expected[i] below stays in range.
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_TRUE(events[i] == expected[i]) << i;
}

// Each action comes long after the one before; the characters of a type line follow each other
// without a pause, and the clicks of a doubleclick 0.1 s apart.
TEST(KeyScript, ActionsComeLongAfterEachOther) {
    const KeyScript parsed = parseKeyScript("Enter\ntype abc\nclick 1 1\ndoubleclick 2 2\nEsc");
    ASSERT_TRUE(parsed.ok());
    std::vector<uint64_t> times;
    for (const InputEvent& event : parsed.value)
        times.push_back(event.time);
    // The gap runs from the last event of the action before: c is typed at 20040, so the click
    // comes at 30040, and the second click of the pair at 40140 puts Esc at 50140.
    EXPECT_EQ(times,
              (std::vector<uint64_t>{10000, 20000, 20020, 20040, 30040, 40040, 40140, 50140}));
    // Two click lines in a row must fall outside the host's double-click time, and the two clicks
    // of a doubleclick within it.
    static_assert(kActionGapMs > host::kTypingPauseMs && kActionGapMs > host::kDoubleClickMs);
    static_assert(kDoubleClickGapMs < host::kDoubleClickMs && kTypedGapMs < host::kTypingPauseMs);
}

// Blanks at the end of a type line are typed too; only the one blank after the word is not.
TEST(KeyScript, TypeKeepsTheBlanksAtTheEndOfItsLine) {
    struct Case {
        std::string script;
        std::string typed;
    };
    // Four blanks after type give three typed ones, as the first only ends the word.
    const Case cases[] = {
        {"type x  ", "x  "}, {"type x  \r\n", "x  "}, {"type    \nEnter", "   "},
        {"  TYPE x ", "x "}, {"type  ", " "},
    };
    for (const Case& c : cases) {
        const KeyScript parsed = parseKeyScript(c.script);
        ASSERT_TRUE(parsed.ok()) << c.script;
        std::string typed;
        for (const InputEvent& event : parsed.value) {
            // Enter has scan 0x1C, which keeps the Enter of the third case out of the text.
            if (event.scan == 0) typed += static_cast<char>(event.ch);
        }
        EXPECT_EQ(typed, c.typed) << c.script;
    }
}

TEST(KeyScript, ALineOfMoreThan4KiBIsRefused) {
    // "type " takes 5 bytes, so this line is exactly as long as the limit allows.
    const std::string longest = "type " + std::string(kMaxKeyScriptLine - 5, 'a');
    EXPECT_TRUE(parseKeyScript(longest).ok());
    const KeyScript parsed = parseKeyScript("Enter\n" + longest + "a\n");
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(*parsed.why,
              (KeyScriptError{2,
                              "the line is longer than 4096 bytes, the most a key script "
                              "line may hold"}));
}

TEST(KeyScript, NamesTheLineAndWhatIsWrong) {
    struct Case {
        std::string script;
        KeyScriptError error;
    };
    const Case cases[] = {
        {"Enter\nInsert\n", {2, "unknown key or action 'Insert'"}},
        {"Enter Enter", {1, "unexpected 'Enter' after 'Enter'"}},
        {"# c\nclick 25 0", {2, "click row '25' is not a number from 0 to 24"}},
        {"click 3 80", {1, "click column '80' is not a number from 0 to 79"}},
        {"click -1 0", {1, "click row '-1' is not a number from 0 to 24"}},
        {"click 3x 0", {1, "click row '3x' is not a number from 0 to 24"}},
        {"click 3", {1, "click needs a row and a column"}},
        {"doubleclick 3 x", {1, "doubleclick column 'x' is not a number from 0 to 79"}},
        {"doubleclick", {1, "doubleclick needs a row and a column"}},
        {"click 1 2 3", {1, "click needs a row and a column"}},
        {"wheel 3 4", {1, "wheel needs up or down, a row and a column"}},
        {"wheel down 3", {1, "wheel needs up or down, a row and a column"}},
        {"wheel up 25 0", {1, "wheel row '25' is not a number from 0 to 24"}},
        {"\n\ntype", {3, "type needs a text to type"}},
        {"type\r\n", {1, "type needs a text to type"}},
        {"type caf\xC3\xA9", {1, "type can only type printable ASCII characters"}},
    };
    for (const Case& c : cases) {
        const KeyScript parsed = parseKeyScript(c.script);
        ASSERT_FALSE(parsed.ok()) << c.script;
        EXPECT_EQ(*parsed.why, c.error) << c.script;
    }
}

}  // namespace
}  // namespace platform
