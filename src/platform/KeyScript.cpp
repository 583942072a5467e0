/*
 * Turns the text of a key script into a list of timed input events, or into the first error with
 * its line number. parseKeyScript cuts the text into lines and hands them in order to one
 * ScriptReader, which gathers the events and carries the clock from line to line. A line goes
 * either to the typing path, which needs the raw line, or to the path for keys and the pointer,
 * which works on words with the remark cut off. Words are views into the script's text, so that
 * text must outlive the reading.
 */
#include "platform/KeyScript.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "host/HostServices.h"

namespace platform {

namespace {

struct KeyName {
    std::string_view name;
    uint8_t ch;
    uint8_t scan;
};

// The character and the scan code together tell keys apart: tab and shifttab share a scan code,
// and only tab carries the character 0x09.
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

// Folds ASCII letters only, so the result does not depend on the locale.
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
    // Both ends of `rest` stay trimmed, so callers can take an empty `rest` to mean that no word
    // is left. On an empty `rest` the word is empty too.
    rest = trim(rest);
    size_t end = 0;
    while (end < rest.size() && !isBlank(rest[end]))
        ++end;
    std::string_view w = rest.substr(0, end);
    rest = trim(rest.substr(end));
    return w;
}

// A number from 0 to limit - 1, written out whole; nothing for anything else.
std::optional<int> number(std::string_view text, int limit) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing characters: "12x" parses as 12 but stops before the x. A
    // number too large for an int comes back as an error, and the limit itself is already out of
    // range.
    const bool fits =
        error == std::errc{} && end == text.data() + text.size() && value >= 0 && value < limit;
    return fits ? std::optional<int>(value) : std::nullopt;
}

std::string quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// The events of a script, read a line at a time; each line says why not, for itself.
class ScriptReader {
  public:
    // One line, without its line end.
    Result<> read(std::string_view line) {
        std::string_view rest = trim(line);
        if (rest.empty() || rest.front() == '#') return {};
        const std::string_view action = word(rest);
        // Tested before any remark is cut off, because a '#' in the text to type is a character
        // like any other.
        if (sameName(action, "type")) return type(line, action);
        // Anything else ends at a '#', which may follow the action without a blank.
        rest = trim(line);
        // "enter#done" becomes "enter". Something always remains, since a line that starts with
        // '#' has already returned.
        rest = trim(rest.substr(0, rest.find('#')));
        return pointerOrKey(rest);
    }

    std::vector<host::InputEvent> events;

  private:
    // Appends `event` `gap` milliseconds after the event before it.
    void add(host::InputEvent event, uint64_t gap) {
        // Times are running sums, so each event's time builds on that of the one before, across
        // lines as well.
        now_ += gap;
        event.time = now_;
        events.push_back(event);
    }

    // The text is everything after the one blank that follows the word, blanks at the end of
    // the line included.
    Result<> type(std::string_view line, std::string_view action) {
        std::string_view typed = line;
        while (!typed.empty() && isBlank(typed.front()))
            typed.remove_prefix(1);
        // Skipping the leading blanks brings `typed` to the start of `action`, so its length can
        // be cut off here. With "type  hi" one blank goes as the separator and the text typed is "
        // hi".
        typed.remove_prefix(action.size());
        if (!typed.empty()) typed.remove_prefix(1);
        if (typed.empty()) return {.why = "type needs a text to type"};
        // The whole text is checked before the first event is added, so a refused line leaves none
        // behind. A tab within the text is refused too.
        for (char c : typed) {
            const auto code = static_cast<unsigned char>(c);
            if (code < 0x20 || code > 0x7E)
                return {.why = "type can only type printable ASCII characters"};
        }
        // Only the first character waits the full gap between actions; the later ones follow at
        // the shorter typing gap.
        uint64_t gap = kActionGapMs;
        for (char c : typed) {
            add(host::InputEvent{host::InputEvent::Kind::Key, static_cast<uint8_t>(c), 0, 0, 0},
                gap);
            gap = kTypedGapMs;
        }
        return {};
    }

