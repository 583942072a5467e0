// The file chooser: a modal window that browses drives and folders and hands back the complete
// path of one existing file. The list of one folder lives in the caller's work buffer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "chooser/Chooser.h"
#include "chooser/DriveCycle.h"
#include "dos/Dos.h"
#include "host/HostServices.h"

namespace chooser {

inline constexpr size_t kEntrySize =
    host::kListNameRecordSize + 2;  // a name record and its attribute word
// The parent folder: a blank and three up arrows.
inline constexpr std::string_view kUpEntry = " \x18\x18\x18";
static_assert(kUpEntry[1] == host::kGlyphUpArrow);

// The list of one folder, in the caller's work buffer: the name records from byte 0, the
// attribute words from byte 13 x capacity. The buffer outlives the list.
struct ChooserList {
    std::span<uint8_t> buffer;
    uint16_t capacity = 0;  // K; the list holds at most K - 1 entries
    uint16_t count = 0;

    uint16_t attributeArea() const {
        return static_cast<uint16_t>(host::kListNameRecordSize * capacity);
    }
    // Entry `index` (from 0).
    std::span<uint8_t, host::kListNameRecordSize> record(uint16_t index) const {
        return buffer.subspan(host::kListNameRecordSize * index).first<host::kListNameRecordSize>();
    }
    uint16_t attribute(uint16_t index) const;
    // The name of entry `index` without the blanks that fill out its record.
    std::string_view name(uint16_t index) const;
};

// A list over `buffer`, sized for `paragraphs` 16-byte paragraphs (and never past the buffer).
ChooserList makeChooserList(std::span<uint8_t> buffer, uint16_t paragraphs);

// Puts `name` (at most 12 characters) at its sorted place, byte-wise with blank filling, so the
// beginning of a name sorts before the name. False, and nothing changed, when the list is full.
bool insertSorted(ChooserList& list, std::string_view name, uint16_t attribute);

// Lists the current folder afresh: its subfolders without an extension (found by "*."; "." left
// out, ".." as the up entry), then the files that match `filter`, until the list is full.
void fillList(dos::Dos& dos, ChooserList& list, std::span<uint8_t, dos::kDtaSize> dta,
              std::string_view filter, uint16_t folderAttribute, uint16_t fileAttribute);

// The window title for a drive and folder: " D:\FONTS\NEW ", a folder of more than 50
// characters shortened to "...\" and its last components.
std::string pathTitle(char driveLetter, std::string_view folder);

// Writes "D:\FOLDER\NAME.EXT" and a NUL into `result`; false, and `result` untouched, when it
// does not fit.
bool buildResultPath(std::span<char> result, char driveLetter, std::string_view folder,
                     std::string_view name);

// The chooser itself: lists the folders and the files that match `filter`, in the work buffer
// (`workSegment`, `paragraphs` long), with files marked by `fileAttribute`. kChosen with the
// file's complete path in `result`, or kCancelled with `result` untouched. The drive and folder
// that were current before are current again afterwards. The newest save buffer receives the
// screen under the window (rows 6 to 21, columns 10 to 68).
ChooserStatus chooseFile(Chooser& chooser, std::string_view filter, std::span<char> result,
                         uint16_t workSegment, uint16_t paragraphs, uint16_t fileAttribute);

}  // namespace chooser
