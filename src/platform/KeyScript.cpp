#include "platform/KeyScript.h"

#include <array>
#include <charconv>
#include <string>

#include "host/HostServices.h"

namespace platform {

namespace {

struct KeyName {
    std::string_view name;
    uint8_t ch;
    uint8_t scan;
};

constexpr std::array<KeyName, 16> kKeys = {{
    {"up", 0x00, host::kScanUp},
    {"down", 0x00, host::kScanDown},
    {"left", 0x00, host::kScanLeft},
    {"right", 0x00, host::kScanRight},
    {"enter", 0x0D, host::kScanEnter},
    {"esc", 0x1B, host::kScanEsc},
    {"tab", 0x09, host::kScanTab},
    {"shifttab", 0x00, host::kScanTab},
    {"f1", 0x00, host::kScanF1},
    {"backspace", 0x08, host::kScanBackspace},
    {"delete", 0x00, host::kScanDelete},
    {"home", 0x00, host::kScanHome},
    {"end", 0x00, host::kScanEnd},
    {"pageup", 0x00, host::kScanPageUp},
    {"pagedown", 0x00, host::kScanPageDown},
    {"space", ' ', 0x00},  // as a terminal sends it: a character
}};

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Splits off the first word of `rest`.
std::string_view word(std::string_view& rest) {
    rest = trim(rest);
    size_t end = 0;
    while (end < rest.size() && !isBlank(rest[end]))
        ++end;
    std::string_view w = rest.substr(0, end);
    rest = trim(rest.substr(end));
    return w;
}

bool number(std::string_view text, int limit, int& value) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value >= 0 && value < limit;
}

std::string quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

}  // namespace

bool namedKey(std::string_view name, host::InputEvent& event) {
    for (const KeyName& key : kKeys) {
        if (sameName(key.name, name)) {
            event = host::InputEvent{host::InputEvent::Kind::Key, key.ch, key.scan, 0, 0};
            return true;
        }
    }
    return false;
}

KeyScript parseKeyScript(std::string_view text) {
    std::vector<host::InputEvent> events;
    uint64_t now = 0;
    // Appends `event` `gap` milliseconds after the event before it.
    auto add = [&](host::InputEvent event, uint64_t gap) {
        now += gap;
        event.time = now;
        events.push_back(event);
    };
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxKeyScriptLine) {
            return KeyScriptError{lineNumber, "the line is longer than " +
                                                  std::to_string(kMaxKeyScriptLine) +
                                                  " bytes, the most a key script line may hold"};
        }

        std::string_view rest = trim(line);
        if (rest.empty() || rest.front() == '#') continue;
        std::string_view action = word(rest);

        if (sameName(action, "type")) {
            // The text is everything after the one blank that follows the word, blanks at the
            // end of the line included.
            std::string_view typed = line;
            while (!typed.empty() && isBlank(typed.front()))
                typed.remove_prefix(1);
            typed.remove_prefix(action.size());
            if (!typed.empty()) typed.remove_prefix(1);
            if (typed.empty()) return KeyScriptError{lineNumber, "type needs a text to type"};
            uint64_t gap = kActionGapMs;
            for (char c : typed) {
                const auto code = static_cast<unsigned char>(c);
                if (code < 0x20 || code > 0x7E) {
                    return KeyScriptError{lineNumber,
                                          "type can only type printable ASCII characters"};
                }
                add(host::InputEvent{host::InputEvent::Kind::Key, code, 0, 0, 0}, gap);
                gap = kTypedGapMs;
            }
            continue;
        }

        // Anything else ends at a '#', which may follow the action without a blank.
        rest = trim(line);
        rest = trim(rest.substr(0, rest.find('#')));
        action = word(rest);
        if (sameName(action, "click") || sameName(action, "doubleclick") ||
            sameName(action, "wheel")) {
            // "click ROW COL", "doubleclick ROW COL", or "wheel up ROW COL" and
            // "wheel down ROW COL".
            host::InputEvent::Kind kind = host::InputEvent::Kind::Click;
            std::string what = sameName(action, "doubleclick") ? "doubleclick" : "click";
            if (sameName(action, "wheel")) {
                std::string_view direction = word(rest);
                if (!sameName(direction, "up") && !sameName(direction, "down")) {
                    return KeyScriptError{lineNumber, "wheel needs up or down, a row and a column"};
                }
                kind = sameName(direction, "up") ? host::InputEvent::Kind::WheelUp
                                                 : host::InputEvent::Kind::WheelDown;
                what = "wheel";
            }
            std::string_view rowText = word(rest), columnText = word(rest);
            int row = 0, column = 0;
            if (rowText.empty() || columnText.empty() || !rest.empty()) {
                return KeyScriptError{lineNumber, what == "wheel"
                                                      ? "wheel needs up or down, a row and a column"
                                                      : what + " needs a row and a column"};
            }
            if (!number(rowText, host::kRows, row)) {
                return KeyScriptError{
                    lineNumber, what + " row " + quoted(rowText) + " is not a number from 0 to 24"};
            }
            if (!number(columnText, host::kColumns, column)) {
                return KeyScriptError{lineNumber, what + " column " + quoted(columnText) +
                                                      " is not a number from 0 to 79"};
            }
            const host::InputEvent event{kind, 0, 0, static_cast<uint8_t>(row),
                                         static_cast<uint8_t>(column)};
            add(event, kActionGapMs);
            if (what == "doubleclick") add(event, kDoubleClickGapMs);
            continue;
        }

        host::InputEvent key;
        if (!namedKey(action, key)) {
            return KeyScriptError{lineNumber, "unknown key or action " + quoted(action)};
        }
        if (!rest.empty()) {
            return KeyScriptError{lineNumber,
                                  "unexpected " + quoted(rest) + " after " + quoted(action)};
        }
        add(key, kActionGapMs);
    }
    return events;
}

}  // namespace platform
