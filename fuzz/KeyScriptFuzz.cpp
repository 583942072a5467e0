// Feeds arbitrary bytes to the key-script reader. A script it takes gives only events the
// program can be handed (cells on the 80x25 screen, named keys, printable characters) and
// reads back the same from the script written out of those events; a script it refuses names
// a line that the script has.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/HostServices.h"
#include "platform/KeyScript.h"

namespace {

// lineOf tries these names in turn. A key event with a scan code that matches none of them stops
// the run, so a name newly taken by the reader belongs here too.
constexpr std::string_view kKeyNames[] = {"Up",     "Down", "Left",     "Right",  "Enter",
                                          "Esc",    "Tab",  "ShiftTab", "F1",     "Backspace",
                                          "Delete", "Home", "End",      "PageUp", "PageDown"};

// The abort is what makes the fuzzer report the input as a crash and keep it; a plain return would
// let the broken promise pass unnoticed.
void check(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", promise);
    std::abort();
}

bool same(const host::InputEvent& a, const host::InputEvent& b) {
    return a.kind == b.kind && a.ch == b.ch && a.scan == b.scan && a.row == b.row &&
           a.column == b.column;
}

// The script line that stands for `event`; empty when none does.
std::string lineOf(const host::InputEvent& event) {
    using Kind = host::InputEvent::Kind;
    // Row comes first, then column, both in decimal just as the event holds them: row 3, column 10
    // gives "click 3 10".
    const std::string cell = std::to_string(event.row) + " " + std::to_string(event.column);
    switch (event.kind) {
        case Kind::Click:
            return "click " + cell;
        case Kind::WheelUp:
            return "wheel up " + cell;
        case Kind::WheelDown:
            return "wheel down " + cell;
        case Kind::Key:
            break;
    }
    // A scan code of 0 marks a typed character, so 'A' gives "type A". The caller has already
    // checked that ch is printable, so the cast to char loses nothing.
    if (event.scan == 0) return "type " + std::string(1, static_cast<char>(event.ch));
    for (std::string_view name : kKeyNames) {
        const std::optional<host::InputEvent> named = platform::namedKey(name);
        if (named && same(*named, event)) return std::string(name);
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const platform::KeyScript script = platform::parseKeyScript(text);
    if (!script.ok()) {
        const platform::KeyScriptError* error = &*script.why;
        size_t lines = 0;
        for (char c : text)
            lines += c == '\n' ? 1u : 0u;
        // A last line without a line feed still counts: "a\nb" has one line feed but two lines,
        // while "a\n" has one. Empty text has none, so refusing it would fail the check below.
        if (!text.empty() && text.back() != '\n') ++lines;
        check(error->line >= 1 && static_cast<size_t>(error->line) <= lines,
              "a refusal names a line of the script");
        check(!error->message.empty(), "a refusal says what is wrong");
        return 0;
    }
    const std::vector<host::InputEvent>& events = script.value;
    check(events.size() <= size, "no more events than bytes");
    std::string written;
    for (const host::InputEvent& event : events) {
        if (event.kind != host::InputEvent::Kind::Key) {
            check(event.row < host::kRows && event.column < host::kColumns,
                  "a click or wheel step is on the screen");
            // lineOf leaves these two fields out of a click or wheel line, so a value in them
            // would be lost in the written script.
            check(event.ch == 0 && event.scan == 0, "a click or wheel step is no key");
        } else if (event.scan == 0) {
            check(event.ch >= 0x20 && event.ch <= 0x7E, "a typed character is printable ASCII");
        }
        const std::string line = lineOf(event);
        check(!line.empty(), "every key is a named key or a typed character");
        written += line + "\n";
    }
    // With no events the written script is empty, and the reader must take that too.
    const platform::KeyScript again = platform::parseKeyScript(written);
    const std::vector<host::InputEvent>* read = again.ok() ? &again.value : nullptr;
    // Must precede the loop: it rules out a null `read` and an index past the end of the events
    // read back.
    check(read != nullptr && read->size() == events.size(), "the written script is taken");
    for (size_t i = 0; i < events.size(); ++i)
        check(same((*read)[i], events[i]), "the written script gives the same events");
    return 0;
}
