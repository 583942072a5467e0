// The host program's resident display, keyboard and pointer services: one method per function,
// named for what it does, with its function number. Values pass as the dialogs give them (rows,
// columns, counts, scan codes); texts, tables and state blocks as byte spans; save areas and the
// file list's work buffer as segments of the program's memory.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace host {

// Keyboard scan codes the dialogs act on.
inline constexpr uint8_t kScanEsc = 0x01;
inline constexpr uint8_t kScanBackspace = 0x0E;
inline constexpr uint8_t kScanTab = 0x0F;
inline constexpr uint8_t kScanEnter = 0x1C;
inline constexpr uint8_t kScanF1 = 0x3B;
inline constexpr uint8_t kScanHome = 0x47;
inline constexpr uint8_t kScanUp = 0x48;
inline constexpr uint8_t kScanPageUp = 0x49;
inline constexpr uint8_t kScanLeft = 0x4B;
inline constexpr uint8_t kScanRight = 0x4D;
inline constexpr uint8_t kScanEnd = 0x4F;
inline constexpr uint8_t kScanDown = 0x50;
inline constexpr uint8_t kScanPageDown = 0x51;
inline constexpr uint8_t kScanDelete = 0x53;
inline constexpr uint8_t kPointerEvent = 0xFF;  // an end code: a click that 6Ah reports

// The flags of 52h: whether Up and Down (BH, BL), Left and Right (CH, CL) end the choices.
enum ArrowEndFlag : uint8_t { kArrowPasses = 0, kArrowEnds = 1 };

// Mark glyphs of 0Dh.
inline constexpr uint8_t kGlyphTicked = 0x56;
inline constexpr uint8_t kGlyphEmpty = 0x58;
// Characters of the display's character set that the dialogs write.
inline constexpr uint8_t kGlyphUpArrow = 0x18;
inline constexpr uint8_t kGlyphDownArrow = 0x19;

// The screen: 80 columns by 25 rows of text cells, 8 x 8 pixels each.
inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

// The file list's work buffer (ACh, ADh): name records of 12 characters, blank-filled, and a
// NUL, and an attribute word for each; an entry whose word has this low byte is a folder.
inline constexpr size_t kListNameLength = 12;
inline constexpr size_t kListNameRecordSize = kListNameLength + 1;
inline constexpr uint8_t kFolderAttributeLow = 0xD0;

// How a run of the file list (B0h) starts.
enum ListInputMode : uint8_t { kListFromFirst = 0, kListResume = 1 };

// A1h's AL: the pointer queries start-up makes in turn; after kPointerQueryPresence, AL 1 means
// a pointer device is present.
enum PointerQuery : uint8_t {
    kPointerQueryEnd = 0,
    kPointerQueryBegin = 1,
    kPointerQueryPresence = 2,
};
inline constexpr uint8_t kPointerIsPresent = 1;

// Size of the file list's state block (B1h, B2h); the word at kListStateNameArea is the
// position of the name area in the work buffer.
inline constexpr size_t kListStateSize = 0x80;
inline constexpr size_t kListStateNameArea = 0x6E;

// The parameter scheme of a choice run (22h) and of the button bar (1Eh).
struct ChoiceParams {
    uint8_t items = 1;             // AL
    uint8_t firstHighlighted = 0;  // BL, from 1; 0 = the first item
    uint8_t columns = 1;           // BH
    uint16_t itemHeight = 1;       // SI, rows
    uint16_t itemWidth = 1;        // DI, columns
    uint8_t row = 0;               // DH, screen row of the first item
    uint8_t column = 0;            // DL, screen column of the first item
    uint8_t rowGap = 0;            // CH, rows between items
    uint8_t columnGap = 0;         // CL, columns between items
    uint16_t bp = 0;               // BP
};

struct ChoiceResult {
    uint8_t item = 0;     // AL: the highlighted item, from 1
    uint8_t endCode = 0;  // DH: the scan code or zone end code that ended the run
    uint8_t row = 0;      // BH: screen row of the highlighted item
    uint8_t column = 0;   // BL: screen column of the highlighted item
};

// What 6Ah reports after a run ended with end code FFh.
struct PointerReport {
    uint8_t zone = 0;        // CH: zone number
    uint8_t itemRow = 0;     // DH: row of the item within the zone, from 1
    uint8_t itemColumn = 0;  // DL: column of the item within the zone, from 1
    uint16_t x = 0;          // AX: pixel x of the item's top-left corner
    uint16_t y = 0;          // SI: pixel y of the item's top-left corner
    uint8_t key = 0;         // BL: the key code to act on (FFh for a click)
};

struct ScreenLayoutReport {
    uint8_t rows = 25;        // AH
    uint16_t saveFactor = 1;  // SI
};

struct EditResult {
    uint16_t length = 0;  // DX
    uint8_t endKey = 0;   // AH
};

struct ListRunResult {
    uint16_t entry = 0;    // AX: the highlighted entry, from 1
    uint8_t exitCode = 0;  // DH
};

struct WordPair {
    uint16_t si = 0;
    uint16_t di = 0;
};

