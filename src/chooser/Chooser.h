// The file chooser's callers' side: the chooser's state, which lasts from one run to the next,
// and picking a font file with it, as Add A Font and Options do.
#pragma once

#include <array>
#include <cstdint>

#include "chooser/DriveCycle.h"
#include "dos/Dos.h"
#include "library/Library.h"
#include "shell/Shell.h"

namespace chooser {

// chooserStatus, what a run of the file chooser ended with.
enum ChooserStatus : uint8_t {
    kChosen = 0x00,     // a file: its complete path is in the result buffer
    kInFolder = 0x01,   // a folder was entered; only inside the chooser, never returned
    kCancelled = 0xFF,  // the result buffer is untouched
};

struct ChooserState {
    library::PathBuffer chosenPath{};  // the complete path of the file chosen last
    StepDirection stepDirection =
        kStepNone;  // the last drive action; kept from one run to the next
    // The chooser's disk transfer area; the directory searches of every run fill it.
    std::array<uint8_t, dos::kDtaSize> dta{};
};

// The lifetimes of `shell` and `library` exceed the chooser's.
class Chooser {
  public:
    Chooser(shell::Shell& sh, library::Library& lib) : library(lib), shell_(sh) {}
    Chooser(const Chooser&) = delete;
    Chooser& operator=(const Chooser&) = delete;

    library::Library& library;
    ChooserState state{};
    shell::Shell& shell() { return shell_; }

  private:
    shell::Shell& shell_;
};

// The work area that pickFontFile lends the file chooser, in paragraphs.
inline constexpr uint16_t kWorkParagraphs = 256;
// The attribute word that file entries of the list get.
inline constexpr uint16_t kFontFileAttribute = 0x0744;

// Runs the file chooser with the filter "*.FNT": kChosen when a file was chosen (its complete
// path is in chosenPath), kCancelled when the user cancelled or the chooser's work area could
// not be had (then after "*** Error: Insufficient Memory ***").
ChooserStatus pickFontFile(Chooser& chooser);

}  // namespace chooser
