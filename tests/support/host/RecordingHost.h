// A HostServices that writes down every call, with its values, and passes it on to another
// HostServices: tests run on a real host and still see the order and values of the calls. A test
// may derive from it to bend one answer that the real host never gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/HostServices.h"

namespace host {

// One call as the program made it.
struct HostCall {
    using Values = std::vector<std::pair<std::string, uint32_t>>;

    uint8_t fn = 0;              // the function number
    std::string name;            // the method, e.g. "runChoice"
    Values args;                 // registers (or named values) passed, in the order of the call
    std::string text;            // a text passed (title, label, message), up to its NUL
    std::vector<uint8_t> bytes;  // a table or block passed (zone tables, list state, keys)
    Values results;              // registers handed back

    // The value passed in `reg` (e.g. "AL"); nullopt when the call has no such value.
    std::optional<uint32_t> arg(std::string_view reg) const;
    std::optional<uint32_t> result(std::string_view reg) const;
    // "22h AL=6 BL=0 BH=1 ... -> AL=1 DH=28", values in decimal, texts in double quotes.
    std::string toString() const;
};

// Copies of some recorded calls. Taken from a temporary (`host.callsTo(0x22)[0]`), element
// access hands out a copy, so a reference bound to it lives as long as the reference and never
// points into a list that is already gone; taken from a named list, it hands out references.
class HostCalls {
  public:
    HostCalls() = default;
    explicit HostCalls(std::vector<HostCall> calls) : calls_(std::move(calls)) {}

    size_t size() const { return calls_.size(); }
    bool empty() const { return calls_.empty(); }
    std::vector<HostCall>::const_iterator begin() const { return calls_.begin(); }
    std::vector<HostCall>::const_iterator end() const { return calls_.end(); }

    const HostCall& operator[](size_t i) const& { return calls_[i]; }
    HostCall operator[](size_t i) && { return std::move(calls_[i]); }
    const HostCall& at(size_t i) const& { return calls_.at(i); }
    HostCall at(size_t i) && { return std::move(calls_.at(i)); }
    const HostCall& front() const& { return calls_.front(); }
    HostCall front() && { return std::move(calls_.front()); }
    const HostCall& back() const& { return calls_.back(); }
    HostCall back() && { return std::move(calls_.back()); }

    operator std::vector<HostCall>() const { return calls_; }

