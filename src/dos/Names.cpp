/*
 * Relates host names to DOS names using strings alone, with no state kept. The 8.3 test, the
 * canonical form and the entry form split at the first dot, the alias at the last. A folder
 * listing tries shortNameOf first and calls makeAlias with rising numbers when that gives nothing
 * or a name already taken. Matching puts name and pattern in entry form, so it compares 11 fixed
 * positions.
 */
#include "dos/Names.h"

#include <string_view>

namespace dos {
namespace {

// Splits at the first dot; `ext` is empty when there is none.
void split(std::string_view name, std::string_view& base, std::string_view& ext, bool& dotted) {
    size_t dot = name.find('.');
    dotted = dot != std::string_view::npos;
    base = name.substr(0, dot);
    ext = dotted ? name.substr(dot + 1) : std::string_view{};
}

bool allNameCharacters(std::string_view part) {
    for (char c : part)
        if (!isNameCharacter(c)) return false;
    return true;
}

std::string upperCopy(std::string_view part) {
    std::string out;
    out.reserve(part.size());
    for (char c : part)
        out.push_back(upperCase(c));
    return out;
}

// The bytes of `part` that an alias keeps: blanks and dots go, bytes a DOS name cannot hold
// become "_".
std::string aliasPart(std::string_view part) {
    std::string out;
    for (char c : part) {
        if (c == ' ' || c == '.') continue;
        out.push_back(isNameCharacter(c) ? upperCase(c) : '_');
    }
    return out;
}

}  // namespace

bool isNameCharacter(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // Bytes above 7Fh would be code page characters to DOS but are UTF-8 pieces on the host, so
    // names holding them get an alias.
    return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

std::optional<std::string> shortNameOf(std::string_view hostName) {
    std::string_view base, ext;
    bool dotted = false;
    split(hostName, base, ext, dotted);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return std::nullopt;
    if (dotted && ext.empty()) return std::nullopt;
    // "a.b.c" splits into "a" and "b.c", which passes the length test; the dot left in the
    // extension is refused here.
    if (!allNameCharacters(base) || !allNameCharacters(ext)) return std::nullopt;
    return upperCopy(hostName);
}

std::optional<std::string> canonicalName(std::string_view component) {
    std::string_view base, ext;
    bool dotted = false;
    split(component, base, ext, dotted);
    // The whole parts are checked before the cut, so a wildcard past the eighth character still
    // refuses the name.
    if (base.empty() || !allNameCharacters(base) || !allNameCharacters(ext)) return std::nullopt;
    std::string out = upperCopy(base.substr(0, 8));
    if (!ext.empty()) out += "." + upperCopy(ext.substr(0, 3));
    return out;
}

std::string makeAlias(std::string_view hostName, unsigned n) {
    size_t dot = hostName.rfind('.');
    std::string_view base = hostName, ext;
    // A leading dot starts no extension. "a.b.c" gives base "a.b" and extension "c", so alias 1 is
    // "AB~1.C".
    if (dot != std::string_view::npos && dot > 0) {
        base = hostName.substr(0, dot);
        ext = hostName.substr(dot + 1);
    }
    std::string suffix = "~" + std::to_string(n);
    std::string name = aliasPart(base);
    if (name.empty()) name = "_";
    // The number takes its room from the base: "~1" leaves six letters, "~10" five, which keeps
    // the name within 8 up to "~9999999".
    name = name.substr(0, suffix.size() < 8 ? 8 - suffix.size() : 0) + suffix;
    std::string extension = aliasPart(ext).substr(0, 3);
    return extension.empty() ? name : name + "." + extension;
}

std::array<char, 11> toEntryForm(std::string_view name) {
    std::array<char, 11> form;
    form.fill(' ');
    if (name == "." || name == "..") {
        for (size_t i = 0; i < name.size(); ++i)
            form[i] = '.';
        return form;
    }
    std::string_view base, ext;
    bool dotted = false;
    split(name, base, ext, dotted);
    auto fill = [&form](std::string_view part, size_t at, size_t width) {
        for (size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                for (size_t j = i; j < width; ++j)
                    form[at + j] = '?';
                return;
            }
            form[at + i] = upperCase(part[i]);
        }
    };
    fill(base, 0, 8);
    fill(ext, 8, 3);
    return form;
}

bool matchesPattern(std::string_view name, std::string_view pattern) {
    auto n = toEntryForm(name);
    auto p = toEntryForm(pattern);
    // Padding takes part in the comparison: "*" without a dot has a blank extension, so it matches
    // only names with none.
    for (size_t i = 0; i < n.size(); ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

}  // namespace dos
