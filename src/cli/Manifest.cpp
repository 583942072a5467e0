/*
 * Writes font entries as lines of fields separated by tabs and reads them back. manifestLine
 * escapes the bytes that would break a line apart; ManifestReader::next collects one line from the
 * stream, and readFields splits it at the tabs, undoes the escapes and checks each field. The
 * split has to come before the unescaping, or a tab inside a name would pass for a separator.
 * Faults are returned as words in the `why` of a Result.
 */
#include "cli/Manifest.h"

#include <array>
#include <charconv>
#include <vector>

#include "cli/Words.h"

namespace cli {

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr size_t kLeastFields = 3;  // FILE, NAME, SIZE
constexpr size_t kMostFields = 6;   // and STYLE, PRINT, PROPORTIONAL

// `bytes` with every byte that would end a field or a line, or that is not printable ASCII,
// escaped; a "#" that would open the line as a comment too.
void appendEscaped(std::string& line, std::string_view bytes, bool opensLine) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        if (byte == '\\') {
            line += "\\\\";
        } else if (byte == '\t') {
            line += "\\t";
        } else if (byte == '\n') {
            line += "\\n";
        } else if (byte == '\r') {
            line += "\\r";
        } else if (byte < 0x20 || byte >= 0x7F || (byte == '#' && opensLine && i == 0)) {
            // The byte 0xE9 becomes \xe9, and a "#" at the start of the line \x23, since the
            // reader skips lines that open with "#".
            line += "\\x";
            line += kHexDigits[byte >> 4];
            line += kHexDigits[byte & 0x0F];
        } else {
            line += static_cast<char>(byte);
        }
    }
}

std::optional<uint8_t> hexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

// The field's bytes with its escapes undone, or the fault in words when an escape is none.
Result<std::string> unescaped(std::string_view field) {
    std::string bytes;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            bytes += field[i];
            continue;
        }
        // A backslash at the very end of the field gives NUL here, which lands in the default case
        // as a fault.
        const char kind = i + 1 < field.size() ? field[i + 1] : '\0';
        switch (kind) {
            case '\\':
                bytes += '\\';
                break;
            case 't':
                bytes += '\t';
                break;
            case 'n':
                bytes += '\n';
                break;
            case 'r':
                bytes += '\r';
                break;
            case 'x': {
                const std::optional<uint8_t> high =
                    i + 2 < field.size() ? hexDigit(field[i + 2]) : std::nullopt;
                const std::optional<uint8_t> low =
                    i + 3 < field.size() ? hexDigit(field[i + 3]) : std::nullopt;
                if (!high || !low) return {.why = "\\x is followed by two hexadecimal digits"};
                bytes += static_cast<char>((*high << 4) | *low);
                // Together with the ++i after the switch and the one of the loop, this passes over
                // the four characters of \xNN.
                i += 2;
                break;
            }
            default:
                return {.why = "a backslash starts \\\\, \\t, \\n, \\r or \\xNN"};
        }
        ++i;
    }
    return {.value = std::move(bytes)};
}

// The words of a fault of `subject`, worded as the option's own fault is after its name.
std::string asTheOption(std::string_view subject, std::string_view optionFault) {
    // Replaces the first word of the fault: "--size takes a number" with the subject "the size"
    // gives "the size takes a number". The fault must contain a blank, as substr throws when find
    // returns npos.
    return std::string(subject) + std::string(optionFault.substr(optionFault.find(' ')));
}