  private:
    std::vector<HostCall> calls_;
};

// The registers of what a call hands back.
HostCall::Values resultsOf(const ScreenLayoutReport& r);
HostCall::Values resultsOf(const WordPair& r);
HostCall::Values resultsOf(const ChoiceResult& r);
HostCall::Values resultsOf(const PointerReport& r);
HostCall::Values resultsOf(const EditResult& r);
HostCall::Values resultsOf(const ListRunResult& r);
// The registers of what a call is given.
HostCall::Values choiceArgs(const ChoiceParams& p);
HostCall::Values boxArgs(uint8_t top, uint8_t left, uint16_t width, uint16_t height);
HostCall::Values cornerArgs(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
HostCall::Values frameArgs(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);  // and AL 0
// A text up to its NUL.
std::string textOf(Text text);
template <typename Bytes>
std::vector<uint8_t> bytesOf(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

class RecordingHost : public HostServices {
    // Logs a call before it is passed on, so that a call that never returns (a key script
    // running out) is still in the log; returns its index for the results.
    size_t log(uint8_t fn, const char* name, HostCall::Values args = {}, std::string text = {},
               std::vector<uint8_t> bytes = {}) {
        calls_.push_back({fn, name, std::move(args), std::move(text), std::move(bytes), {}});
        return calls_.size() - 1;
    }
    // Logs the call, passes it on with `onward` and logs the registers of what came back.
    template <typename Onward>
    auto pass(uint8_t fn, const char* name, HostCall::Values args, Onward onward,
              std::string text = {}, std::vector<uint8_t> bytes = {}) {
        const size_t at = log(fn, name, std::move(args), std::move(text), std::move(bytes));
        if constexpr (std::is_void_v<decltype(onward())>) {
            onward();
        } else {
            auto result = onward();
            calls_[at].results = resultsOf(result);
            return result;
        }
    }
    // Logs a one-byte answer in `reg` and hands it on.
    uint8_t answer(size_t at, const char* reg, uint8_t value) {
        calls_[at].results = {{reg, value}};
        return value;
    }

    HostServices& inner_;
    std::vector<HostCall> calls_;

  public:
    // The lifetime of `inner` exceeds that of the recorder.
    explicit RecordingHost(HostServices& inner) : inner_(inner) {}

    const std::vector<HostCall>& calls() const { return calls_; }
    // The calls of one function number, in order.
    HostCalls callsTo(uint8_t fn) const;
    // The function numbers of all calls, in order.
    std::vector<uint8_t> functions() const;
    // The text of every message box, in order: the first line written after each 1Fh of the
    // message box's 56 columns.
    std::vector<std::string> messageBoxTexts() const;
    // One line per call, as HostCall::toString gives it.
    std::string transcript() const;
    void clear() { calls_.clear(); }

    // ---- start-up and calls with no visible effect ----
    void attach() override {
        pass(0x07, "attach", {}, [&] { inner_.attach(); });
    }
    ScreenLayoutReport screenLayout() override {
        return pass(0x23, "screenLayout", {}, [&] { return inner_.screenLayout(); });
    }
    uint8_t pointerQuery(uint8_t al) override {
        return answer(log(0xA1, "pointerQuery", {{"AL", al}}), "AL", inner_.pointerQuery(al));
    }
    void setInputMode(uint8_t al) override {
        pass(0x27, "setInputMode", {{"AL", al}}, [&] { inner_.setInputMode(al); });
    }
    void resetInput() override {
        pass(0x69, "resetInput", {}, [&] { inner_.resetInput(); });
    }
    void syncNotice() override {
        pass(0x2F, "syncNotice", {}, [&] { inner_.syncNotice(); });
    }
    // No function of the host's, so not written down.
    void presentScreen() override { inner_.presentScreen(); }
    void prepareList() override {
        pass(0x6C, "prepareList", {}, [&] { inner_.prepareList(); });
    }
    void refreshPointer() override {
        pass(0x79, "refreshPointer", {}, [&] { inner_.refreshPointer(); });
    }
    char hostDriveLetter() override {
        const size_t at = log(0xA7, "hostDriveLetter");
        const char letter = inner_.hostDriveLetter();
        answer(at, "AL", static_cast<uint8_t>(letter));
        return letter;
    }
    uint8_t folderAttributeByte() override {
        return answer(log(0x81, "folderAttributeByte"), "CL", inner_.folderAttributeByte());
    }
    WordPair listWordPair() override {
        return pass(0x51, "listWordPair", {}, [&] { return inner_.listWordPair(); });
    }

    // ---- text and marks ----
    void writeText(uint8_t row, uint8_t column, Text t) override {
        pass(
            0x0A, "writeText", {{"BH", row}, {"BL", column}, {"DH", 0}},
            [&] { inner_.writeText(row, column, t); }, textOf(t));
    }
    void writeLines(uint8_t row, uint8_t column, Text t) override {
        pass(
            0x47, "writeLines", {{"BH", row}, {"BL", column}, {"DH", 0}},
            [&] { inner_.writeLines(row, column, t); }, textOf(t));
    }
    void drawMark(uint8_t row, uint8_t column, uint8_t glyph) override {
        pass(0x0D, "drawMark",
             {{"BH", row}, {"BL", column}, {"AL", glyph}, {"CH", 2}, {"CL", 1}, {"DH", 1}},
             [&] { inner_.drawMark(row, column, glyph); });
    }
    void clearCells(uint8_t row, uint8_t column, uint16_t width, uint16_t height) override {
        pass(0x11, "clearCells", boxArgs(row, column, width, height),
             [&] { inner_.clearCells(row, column, width, height); });
    }
    void drawButton(uint8_t row, uint8_t column, Text label, uint8_t width) override {
        pass(
            0xC2, "drawButton", {{"BH", row}, {"BL", column}, {"AL", width}, {"DL", 0}},
            [&] { inner_.drawButton(row, column, label, width); }, textOf(label));
    }

    // ---- boxes, frames and save areas ----
    void openBox(uint8_t top, uint8_t left, uint16_t width, uint16_t height) override {
        pass(0x1C, "openBox", boxArgs(top, left, width, height),
             [&] { inner_.openBox(top, left, width, height); });
    }
    void openMessageBox(uint8_t top, uint8_t left, uint16_t width, uint16_t height) override {
        pass(0x1F, "openMessageBox", boxArgs(top, left, width, height),
             [&] { inner_.openMessageBox(top, left, width, height); });
    }
    void openNoticeBox(uint8_t top, uint8_t left, uint16_t width, uint16_t height) override {
        pass(0x20, "openNoticeBox", boxArgs(top, left, width, height),
             [&] { inner_.openNoticeBox(top, left, width, height); });
    }
    void closeBox(uint8_t top, uint8_t left, uint16_t width, uint16_t height) override {
        pass(0x1D, "closeBox", boxArgs(top, left, width, height),
             [&] { inner_.closeBox(top, left, width, height); });
    }
    void saveRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) override {
        pass(0x2A, "saveRect", cornerArgs(top, left, bottom, right),
             [&] { inner_.saveRect(top, left, bottom, right); });
    }
    void restoreRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) override {
        pass(0x2B, "restoreRect", cornerArgs(top, left, bottom, right),
             [&] { inner_.restoreRect(top, left, bottom, right); });
    }
    void drawFrame(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, Text title) override {
        pass(
            0x2C, "drawFrame", frameArgs(top, left, bottom, right),
            [&] { inner_.drawFrame(top, left, bottom, right, title); }, textOf(title));
    }
    void redrawFrame(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) override {
        pass(0x4F, "redrawFrame", frameArgs(top, left, bottom, right),
             [&] { inner_.redrawFrame(top, left, bottom, right); });
    }
    void setSaveArea(uint16_t segment) override {
        pass(0x2E, "setSaveArea", {{"ES", segment}, {"SI", 0}},
             [&] { inner_.setSaveArea(segment); });
    }

    // ---- pixel drawing ----
    void drawPixelFrame(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) override {
        pass(0x97, "drawPixelFrame", {{"BX", left}, {"CX", top}, {"SI", right}, {"DI", bottom}},
             [&] { inner_.drawPixelFrame(left, top, right, bottom); });
    }
    void blankPixels(uint16_t left, uint16_t top, uint16_t width, uint16_t height) override {
        pass(0x9B, "blankPixels",
             {{"left", left}, {"top", top}, {"width", width}, {"height", height}},
             [&] { inner_.blankPixels(left, top, width, height); });
    }
    void drawSeparator(uint16_t x, uint16_t y, uint16_t length, uint8_t value) override {
        pass(0x9C, "drawSeparator", {{"x", x}, {"y", y}, {"length", length}, {"value", value}},
             [&] { inner_.drawSeparator(x, y, length, value); });
    }
    void drawLine(uint16_t xFrom, uint16_t y, uint16_t xTo) override {
        pass(0x9E, "drawLine", {{"SI", xFrom}, {"DI", y}, {"BX", xTo}},
             [&] { inner_.drawLine(xFrom, y, xTo); });
    }

    // ---- choices and input ----
    ChoiceResult runChoice(const ChoiceParams& params) override {
        return pass(0x22, "runChoice", choiceArgs(params),
                    [&] { return inner_.runChoice(params); });
    }
    ChoiceResult runButtonBar(const ChoiceParams& params) override {
        return pass(0x1E, "runButtonBar", choiceArgs(params),
                    [&] { return inner_.runButtonBar(params); });
    }
    void setEndKeys(const std::array<uint8_t, 6>& k) override {
        pass(0x68, "setEndKeys",
             {{"BH", k[0]}, {"BL", k[1]}, {"CH", k[2]}, {"CL", k[3]}, {"DH", k[4]}, {"DL", k[5]}},
             [&] { inner_.setEndKeys(k); });
    }
    void setArrowEndKeys(uint8_t up, uint8_t down, uint8_t left, uint8_t right) override {
        pass(0x52, "setArrowEndKeys", {{"BH", up}, {"BL", down}, {"CH", left}, {"CL", right}},
             [&] { inner_.setArrowEndKeys(up, down, left, right); });
    }
    PointerReport pointerReport() override {
        return pass(0x6A, "pointerReport", {}, [&] { return inner_.pointerReport(); });
    }
    EditResult editText(std::span<uint8_t> t, uint8_t row, uint8_t column,
                        uint8_t endColumn) override {
        return pass(
            0xBD, "editText",
            {{"CL", row}, {"CH", column}, {"AL", endColumn}, {"DL", 1}, {"DH", 0}},
            [&] { return inner_.editText(t, row, column, endColumn); }, textOf(t));
    }

    // ---- the pointer ----
    void showPointer() override {
        pass(0x77, "showPointer", {}, [&] { inner_.showPointer(); });
    }
    void hidePointer() override {
        pass(0x78, "hidePointer", {}, [&] { inner_.hidePointer(); });
    }
    void clearZones() override {
        pass(0xCB, "clearZones", {{"AL", 0}}, [&] { inner_.clearZones(); });
    }
    void registerZones(std::span<const uint8_t> table) override {
        pass(
            0xCB, "registerZones", {{"AL", 1}}, [&] { inner_.registerZones(table); }, {},
            bytesOf(table));
    }

    // ---- the scrolling file list ----
    void listSetAttributes(uint16_t bx, uint16_t cx, uint16_t attributeArea, uint16_t si,
                           uint16_t di) override {
        pass(0xAC, "listSetAttributes",
             {{"BX", bx}, {"CX", cx}, {"DX", attributeArea}, {"SI", si}, {"DI", di}},
             [&] { inner_.listSetAttributes(bx, cx, attributeArea, si, di); });
    }
    void listSetNames(uint8_t al, uint16_t bx, uint16_t cx, uint16_t nameArea, uint16_t si,
                      uint16_t di) override {
        pass(0xAD, "listSetNames",
             {{"AL", al}, {"BX", bx}, {"CX", cx}, {"DX", nameArea}, {"SI", si}, {"DI", di}},
             [&] { inner_.listSetNames(al, bx, cx, nameArea, si, di); });
    }
    void listSetCount(uint16_t bx, uint16_t count, uint16_t dx, uint16_t si) override {
        pass(0xAE, "listSetCount", {{"BX", bx}, {"CX", count}, {"DX", dx}, {"SI", si}},
             [&] { inner_.listSetCount(bx, count, dx, si); });
    }
    void listSetArea(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t columns,
                     uint8_t itemWidth, uint16_t di, uint16_t segment) override {
        pass(
            0xAF, "listSetArea",
            {{"BH", left},
             {"BL", top},
             {"CH", right},
             {"CL", bottom},
             {"DH", columns},
             {"DL", itemWidth},
             {"DI", di},
             {"SI", segment}},
            [&] { inner_.listSetArea(left, top, right, bottom, columns, itemWidth, di, segment); });
    }
    ListRunResult listRun(uint8_t mode) override {
        return pass(0xB0, "listRun", {{"AL", mode}}, [&] { return inner_.listRun(mode); });
    }
    void listSaveState(std::span<uint8_t, kListStateSize> block) override {
        const size_t at = log(0xB1, "listSaveState");
        inner_.listSaveState(block);
        calls_[at].bytes = bytesOf(block);  // what the host filled in
    }
    void listRestoreState(std::span<const uint8_t, kListStateSize> block) override {
        pass(
            0xB2, "listRestoreState", {}, [&] { inner_.listRestoreState(block); }, {},
            bytesOf(block));
    }
    void listSetExitKeys(std::span<const uint8_t> pairs) override {
        pass(
            0xC3, "listSetExitKeys", {}, [&] { inner_.listSetExitKeys(pairs); }, {},
            bytesOf(pairs));
    }
};

}  // namespace host