    Result<> pointerOrKey(std::string_view rest) {
        const std::string_view action = word(rest);
        if (sameName(action, "click") || sameName(action, "doubleclick"))
            return pointer(host::InputEvent::Kind::Click, lowerCase(action), rest);
        if (sameName(action, "wheel")) {
            const std::string_view direction = word(rest);
            if (!sameName(direction, "up") && !sameName(direction, "down"))
                return {.why = "wheel needs up or down, a row and a column"};
            return pointer(sameName(direction, "up") ? host::InputEvent::Kind::WheelUp
                                                     : host::InputEvent::Kind::WheelDown,
                           "wheel", rest);
        }
        const std::optional<host::InputEvent> key = namedKey(action);
        if (!key) return {.why = "unknown key or action " + quoted(action)};
        // Keys take no operands, so "enter 5" is an error, not an enter with the rest ignored.
        if (!rest.empty())
            return {.why = "unexpected " + quoted(rest) + " after " + quoted(action)};
        add(*key, kActionGapMs);
        return {};
    }

    // "click ROW COL", "doubleclick ROW COL", or "wheel up ROW COL" and "wheel down ROW COL",
    // `rest` being what follows the action (and the wheel's way).
    Result<> pointer(host::InputEvent::Kind kind, const std::string& what, std::string_view rest) {
        // The row is taken first, then the column; whatever is still in `rest` is one word too
        // many.
        const std::string_view rowText = word(rest), columnText = word(rest);
        if (rowText.empty() || columnText.empty() || !rest.empty()) {
            return {.why = what == "wheel" ? "wheel needs up or down, a row and a column"
                                           : what + " needs a row and a column"};
        }
        const std::optional<int> row = number(rowText, host::kRows);
        if (!row)
            return {.why = what + " row " + quoted(rowText) + " is not a number from 0 to 24"};
        const std::optional<int> column = number(columnText, host::kColumns);
        if (!column) {
            return {.why =
                        what + " column " + quoted(columnText) + " is not a number from 0 to 79"};
        }
        const host::InputEvent event{kind, 0, 0, static_cast<uint8_t>(*row),
                                     static_cast<uint8_t>(*column)};
        add(event, kActionGapMs);
        // A double click is two Click events on the same cell, the second kDoubleClickGapMs after
        // the first.
        if (what == "doubleclick") add(event, kDoubleClickGapMs);
        return {};
    }

    // Gives pointer() one spelling to compare with, so that "DoubleClick" in a script still adds
    // its second click.
    static std::string lowerCase(std::string_view text) {
        std::string lowered(text);
        for (char& c : lowered)
            c = lower(c);
        return lowered;
    }

    // The time of the last event added, in milliseconds from the start of the script.
    uint64_t now_ = 0;
};

}  // namespace

std::optional<host::InputEvent> namedKey(std::string_view name) {
    for (const KeyName& key : kKeys) {
        if (sameName(key.name, name))
            return host::InputEvent{host::InputEvent::Kind::Key, key.ch, key.scan, 0, 0};
    }
    return std::nullopt;
}

KeyScript parseKeyScript(std::string_view text) {
    ScriptReader reader;
    for (int lineNumber = 1; !text.empty(); ++lineNumber) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a final line end the rest is the last line, and the emptied text ends the loop.
        // A text that ends in a line end yields no extra empty line.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Taken off before the length is tested, so a CRLF line end does not count towards the
        // limit.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxKeyScriptLine) {
            return {.why = KeyScriptError{
                        lineNumber, "the line is longer than " + std::to_string(kMaxKeyScriptLine) +
                                        " bytes, the most a key script line may hold"}};
        }
        const Result<> read = reader.read(line);
        // The first bad line ends the reading, and the events gathered before it are dropped.
        // Blank lines and remarks are counted, so the number matches the line in the script.
        if (!read.ok()) return {.why = KeyScriptError{lineNumber, *read.why}};
    }
    return {.value = std::move(reader.events)};
}

}  // namespace platform