// A NUL-terminated text in the program's data; the text ends at the first NUL or the span's end.
using Text = std::span<const uint8_t>;
inline Text text(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

class HostServices {
  public:
    virtual ~HostServices() = default;

    // ---- start-up and calls with no visible effect ----
    virtual void attach() = 0;                      // 07h, the first call
    virtual ScreenLayoutReport screenLayout() = 0;  // 23h
    virtual uint8_t pointerQuery(uint8_t al) = 0;   // A1h with AL 1, 2, 0; after 2: 1 = present
    virtual void setInputMode(uint8_t al) = 0;      // 27h
    virtual void resetInput() = 0;                  // 69h
    virtual void syncNotice() = 0;                  // 2Fh
    // Not a function of the host's: shows the screen as it stands, for a notice that stands
    // while the program works (the screen is otherwise shown when input is awaited).
    virtual void presentScreen() = 0;
    virtual void prepareList() = 0;             // 6Ch
    virtual void refreshPointer() = 0;          // 79h
    virtual char hostDriveLetter() = 0;         // A7h: AL
    virtual uint8_t folderAttributeByte() = 0;  // 81h: CL
    virtual WordPair listWordPair() = 0;        // 51h: SI, DI

    // ---- text and marks ----
    virtual void writeText(uint8_t row, uint8_t column, Text text) = 0;   // 0Ah: one line
    virtual void writeLines(uint8_t row, uint8_t column, Text text) = 0;  // 47h: split at CR LF
    virtual void drawMark(uint8_t row, uint8_t column,
                          uint8_t glyph) = 0;  // 0Dh (CH 2, CL 1, DH 1)
    virtual void clearCells(uint8_t row, uint8_t column, uint16_t width,
                            uint16_t height) = 0;                                         // 11h
    virtual void drawButton(uint8_t row, uint8_t column, Text label, uint8_t width) = 0;  // C2h

    // ---- boxes, frames and save areas ----
    virtual void openBox(uint8_t top, uint8_t left, uint16_t width, uint16_t height) = 0;  // 1Ch
    virtual void openMessageBox(uint8_t top, uint8_t left, uint16_t width,
                                uint16_t height) = 0;  // 1Fh
    virtual void openNoticeBox(uint8_t top, uint8_t left, uint16_t width,
                               uint16_t height) = 0;                                         // 20h
    virtual void closeBox(uint8_t top, uint8_t left, uint16_t width, uint16_t height) = 0;   // 1Dh
    virtual void saveRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) = 0;     // 2Ah
    virtual void restoreRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) = 0;  // 2Bh
    virtual void drawFrame(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                           Text title) = 0;                                                  // 2Ch
    virtual void redrawFrame(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) = 0;  // 4Fh
    virtual void setSaveArea(uint16_t segment) = 0;  // 2Eh with SI 0; segment 0 = no save area

    // ---- pixel drawing ----
    virtual void drawPixelFrame(uint16_t left, uint16_t top, uint16_t right,
                                uint16_t bottom) = 0;  // 97h
    virtual void blankPixels(uint16_t left, uint16_t top, uint16_t width,
                             uint16_t height) = 0;                                           // 9Bh
    virtual void drawSeparator(uint16_t x, uint16_t y, uint16_t length, uint8_t value) = 0;  // 9Ch
    virtual void drawLine(uint16_t xFrom, uint16_t y, uint16_t xTo) = 0;  // 9Eh: SI, DI, BX

    // ---- choices and input ----
    virtual ChoiceResult runChoice(const ChoiceParams& params) = 0;        // 22h
    virtual ChoiceResult runButtonBar(const ChoiceParams& params) = 0;     // 1Eh
    virtual void setEndKeys(const std::array<uint8_t, 6>& scanCodes) = 0;  // 68h: BH BL CH CL DH DL
    virtual void setArrowEndKeys(uint8_t up, uint8_t down, uint8_t left, uint8_t right) = 0;  // 52h
    virtual PointerReport pointerReport() = 0;                                                // 6Ah
    // BDh: edits `text` in place between `column` and `endColumn` of `row`.
    virtual EditResult editText(std::span<uint8_t> text, uint8_t row, uint8_t column,
                                uint8_t endColumn) = 0;

    // ---- the pointer ----
    virtual void showPointer() = 0;                                  // 77h
    virtual void hidePointer() = 0;                                  // 78h
    virtual void clearZones() = 0;                                   // CBh with AL 0
    virtual void registerZones(std::span<const uint8_t> table) = 0;  // CBh with AL 1

    // ---- the scrolling file list ----
    virtual void listSetAttributes(uint16_t bx, uint16_t cx, uint16_t attributeArea, uint16_t si,
                                   uint16_t di) = 0;  // ACh
    virtual void listSetNames(uint8_t al, uint16_t bx, uint16_t cx, uint16_t nameArea, uint16_t si,
                              uint16_t di) = 0;                                            // ADh
    virtual void listSetCount(uint16_t bx, uint16_t count, uint16_t dx, uint16_t si) = 0;  // AEh
    virtual void listSetArea(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom,
                             uint8_t columns, uint8_t itemWidth, uint16_t di,
                             uint16_t segment) = 0;   // AFh
    virtual ListRunResult listRun(uint8_t mode) = 0;  // B0h: 0 = from the first entry, 1 = resume
    virtual void listSaveState(std::span<uint8_t, kListStateSize> block) = 0;           // B1h
    virtual void listRestoreState(std::span<const uint8_t, kListStateSize> block) = 0;  // B2h
    // C3h: pairs of character code and scan code, ended by a pair of zeros.
    virtual void listSetExitKeys(std::span<const uint8_t> pairs) = 0;
};

}  // namespace host
