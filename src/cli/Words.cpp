/*
 * Turns the numbers and bytes a library holds into words for output, and option words back into
 * numbers. The two readers answer unknown text with nothing and print no message; sizeFault
 * supplies the wording for a size. The style reader and writer share one word list, so what one
 * writes the other reads back. Bytes to be shown pass through one quoting routine, which leaves
 * only printable ASCII when its lead is printable too. Nothing is kept between calls.
 */
#include "cli/Words.h"

#include <algorithm>
#include <array>

#include "library/Format.h"

namespace cli {

namespace {

// A word's place is its bit in the StyleIndex: bold 1, italic 2, underline 4. Reordering the list
// would change the meaning of indexes already stored.
constexpr std::array<std::string_view, 3> kStyleWords = {"bold", "italic", "underline"};

// "\xNN" for a byte that is better not written as itself.
std::string hexEscape(uint8_t byte, std::string_view lead) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string escaped(lead);
    // The high half goes first and a zero is kept, so 0x07 gives "07" after the lead.
    escaped += kDigits[byte >> 4];
    escaped += kDigits[byte & 0x0F];
    return escaped;
}

// The bytes in double quotes: a quote and a backslash after a backslash, a byte outside
// printable ASCII as `lead` and two hexadecimal digits.
std::string inQuotes(std::span<const uint8_t> bytes, std::string_view lead) {
    std::string text = "\"";
    for (uint8_t byte : bytes) {
        // Both characters are printable, so they must be caught before the range test below would
        // pass them through bare.
        if (byte == '"' || byte == '\\') {
            text += '\\';
            text += static_cast<char>(byte);
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += static_cast<char>(byte);
        } else {
            text += hexEscape(byte, lead);
        }
    }
    return text + "\"";
}

}  // namespace

std::optional<uint8_t> sizeIndexOf(std::string_view points) {
    // The text must match a label exactly: a leading zero or a trailing space finds nothing.
    for (size_t i = 0; i < library::kSizeLabels.size(); ++i)
        if (library::kSizeLabels[i] == points) return static_cast<uint8_t>(i);
    return std::nullopt;
}

std::string sizeFault() {
    std::string list = "--size takes one of ";
    for (std::string_view label : library::kSizeLabels) {
        // The list ends in a space only before the first label, which therefore gets no comma.
        if (list.back() != ' ') list += ", ";
        list += label;
    }
    return list;
}

std::optional<uint8_t> styleIndexOf(std::string_view style) {
    // "normal" counts only when alone; "normal+bold" fails in the loop, as the word list lacks it.
    if (style == "normal") return 0;
    uint8_t index = 0;
    while (true) {
        const size_t plus = style.find('+');
        // Without a plus this takes all the rest. An empty word, as in "" or "bold+", matches
        // nothing and refuses the whole text.
        const std::string_view word = style.substr(0, plus);
        const auto known = std::find(kStyleWords.begin(), kStyleWords.end(), word);
        if (known == kStyleWords.end()) return std::nullopt;
        // For "italic+bold", italic gives 2, then bold gives 1, and the index ends as 3.
        const auto bit = static_cast<uint8_t>(1u << (known - kStyleWords.begin()));
        if ((index & bit) != 0) return std::nullopt;  // a word given twice
        index = static_cast<uint8_t>(index | bit);
        if (plus == std::string_view::npos) return index;
        style.remove_prefix(plus + 1);
    }
}

std::string styleName(uint8_t styleIndex) {
    // Bits above the lowest three are ignored, so 8 also reads "normal".
    if ((styleIndex & 7) == 0) return "normal";
    std::string name;
    for (size_t i = 0; i < kStyleWords.size(); ++i) {
        if ((styleIndex & (1u << i)) == 0) continue;
        if (!name.empty()) name += '+';
        name += kStyleWords[i];
    }
    return name;
}

std::string printWords(uint8_t printFlag) {
    switch (printFlag) {
        case library::kPrintYes:
            return "yes";
        case library::kPrintNo:
            return "no";
        case library::kPrintUnanswered:
            return "unanswered";
        default:
            return std::to_string(printFlag);
    }
}

std::span<const uint8_t> storedName(std::span<const uint8_t> field) {
    const auto nul = std::find(field.begin(), field.end(), uint8_t{0});
    // The result is a view into the caller's field, which must outlive it.
    return field.first(static_cast<size_t>(nul - field.begin()));
}

std::string quoted(std::span<const uint8_t> bytes) {
    return inQuotes(bytes, "\\x");
}

std::string quoted(std::string_view text) {
    return quoted(bytesOf(text));
}

std::string_view damageWords(library::Damage rule) {
    using library::Damage;
    switch (rule) {
        case Damage::None:
            return "no broken rule";
        case Damage::TooManyFonts:
            return "a font count above 8";
        case Damage::DirectoryCutShort:
            return "the directory cut short by the end of the file";
        case Damage::NameWithoutNul:
            return "a font name without its NUL";
        case Damage::FontWithoutBlock:
            return "a font without a block";
        case Damage::HeaderCutShort:
            return "a block header cut short by the end of the file";
        case Damage::NotABlock:
            return "no block header where a block must begin (its dataOffset is not its "
                   "position + 11)";
        case Damage::LengthPastEnd:
            return "a block whose length runs past the end of the file";
        case Damage::Unnamed:
            return "a block that no offset names";
        case Damage::NamesNoBlock:
            return "an offset that names no block";
        case Damage::NamedTwice:
            return "a second offset naming the same block";
    }
    return "a broken rule";
}

}  // namespace cli
