// The message table: every refusal and failure the utility reports, by number. It is data of the
// library's: the screen shows a row, the command line prints it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace library {

enum Message : uint8_t {
    kNoMessage = 0,
    kFontNameNotSpecified = 1,
    kPointSizeNotSpecified = 2,
    kProportionalFlagNotSpecified = 3,
    kStyleNotSpecified = 4,
    kPrinterFlagNotSpecified = 5,
    kIncorrectFontFormat = 6,
    kFontFileNotFound = 7,
    kErrorInDeallocation1 = 8,
    kErrorInDeallocation2 = 9,
    kIllegalAuxiliaryFile = 10,
    kInsufficientMemory = 11,
    kFontFileNotWritten = 12,
    kFontFileDamaged = 13,
    kFontFileHoldsSevenFonts = 14,
    kFontFileNotRead = 15,
};

inline constexpr std::array<std::string_view, 16> kMessageTable = {
    "",
    "*** Error: Font Name Not Specified ***",
    "*** Error: Point Size Not Specified ***",
    "*** Error: Proportional Flag Not Specified ***",
    "*** Error: Style Not Specified ***",
    "*** Error: Printer Flag Not Specified ***",
    "*** Error: Incorrect Font Format ***",
    "*** Error: Font File Not Found ***",
    "*** Error: Error in Deallocation 1 ***",
    "*** Error: Error in Deallocation 2 ***",
    "*** Error: Illegal Auxillary File ***",
    "*** Error: Insufficient Memory ***",
    "*** Error: Font File Not Written ***",
    "*** Error: Font File Damaged ***",
    "*** Error: Font File Holds 7 Fonts ***",
    "*** Error: Font File Not Read ***",
};

// The row a message is told with; the empty row for a number past the table.
constexpr std::string_view messageText(Message message) {
    return message < kMessageTable.size() ? kMessageTable[message] : kMessageTable[kNoMessage];
}

// What the no-fonts box says of a library that holds no fonts.
inline constexpr std::string_view kNoFontsText = "Your Font File has NO fonts in it!";

}  // namespace library