// The entry that the fields of `line` give, or the fault in words when they cannot be read.
Result<ManifestEntry> readFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        const size_t tab = line.find('\t', start);
        // At the last field `tab` is npos and the length is far too large, which substr cuts to
        // the rest of the line. Empty fields are kept, so two tabs in a row leave the later fields
        // in their places.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (fields.size() < kLeastFields || fields.size() > kMostFields)
        return {.why =
                    "a line holds FILE, NAME and SIZE, then perhaps STYLE, PRINT and PROPORTIONAL, "
                    "separated by tabs"};
    // Fields the line leaves out stay empty strings here, so an omitted field and an empty one are
    // treated alike below and leave the entry's default.
    std::array<std::string, kMostFields> values;
    for (size_t i = 0; i < fields.size(); ++i) {
        Result<std::string> value = unescaped(fields[i]);
        if (!value.ok()) return {.why = std::move(value.why)};
        values[i] = std::move(value.value);
    }

    ManifestEntry entry;
    entry.file = std::move(values[0]);
    if (entry.file.empty()) return {.why = "no source FILE"};
    entry.name = std::move(values[1]);
    // Measured after unescaping, so \x41 counts as one character.
    if (entry.name.size() > library::kNameFieldSize - 1)
        return {.why = "the name takes at most 20 characters"};
    // The escape \x00 can bring a NUL into the field.
    if (entry.name.find('\0') != std::string::npos) return {.why = "a name holds no NUL byte"};
    if (!values[2].empty()) {
        entry.sizeIndex = sizeIndexOf(values[2]);
        if (!entry.sizeIndex) return {.why = asTheOption("the size", sizeFault())};
    }
    if (!values[3].empty()) {
        const std::optional<uint8_t> style = styleIndexOf(values[3]);
        if (!style) return {.why = asTheOption("the style", kStyleFault)};
        entry.styleIndex = *style;
    }
    if (const std::string_view print = values[4]; !print.empty()) {
        // The number is parsed before the words are compared; for "yes" the parse fails and its
        // result is not looked at. The test of `end` refuses "12x", the bound refuses 256, and
        // from_chars takes no sign, so "-1" is refused too.
        unsigned number = 0;
        const auto [end, error] =
            std::from_chars(print.data(), print.data() + print.size(), number);
        if (print == "yes") {
            entry.printFlag = library::kPrintYes;
        } else if (print == "no") {
            entry.printFlag = library::kPrintNo;
        } else if (print == "unanswered") {
            entry.printFlag = library::kPrintUnanswered;
        } else if (error == std::errc{} && end == print.data() + print.size() && number <= 0xFF) {
            entry.printFlag = static_cast<uint8_t>(number);
        } else {
            return {.why = "the print answer takes yes, no, unanswered or a number from 0 to 255"};
        }
    }
    if (const std::string_view kind = values[5]; !kind.empty()) {
        if (kind != "yes" && kind != "no")
            return {.why = "the proportional answer takes yes or no"};
        entry.proportional = kind == "yes";
    }
    return {.value = std::move(entry)};
}

}  // namespace

std::string manifestLine(const ManifestEntry& entry) {
    std::string line;
    appendEscaped(line, entry.file, true);
    line += '\t';
    appendEscaped(line, entry.name, false);
    line += '\t';
    // The tab after the size is written even without a size, as the reader finds fields by
    // position. The remainder keeps the index inside the table of labels.
    if (entry.sizeIndex) line += library::kSizeLabels[*entry.sizeIndex % library::kSizeCount];
    line += '\t';
    line += styleName(entry.styleIndex);
    line += '\t';
    line += printWords(entry.printFlag);
    // An unset answer leaves out the tab as well, so the line has five fields, and reading it back
    // leaves the answer unset.
    if (entry.proportional) line += *entry.proportional ? "\tyes" : "\tno";
    line += '\n';
    return line;
}

Result<std::optional<ManifestEntry>> ManifestReader::next() {
    // Reads from the buffer directly, so reaching the end sets no flags on in_. An empty Result
    // means the end of the input, one with an entry a line read, one with `why` a fault.
    std::streambuf* source = in_.rdbuf();
    if (source == nullptr) return {.why = "cannot be read"};
    std::string line;
    for (;;) {
        line.clear();
        bool ended = false;  // by its line feed
        bool tooLong = false;
        for (;;) {
            const int c = source->sbumpc();
            if (c == std::char_traits<char>::eof()) break;
            if (c == '\n') {
                ended = true;
                break;
            }
            // A line of exactly kLongestLine bytes is accepted. The byte after that marks it too
            // long, and the rest is consumed unstored, so the next call starts at the following
            // line.
            if (line.size() == kLongestLine) {
                tooLong = true;
                continue;  // the rest of the line is passed over
            }
            line += static_cast<char>(c);
        }
        // Nothing came before the end, so a final line feed doesn't produce one more, empty line.
        // A last line without its line feed is still read.
        if (!ended && line.empty() && !tooLong) return {};
        // Counted before any fault is returned, so line_ is then the number of the faulty line;
        // blank and comment lines count too.
        ++line_;
        if (tooLong)
            return {.why = "a line of more than " + std::to_string(kLongestLine) + " bytes"};
        if (line.empty() || line.front() == '#') {
            if (!ended) return {};
            continue;
        }
        Result<ManifestEntry> entry = readFields(line);
        if (!entry.ok()) return {.why = std::move(entry.why)};
        return {.value = std::move(entry.value)};
    }
}

}  // namespace cli
