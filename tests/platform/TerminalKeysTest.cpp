// What the bytes a terminal sends become: PC keys, clicks and wheel turns, with a lone Esc told
// from the Esc that starts a sequence or comes with Alt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TerminalGlyphs.h"
#include "platform/TerminalInput.h"

namespace {

using platform::TerminalDecoder;
using platform::TerminalEvent;
using Kind = platform::TerminalEvent::Kind;

platform::TerminalEvent key(uint8_t ch, uint8_t scan) {
    return {Kind::Key, ch, scan, 0, 0};
}
// Takes the row first, while the terminal's reports send the column first.
platform::TerminalEvent pointer(Kind kind, int row, int column) {
    return {kind, 0, 0, row, column};
}

const platform::TerminalEvent kEsc = key(0x1B, 0x01);
const platform::TerminalEvent kUp = key(0, 0x48);
const platform::TerminalEvent kEnter = key(0x0D, 0x1C);

// The events of `bytes` fed at once; "|" in the bytes stands for the Esc delay running out.
std::vector<platform::TerminalEvent> decode(std::string_view bytes, bool utf8 = true) {
    // One decoder takes the whole string, so a sequence begun by one byte is carried on by the
    // next. Nothing is flushed at the end: a string that stops inside a sequence shows only what
    // was decided by then.
    platform::TerminalDecoder decoder(utf8);
    std::vector<platform::TerminalEvent> events;
    for (char c : bytes) {
        // The bar is never fed to the decoder, so these tables cannot test it as a typed
        // character.
        if (c == '|') {
            decoder.timeout(events);
        } else {
            // Where char is signed, a byte such as 0xC3 is negative; the cast hands it on as 0xC3.
            decoder.feed(static_cast<uint8_t>(c), events);
        }
    }
    return events;
}

std::string shown(const std::vector<platform::TerminalEvent>& events) {
    std::string out;
    for (const platform::TerminalEvent& e : events) {
        // to_string turns ch and scan into numbers, so a ch of 0 is readable in a failure message.
        out += "{" + std::to_string(static_cast<int>(e.kind)) + " " + std::to_string(e.ch) + " " +
               std::to_string(e.scan) + " " + std::to_string(e.row) + "," +
               std::to_string(e.column) + "}";
    }
    return out;
}

struct Case {
    const char* name;
    // A std::string and not a char pointer, because one case holds a zero byte that would
    // otherwise end it early.
    std::string bytes;
    std::vector<platform::TerminalEvent> events;
};

// Every case gets a new decoder from decode, so a sequence left unfinished in one case cannot
// swallow the first bytes of the next.
void check(const std::vector<Case>& cases, bool utf8 = true) {
    for (const Case& c : cases) {
        std::vector<platform::TerminalEvent> events = decode(c.bytes, utf8);
        EXPECT_EQ(events, c.events) << c.name << ": " << shown(events);
    }
}

TEST(TerminalKeys, KeysInEveryFormTerminalsSendThem) {
    // The same key may come as Esc [ and a letter, as Esc O and a letter, or as Esc [, a number
    // and a tilde; 1 and 7 both mean Home, 4 and 8 both End. CR followed by LF is two Enters, not
    // one line end. For UTF-8 text ch is the CP437 code: C3 A9 becomes 0x82.
    check({
        {"arrows", "\033[A\033[B\033[C\033[D", {kUp, key(0, 0x50), key(0, 0x4D), key(0, 0x4B)}},
        {"arrows in keypad mode", "\033OA\033OD", {kUp, key(0, 0x4B)}},
        {"Home and End",
         "\033[H\033OF\033[1~\033[4~\033[7~\033[8~",
         {key(0, 0x47), key(0, 0x4F), key(0, 0x47), key(0, 0x4F), key(0, 0x47), key(0, 0x4F)}},
        {"Page Up, Page Down, Delete",
         "\033[5~\033[6~\033[3~",
         {key(0, 0x49), key(0, 0x51), key(0, 0x53)}},
        {"F1 of xterm, rxvt and the Linux console",
         "\033OP\033[11~\033[[A",
         {key(0, 0x3B), key(0, 0x3B), key(0, 0x3B)}},
        {"Tab and Shift-Tab", "\t\033[Z", {key(0x09, 0x0F), key(0, 0x0F)}},
        {"Enter as CR, LF and on the keypad", "\r\n\033OM", {kEnter, kEnter, kEnter}},
        {"Backspace as DEL and BS", "\x7F\x08", {key(0x08, 0x0E), key(0x08, 0x0E)}},
        {"printable characters", "aZ ~", {key('a', 0), key('Z', 0), key(' ', 0), key('~', 0)}},
        {"UTF-8 as CP437",
         "\xC3\xA9\xC3\x87\xC3\x9F\xC2\xA0",
         {key(0x82, 0), key(0x80, 0), key(0xE1, 0), key(0xFF, 0)}},
    });
}

TEST(TerminalKeys, ALoneEscWaitsForTheDelayAndAltKeysAreDropped) {
    // An Esc is undecided until the next byte or the timeout. The timeout makes it a key; a
    // character that comes first makes it Alt, and both are dropped. With three Escs the first two
    // pair up as Alt+Esc and give nothing, and the third is left for the timeout, which yields one
    // Esc. In the UTF-8 case both bytes of the character go with the Alt, and only x is left.
    check({
        {"a lone Esc", "\033|", {kEsc}},
        {"nothing before the delay", "\033", {}},
        {"Esc, then a key after the delay", "\033|a", {kEsc, key('a', 0)}},
        {"Alt+F", "\033f", {}},
        {"Alt+Q, then Up", "\033q\033[A", {kUp}},
        {"Alt+Enter and Alt+Backspace", "\033\r\033\x7F", {}},
        {"Alt with a UTF-8 character", "\033\xC3\xA9x", {key('x', 0)}},
        {"Alt+[ and Alt+O, unfinished", "\033[|\033O|", {}},
        {"two Escs, the delay between them", "\033|\033|", {kEsc, kEsc}},
        {"Alt+Esc as xterm sends it", "\033\033|", {}},
        {"Alt+Esc, then a key", "\033\033a", {key('a', 0)}},
        {"Alt+Esc, then a lone Esc", "\033\033\033|", {kEsc}},
        {"Alt+Up and Alt+F1 as rxvt sends them", "\033\033[A\033\033OP", {}},
        {"Alt+[ broken off by Enter", "\033\033[1\r", {kEnter}},
    });
}

// GNU screen holds a lone Esc back until the next key comes: a person's second Esc, or the
// key after it, lets it go.
TEST(TerminalKeys, AnEscHeldBackComesWithTheNextKey) {
    auto decodeHeld = [](std::string_view bytes) {
        // The second argument switches on the handling of held-back Escs; the first is the UTF-8
        // flag that decode passes too.
        platform::TerminalDecoder decoder(true, true);
        std::vector<platform::TerminalEvent> events;
        for (char c : bytes) {
            if (c == '|') {
                decoder.timeout(events);
            } else {
                decoder.feed(static_cast<uint8_t>(c), events);
            }
        }
        return events;
    };
    // The bytes of the first case give nothing in the test above, where they mean Alt+Esc, and one
    // Esc here. In the same way Esc Esc [ A is dropped there, but is Esc followed by Up here.
    const Case cases[] = {
        {"Esc pressed twice", "\033\033|", {kEsc}},
        {"Esc, then Up", "\033\033[A", {kEsc, kUp}},
        {"Esc, then F1", "\033\033OP", {kEsc, key(0, 0x3B)}},
        {"Esc three times at once", "\033\033\033|", {kEsc}},
        {"Esc let go by the delay", "\033|", {kEsc}},
        {"Alt+F still", "\033f", {}},
    };
    for (const Case& c : cases) {
        const std::vector<platform::TerminalEvent> events = decodeHeld(c.bytes);
        EXPECT_EQ(events, c.events) << c.name << ": " << shown(events);
    }
}

TEST(TerminalKeys, UnknownAndModifiedSequencesAreDroppedWhole) {
    // No tail of a dropped sequence may come through as typed text: Esc [1;5A must give neither Up
    // nor a 5. The overlong one is skipped up to its closing A, so x is the first key after it. A
    // control character ends a sequence early and still counts itself, which is why \r gives
    // Enter. A UTF-8 lead byte without its continuation is lost, but the x behind it is kept.
    check({
        {"Ctrl+Up, Shift+F1, Alt+Delete", "\033[1;5A\033[1;2P\033[3;3~", {}},
        {"F2, F5 and Insert", "\033OQ\033[15~\033[2~", {}},
        {"a terminal's reply", "\033[?1;2c\033[>0;95;0c", {}},
        {"a modified keypad key", "\033O5A", {}},
        {"far too long", "\033[" + std::string(40, '1') + "A" + "x", {key('x', 0)}},
        {"broken off by a control character", "\033[1\ra", {kEnter, key('a', 0)}},
        {"control characters", std::string("\x01\x1F\x00", 3), {}},
        {"a broken UTF-8 character", "\xC3x\xFFy", {key('x', 0), key('y', 0)}},
        {"a character CP437 has not", "\xE2\x82\xAC", {}},
    });
}

TEST(TerminalKeys, OutsideUtf8HighBytesStandForNothing) {
    // With UTF-8 off, E9 must not be taken for the start of a longer character, or the a would be
    // lost with it. The literal is split because \xC7a would be read as one hex escape.
    check({{"Latin-1 bytes",
            "\xE9\xC7"
            "a",
            {key('a', 0)}},
           {"Alt+F", "\033f", {}}},
          false);
}

TEST(TerminalKeys, PointerReportsGiveClicksAndWheelTurns) {
    // X10: Esc [ M, then 32 + button, 33 + column, 33 + row.
    auto x10 = [](int button, int column, int row) {
        // Column 10 and row 5 with button 0 become the bytes 32, 43 and 38 after Esc [ M.
        return std::string("\033[M") + static_cast<char>(32 + button) +
               static_cast<char>(33 + column) + static_cast<char>(33 + row);
    };
    // Cells count from 0 in the events but from 1 in the decimal reports, so 11;6 is column 10,
    // row 5. SGR marks a release with a small m, X10 with button 3, and neither gives an event.
    // Adding 16 for Ctrl leaves a click a click, while adding 32 for motion drops the report. The
    // rxvt form also adds 32 to the button, so its 32 is a plain left press. Positions are not cut
    // to the screen size: row 9000 comes out as 8999.
    check({
        {"X10 press and release", x10(0, 10, 5) + x10(3, 10, 5), {pointer(Kind::Click, 5, 10)}},
        {"X10 wheel",
         x10(64, 1, 2) + x10(65, 3, 4),
         {pointer(Kind::WheelUp, 2, 1), pointer(Kind::WheelDown, 4, 3)}},
        {"X10 right and middle buttons", x10(2, 1, 1) + x10(1, 1, 1), {}},
        {"SGR press and release", "\033[<0;11;6M\033[<0;11;6m", {pointer(Kind::Click, 5, 10)}},
        {"SGR far out", "\033[<0;5000;9000M", {pointer(Kind::Click, 8999, 4999)}},
        {"SGR wheel",
         "\033[<64;1;1M\033[<65;80;25M",
         {pointer(Kind::WheelUp, 0, 0), pointer(Kind::WheelDown, 24, 79)}},
        {"SGR motion and other buttons", "\033[<32;1;1M\033[<2;1;1M\033[<66;1;1M", {}},
        {"SGR with Ctrl", "\033[<16;2;3M", {pointer(Kind::Click, 2, 1)}},
        {"rxvt's decimal report", "\033[32;4;7M", {pointer(Kind::Click, 6, 3)}},
    });
}

// Without Unicode every CP437 character still shows as something that reads right: a line of
// the alternate set, a letter or sign, or a blank in its colour.
TEST(TerminalGlyphs, EveryCharacterHasAFallback) {
    // The counter is wider than a byte, since a uint8_t would wrap at 255 and the loop would not
    // end.
    for (unsigned ch = 0; ch < 256; ++ch) {
        platform::GlyphFallback glyph = platform::glyphFallback(static_cast<uint8_t>(ch));
        EXPECT_TRUE(glyph.ascii >= 0x20 && glyph.ascii < 0x7F) << ch;
        if (ch >= 0x20 && ch < 0x7F) {
            EXPECT_EQ(glyph.ascii, static_cast<char>(ch));
        }
    }
    const std::vector<uint8_t> lines = {0xB3, 0xBA, 0xC4, 0xCD, 0xC9, 0xBB,
                                        0xC8, 0xBC, 0xDA, 0xD9, 0xC7, 0xB6};
    for (uint8_t line : lines) {
        // A line needs both forms: one in the alternate set and a plain character other than the
        // question mark.
        EXPECT_NE(platform::glyphFallback(line).lineDrawing, 0) << int{line};
        EXPECT_NE(platform::glyphFallback(line).ascii, '?') << int{line};
    }
    EXPECT_EQ(platform::glyphFallback(0xFB).ascii, 'X');  // the tick of a mark
    for (uint8_t shadow : std::vector<uint8_t>{0xDC, 0xDF}) {
        // The half blocks are shown by swapping the colours, so they must not ask for a line
        // character as well.
        EXPECT_TRUE(platform::glyphFallback(shadow).swapColours);
        EXPECT_EQ(platform::glyphFallback(shadow).lineDrawing, 0);
    }
}

}  // namespace
