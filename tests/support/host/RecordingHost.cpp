/*
 * Turns host calls into forms a test can compare: lists of register names and values, lines of
 * text, and selections from the log. The list builders fix the order of the registers, and that
 * order shows again in the transcript, so changing it changes the text tests may compare. The
 * queries walk the log from the oldest call to the newest and return copies, which stay valid when
 * the log grows or is cleared.
 */
#include "host/RecordingHost.h"

#include <cstdio>

namespace host {

namespace {

std::optional<uint32_t> find(const HostCall::Values& values, std::string_view reg) {
    // The first entry with exactly this name wins. A register recorded as 0 gives 0, while one
    // that was not recorded gives nullopt.
    for (const auto& [name, value] : values)
        if (name == reg) return value;
    return std::nullopt;
}

void appendValues(std::string& out, const HostCall::Values& values) {
    for (const auto& [name, value] : values) {
        out += ' ';
        out += name;
        out += '=';
        out += std::to_string(value);
    }
}

}  // namespace

std::optional<uint32_t> HostCall::arg(std::string_view reg) const {
    return find(args, reg);
}
std::optional<uint32_t> HostCall::result(std::string_view reg) const {
    return find(results, reg);
}

std::string HostCall::toString() const {
    char number[8];
    std::snprintf(number, sizeof number, "%02Xh", fn);
    std::string out = number;
    appendValues(out, args);
    // These four methods print their text even when it is empty, as "", so an empty title or label
    // can be seen. For other calls an empty text prints nothing.
    if (!text.empty() || name == "writeText" || name == "writeLines" || name == "drawButton" ||
        name == "drawFrame")
        out += " \"" + text + "\"";
    if (!bytes.empty()) {
        out += " [";
        for (size_t i = 0; i < bytes.size(); ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
            if (i > 0) out += ' ';
            out += hex;
        }
        out += ']';
    }
    if (!results.empty()) {
        out += " ->";
        appendValues(out, results);
    }
    return out;
}

std::string textOf(Text t) {
    std::string s;
    for (uint8_t b : t) {
        // Bytes after the NUL, such as the unused rest of an edit buffer, stay out of the record.
        // A text without a NUL is taken to the end of its span.
        if (b == 0) break;
        s.push_back(static_cast<char>(b));
    }
    return s;
}

HostCall::Values resultsOf(const ScreenLayoutReport& r) {
    return {{"AH", r.rows}, {"SI", r.saveFactor}};
}
HostCall::Values resultsOf(const WordPair& r) {
    return {{"SI", r.si}, {"DI", r.di}};
}
HostCall::Values resultsOf(const ChoiceResult& r) {
    return {{"AL", r.item}, {"DH", r.endCode}, {"BH", r.row}, {"BL", r.column}};
}
HostCall::Values resultsOf(const PointerReport& r) {
    return {{"CH", r.zone}, {"DH", r.itemRow}, {"DL", r.itemColumn},
            {"AX", r.x},    {"SI", r.y},       {"BL", r.key}};
}
HostCall::Values resultsOf(const EditResult& r) {
    return {{"DX", r.length}, {"AH", r.endKey}};
}
HostCall::Values resultsOf(const ListRunResult& r) {
    return {{"AX", r.entry}, {"DH", r.exitCode}};
}

HostCall::Values choiceArgs(const ChoiceParams& p) {
    return {{"AL", p.items},      {"BL", p.firstHighlighted}, {"BH", p.columns},
            {"SI", p.itemHeight}, {"DI", p.itemWidth},        {"DH", p.row},
            {"DL", p.column},     {"CH", p.rowGap},           {"CL", p.columnGap},
            {"BP", p.bp}};
}
// CX and DX hold a size here, where cornerArgs puts the bottom and right edges into CH and CL.
HostCall::Values boxArgs(uint8_t top, uint8_t left, uint16_t width, uint16_t height) {
    return {{"BH", top}, {"BL", left}, {"CX", width}, {"DX", height}};
}
HostCall::Values cornerArgs(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    return {{"BH", top}, {"BL", left}, {"CH", bottom}, {"CL", right}};
}
HostCall::Values frameArgs(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    HostCall::Values args = cornerArgs(top, left, bottom, right);
    // AL comes after the four corners, so corners 1, 2, 10, 40 print as "BH=1 BL=2 CH=10 CL=40
    // AL=0".
    args.emplace_back("AL", 0);
    return args;
}

HostCalls RecordingHost::callsTo(uint8_t fn) const {
    std::vector<HostCall> out;
    for (const HostCall& call : calls_)
        if (call.fn == fn) out.push_back(call);
    return HostCalls(std::move(out));
}

std::vector<uint8_t> RecordingHost::functions() const {
    std::vector<uint8_t> out;
    out.reserve(calls_.size());
    for (const HostCall& call : calls_)
        out.push_back(call.fn);
    return out;
}

std::vector<std::string> RecordingHost::messageBoxTexts() const {
    std::vector<std::string> texts;
    // A 1Fh call with CX = 56 sets the flag, and the next 0Ah call gives its text and clears it,
    // so of two lines written in one box only the first is taken. A 1Fh call of another width
    // clears the flag as well. Calls of other functions in between, 47h among them, leave it as it
    // is, and a box with no 0Ah call after it adds nothing.
    bool inBox = false;
    for (const HostCall& call : calls_) {
        if (call.fn == 0x1F) inBox = call.arg("CX") == 56u;
        if (call.fn == 0x0A && inBox) {
            texts.push_back(call.text);
            inBox = false;
        }
    }
    return texts;
}

std::string RecordingHost::transcript() const {
    std::string out;
    // Each line ends with a newline, the last one too, and an empty log gives an empty string.
    for (const HostCall& call : calls_)
        out += call.toString() + "\n";
    return out;
}

}  // namespace host
