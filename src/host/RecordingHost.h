// A HostServices that writes down every call, with its values, and passes it on to another
// HostServices: tests run on a real host and still see the order and values of the calls. A test
// may derive from it to bend one answer that the real host never gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

class RecordingHost : public HostServices {
  public:
    // The lifetime of `inner` exceeds that of the recorder.
    explicit RecordingHost(HostServices& inner);

    const std::vector<HostCall>& calls() const { return calls_; }
    // The calls of one function number, in order.
    HostCalls callsTo(uint8_t fn) const;
    // The function numbers of all calls, in order.
    std::vector<uint8_t> functions() const;
    // One line per call, as HostCall::toString gives it.
    std::string transcript() const;
    void clear() { calls_.clear(); }

    void attach() override;
    ScreenLayoutReport screenLayout() override;
    uint8_t pointerQuery(uint8_t al) override;
    void setInputMode(uint8_t al) override;
    void resetInput() override;
    void syncNotice() override;
    void prepareList() override;
    void refreshPointer() override;
    char hostDriveLetter() override;
    uint8_t folderAttributeByte() override;
    WordPair listWordPair() override;
    void writeText(uint8_t row, uint8_t column, Text text) override;
    void writeLines(uint8_t row, uint8_t column, Text text) override;
    void drawMark(uint8_t row, uint8_t column, uint8_t glyph) override;
    void clearCells(uint8_t row, uint8_t column, uint16_t width, uint16_t height) override;
    void drawButton(uint8_t row, uint8_t column, Text label, uint8_t width) override;
    void openBox(uint8_t top, uint8_t left, uint16_t width, uint16_t height) override;
    void openMessageBox(uint8_t top, uint8_t left, uint16_t width, uint16_t height) override;
    void openNoticeBox(uint8_t top, uint8_t left, uint16_t width, uint16_t height) override;
    void closeBox(uint8_t top, uint8_t left, uint16_t width, uint16_t height) override;
    void saveRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) override;
    void restoreRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) override;
    void drawFrame(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, Text title) override;
    void redrawFrame(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) override;
    void setSaveArea(uint16_t segment) override;
    void drawPixelFrame(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) override;
    void blankPixels(uint16_t left, uint16_t top, uint16_t width, uint16_t height) override;
    void drawSeparator(uint16_t x, uint16_t y, uint16_t length, uint8_t value) override;
    void drawLine(uint16_t xFrom, uint16_t y, uint16_t xTo) override;
    ChoiceResult runChoice(const ChoiceParams& params) override;
    ChoiceResult runButtonBar(const ChoiceParams& params) override;
    void setEndKeys(const std::array<uint8_t, 6>& scanCodes) override;
    void setArrowEndKeys(uint8_t up, uint8_t down, uint8_t left, uint8_t right) override;
    PointerReport pointerReport() override;
    EditResult editText(std::span<uint8_t> text, uint8_t row, uint8_t column,
                        uint8_t endColumn) override;
    void showPointer() override;
    void hidePointer() override;
    void clearZones() override;
    void registerZones(std::span<const uint8_t> table) override;
    void listSetAttributes(uint16_t bx, uint16_t cx, uint16_t attributeArea, uint16_t si,
                           uint16_t di) override;
    void listSetNames(uint8_t al, uint16_t bx, uint16_t cx, uint16_t nameArea, uint16_t si,
                      uint16_t di) override;
    void listSetCount(uint16_t bx, uint16_t count, uint16_t dx, uint16_t si) override;
    void listSetArea(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t columns,
                     uint8_t itemWidth, uint16_t di, uint16_t segment) override;
    ListRunResult listRun(uint8_t mode) override;
    void listSaveState(std::span<uint8_t, kListStateSize> block) override;
    void listRestoreState(std::span<const uint8_t, kListStateSize> block) override;
    void listSetExitKeys(std::span<const uint8_t> pairs) override;

  private:
    // Logs a call before it is passed on, so that a call that never returns (a key script
    // running out) is still in the log; returns its index for the results.
    size_t log(uint8_t fn, std::string_view name, HostCall::Values args = {}, std::string text = {},
               std::vector<uint8_t> bytes = {});
    void logResults(size_t index, HostCall::Values results);

    HostServices& inner_;
    std::vector<HostCall> calls_;
};

}  // namespace host
