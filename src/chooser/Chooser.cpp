#include "chooser/Chooser.h"

#include "chooser/FileChooser.h"
#include "dos/MemoryBlock.h"

namespace chooser {

ChooserStatus pickFontFile(Chooser& chooser) {
    shell::Shell& shell = chooser.shell();
    // Room for the chooser's window (59 x 16) with some to spare; both it and the work area are
    // given back on every way out, the work area first.
    const shell::ScopedSaveBuffer saved(shell, 68, 21);
    const dos::Result<dos::MemoryBlock> work =
        dos::MemoryBlock::allocate(shell.dos, kWorkParagraphs);
    if (!work.ok()) {
        shell::showMessage(shell, library::messageText(library::kInsufficientMemory));
        return kCancelled;
    }
    return chooseFile(chooser, "*.FNT", chooser.state.chosenPath, work.value.segment(),
                      kWorkParagraphs, kFontFileAttribute);
}

}  // namespace chooser
