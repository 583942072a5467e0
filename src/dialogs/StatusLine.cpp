#include "dialogs/StatusLine.h"

#include <string_view>
#include <vector>

#include "host/Screen.h"
#include "library/Glance.h"
#include "library/Library.h"

namespace dialogs {

namespace {

// The signs the two texts are made of, with Unicode and without.
struct Signs {
    std::string_view dot;       // between the parts of the status line
    std::string_view ellipsis;  // where a path is shortened
};

Signs signsFor(bool unicode) {
    return unicode ? Signs{" \u00B7 ", "\u2026"} : Signs{" - ", "..."};
}

// The characters of a UTF-8 text: every one of them takes one column.
size_t width(std::string_view text) {
    size_t count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
    return count;
}

// The last `count` characters of a UTF-8 text.
std::string_view lastCharacters(std::string_view text, size_t count) {
    size_t at = text.size();
    for (size_t seen = 0; at > 0 && seen < count; ++seen) {
        do {
            --at;
        } while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
    }
    return text.substr(at);
}

// A DOS path of CP437 bytes as the terminal shows it.
std::string shownPath(std::string_view path, bool unicode) {
    std::string out;
    for (char c : path) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out += '?';
        } else if (byte < 0x80) {
            out += c;
        } else {
            out += unicode ? host::utf8(host::cp437ToUnicode(byte)) : std::string("?");
        }
    }
    return out;
}

// The path in at most `room` columns: whole; else its drive, first folder and file name with
// the folders between left out; else its drive and file name; else the end of the file name.
std::string shortened(const std::string& path, size_t room, std::string_view ellipsis) {
    if (width(path) <= room) return path;
    std::vector<std::string_view> parts;
    for (std::string_view rest = path;;) {
        const size_t slash = rest.find('\\');
        parts.push_back(rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    const std::string name = "\\" + std::string(ellipsis) + "\\" + std::string(parts.back());
    if (parts.size() > 3) {
        std::string kept = std::string(parts[0]) + "\\" + std::string(parts[1]) + name;
        if (width(kept) <= room) return kept;
    }
    if (parts.size() > 2) {
        std::string kept = std::string(parts[0]) + name;
        if (width(kept) <= room) return kept;
    }
    if (room <= width(ellipsis)) return std::string(lastCharacters(path, room));
    return std::string(ellipsis) + std::string(lastCharacters(path, room - width(ellipsis)));
}

// What a glance at the current library tells: its kind and font count, or that it is not there
// (its folder may be missing, so start-up could not make it) or cannot be read.
std::vector<std::string> libraryFacts(Program& program) {
    const library::Glance seen =
        library::glance(program.shell.dos, library::pathText(program.library.state.libraryPath));
    if (seen.missing) return {"not found"};
    if (!seen.readable) return {"cannot be read"};
    const int count = seen.header.fontCount();
    return {seen.headerBytes == 0 ? "empty" : std::string(library::kindWords(seen.kind())),
            std::to_string(count) + (count == 1 ? " font" : " fonts")};
}

std::string joined(const std::vector<std::string>& parts, std::string_view between) {
    std::string out;
    for (const std::string& part : parts)
        out += (out.empty() ? "" : std::string(between)) + part;
    return out;
}

// The keys that act where the host waits, each with what it does there. Enter, the arrows and
// clicks act everywhere and go unsaid, but in a box of one Continue button.
std::string actingKeys(const Program& program, const host::Waiting& waiting,
                       std::string_view between) {
    using Run = host::Waiting::Run;
    if (waiting.run == Run::None) return {};
    if (waiting.run == Run::Choice && waiting.inMessageBox && waiting.items == 1)
        return waiting.escEnds ? "Enter/Esc Continue" : "Enter Continue";
    std::vector<std::string> keys;
    // Where a name is typed, "?" is a character of it.
    if (waiting.f1Ends) keys.emplace_back(waiting.run == Run::Editor ? "F1 Help" : "F1/? Help");
    if (waiting.tabEnds && waiting.run == Run::ButtonBar) keys.emplace_back("Tab List");
    if (waiting.escEnds) keys.emplace_back(program.commandRunning ? "Esc Cancel" : "Esc Quit");
    return joined(keys, between);
}

}  // namespace

std::string statusLine(Program& program, const host::Waiting& waiting, bool unicode) {
    const Signs signs = signsFor(unicode);
    const std::string_view library = library::pathText(program.library.state.libraryPath);
    const std::string keys = actingKeys(program, waiting, signs.dot);
    const size_t right = keys.empty() ? 0 : width(keys) + 1;
    const size_t room = host::kColumns - right - (keys.empty() ? 0 : 1);
    std::string left;
    if (program.shell.state.helpShown) {
        left = " More help: glyphary help keys" + std::string(signs.dot) + "man glyphary";
    } else if (!library.empty()) {
        const std::string facts = std::string(signs.dot) + joined(libraryFacts(program), signs.dot);
        const size_t pathRoom = room > width(facts) + 1 ? room - width(facts) - 1 : 0;
        left = " " + shortened(shownPath(library, unicode), pathRoom, signs.ellipsis) + facts;
    }
    const size_t gap =
        host::kColumns > width(left) + right ? host::kColumns - width(left) - right : 0;
    return left + std::string(gap, ' ') + (keys.empty() ? "" : keys + " ");
}

std::string windowTitle(Program& program, bool unicode) {
    const std::string_view library = library::pathText(program.library.state.libraryPath);
    if (library.empty()) return "Glyphary";
    return "Glyphary: " + shownPath(library, unicode) + " (" + joined(libraryFacts(program), ", ") +
           ")";
}

}  // namespace dialogs
