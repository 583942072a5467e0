// What the terminal's keys and characters become as PC keys.
#include "host/TerminalKeys.h"

#include <gtest/gtest.h>

namespace {

using host::InputEvent;
using host::TerminalKey;

struct Expected {
    uint8_t ch;
    uint8_t scan;
};

TEST(TerminalKeys, NamedKeysGiveTheirPcCodes) {
    struct Case {
        TerminalKey key;
        Expected pc;
    };
    const Case cases[] = {
        {TerminalKey::Up, {0x00, 0x48}},     {TerminalKey::Down, {0x00, 0x50}},
        {TerminalKey::Left, {0x00, 0x4B}},   {TerminalKey::Right, {0x00, 0x4D}},
        {TerminalKey::Home, {0x00, 0x47}},   {TerminalKey::End, {0x00, 0x4F}},
        {TerminalKey::PageUp, {0x00, 0x49}}, {TerminalKey::PageDown, {0x00, 0x51}},
        {TerminalKey::Delete, {0x00, 0x53}}, {TerminalKey::Backspace, {0x08, 0x0E}},
        {TerminalKey::Enter, {0x0D, 0x1C}},  {TerminalKey::ShiftTab, {0x00, 0x0F}},
        {TerminalKey::F1, {0x00, 0x3B}},
    };
    for (const Case& c : cases) {
        InputEvent event = host::decodeKey(c.key);
        SCOPED_TRACE(static_cast<int>(c.key));
        EXPECT_EQ(event.kind, InputEvent::Kind::Key);
        EXPECT_EQ(event.ch, c.pc.ch);
        EXPECT_EQ(event.scan, c.pc.scan);
    }
}

TEST(TerminalKeys, CharactersGiveKeysOrCp437Bytes) {
    struct Case {
        char32_t ch;
        Expected pc;
    };
    const Case cases[] = {
        {0x1B, {0x1B, 0x01}},   // Esc
        {U'\t', {0x09, 0x0F}},  // Tab
        {U'\r', {0x0D, 0x1C}},  // Enter, as a terminal sends it
        {U'\n', {0x0D, 0x1C}},  // and as a line feed
        {0x7F, {0x08, 0x0E}},   // the Backspace key of most terminals
        {0x08, {0x08, 0x0E}},   // and of the rest
        {U' ', {0x20, 0x00}},      {U'A', {0x41, 0x00}}, {U'~', {0x7E, 0x00}},
        {U'é', {0x82, 0x00}},      {U'Ç', {0x80, 0x00}}, {U'ß', {0xE1, 0x00}},
        {U'\u00A0', {0xFF, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.ch));
        std::optional<InputEvent> event = host::decodeCharacter(c.ch);
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->ch, c.pc.ch);
        EXPECT_EQ(event->scan, c.pc.scan);
    }
}

TEST(TerminalKeys, CharactersWithoutAKeyOrCp437FormAreDropped) {
    for (char32_t ch : {char32_t{0x00}, char32_t{0x01}, char32_t{0x1F}, U'€', U'\u4E2D'}) {
        EXPECT_FALSE(host::decodeCharacter(ch).has_value()) << static_cast<uint32_t>(ch);
    }
}

}  // namespace
