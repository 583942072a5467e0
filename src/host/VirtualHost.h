// HostServices drawn on the virtual screen, with input from a backend.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "host/Backend.h"
#include "host/HostServices.h"
#include "host/Screen.h"

namespace host {

// Resolves a segment of the program's memory to the bytes of the block that starts there
// (empty when there is none): save areas and the file list's work buffer live there.
using MemoryResolver = std::function<std::span<uint8_t>(uint16_t segment)>;

// What the host waits in for a key or a click, for a status line that names the keys acting
// there: the kind of run, which keys besides Enter, the arrows and clicks end it, and where.
struct Waiting {
    enum class Run : uint8_t { None, Choice, ButtonBar, Editor, FileList };
    Run run = Run::None;
    uint8_t items = 0;  // of a choice or the button bar
    bool escEnds = false;
    bool f1Ends = false;  // "?" too, unless text is edited
    bool tabEnds = false;
    bool inMessageBox = false;  // the window in front is a message box (1Fh)
    bool operator==(const Waiting&) const = default;
};

class VirtualHost final : public HostServices {
  public:
    // The lifetime of `backend` exceeds that of the host.
    VirtualHost(Backend& backend, MemoryResolver memory, char hostDrive);
    ~VirtualHost() override;

    const Screen& screen() const;
    // What the host waits in now; Run::None while it awaits no input.
    Waiting waiting() const;

    void attach() override;
    ScreenLayoutReport screenLayout() override;
    uint8_t pointerQuery(uint8_t al) override;
    void setInputMode(uint8_t al) override;
    void resetInput() override;
    void syncNotice() override;
    void presentScreen() override;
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
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
