// Remove A Font and Remove All Fonts: the confirmation window, the removal of one block from the
// loaded library with its offset fix-ups, and both rewrites.
#include "library/Remove.h"

#include <algorithm>
#include <string_view>

#include "library/Directory.h"
#include "library/FileIo.h"
#include "library/Rewrite.h"
#include "shell/Messages.h"

namespace library {

namespace {

constexpr std::string_view kRemoveOneQuestion =
    "Are you sure you want to delete this\r\nfont from the file?";
constexpr std::string_view kRemoveAllQuestion =
    "Are you sure you want to delete all\r\nthe fonts in this file?";
constexpr std::string_view kNoLabel = " No";
constexpr std::string_view kYesLabel = " Yes";
constexpr uint8_t kButtonWidth = 5;
constexpr uint8_t kYes = 2;

// The question in its window, with " No" and " Yes" under it; `extraKey` also ends the choice.
// Leaves the screen as it found it.
host::ChoiceResult askConfirmation(Library& library, std::string_view question, uint8_t extraKey) {
    shell::Shell& sh = library.shell;
    shell::placeWindow(sh, sh.state.middleRow, -5, 3, 17, 65);
    const shell::Placement window = sh.state.place;  // later placements overwrite the shared one
    shell::hidePointer(sh);
    shell::pushSaveBuffer(sh, static_cast<uint8_t>(window.width),
                          static_cast<uint8_t>(window.height));
    sh.host.openMessageBox(window.top, window.left, window.width, window.height);
    shell::pushOrigin(sh, window.top, window.left);

    shell::placeInWindow(sh, sh.state.origins.current(), 2, 11, 0, 0);
    sh.host.writeLines(sh.state.place.top, sh.state.place.left, host::text(question));
    shell::placeInWindow(sh, sh.state.origins.current(), 6, 27, 0, 0);
    const uint8_t yesRow = sh.state.place.top, yesColumn = sh.state.place.left;
    shell::placeInWindow(sh, sh.state.origins.current(), 6, 14, 0, 0);
    const uint8_t noRow = sh.state.place.top, noColumn = sh.state.place.left;
    sh.host.drawButton(noRow, noColumn, host::text(kNoLabel), kButtonWidth);
    sh.host.drawButton(yesRow, yesColumn, host::text(kYesLabel), kButtonWidth);

    sh.host.setEndKeys({extraKey, 1, 1, 1, 1, 1});
    shell::showPointer(sh);
    host::ChoiceResult answer = sh.host.runChoice({.items = 2,
                                                   .firstHighlighted = 0,
                                                   .columns = 2,
                                                   .itemHeight = 2,
                                                   .itemWidth = kButtonWidth + 2,
                                                   .row = noRow,
                                                   .column = noColumn,
                                                   .rowGap = 0,
                                                   .columnGap = 6,
                                                   .bp = 0});
    sh.state.lastItem = answer.item;
    sh.state.lastKey = answer.endCode;
    shell::hidePointer(sh);
    shell::popOrigin(sh);
    shell::placeWindow(sh, sh.state.middleRow, -5, 3, 17, 65);
    sh.host.closeBox(sh.state.place.top, sh.state.place.left, sh.state.place.width,
                     sh.state.place.height);
    shell::popSaveBuffer(sh);
    return answer;
}

// Whether Remove A Font's question was answered " Yes"; F1 shows the help box and asks again.
bool confirmRemoveOne(Library& library) {
    for (;;) {
        host::ChoiceResult answer = askConfirmation(library, kRemoveOneQuestion, host::kScanF1);
        if (answer.endCode == host::kScanF1) {
            shell::showHelpBox(library.shell);
            continue;
        }
        return answer.endCode != host::kScanEsc && answer.item == kYes;
    }
}

// Loads the library, takes the chosen block out and writes the library anew.
void removeChosen(Library& library, const ChosenBlock& chosen) {
    LoadStatus loaded = loadForRewrite(library, false, {});
    if (loaded != LoadStatus::Loaded) {
        shell::showMessage(library.shell, loadFailureMessage(library, loaded));
        return;
    }
    if (!removeBlock(library, chosen.font, chosen.dataOffset, chosen.length)) {
        // The library no longer holds the block the list showed.
        library.dos().remove(scratchFileName(library.state));
        shell::showMessage(library.shell, shell::kFontFileNotWritten);
        return;
    }
    writeLibraryFile(library);  // shows its own message on failure
}

}  // namespace

bool removeBlock(Library& library, uint16_t font, uint32_t dataOffset, uint32_t length,
                 bool keepEntry) {
    LibraryState& s = library.state;
    const uint8_t fonts = s.header.fontCount();
    if (font < 1 || font > fonts || dataOffset < kBlockHeaderSize || s.directory == 0 ||
        s.recordTable == 0)
        return false;
    const uint32_t at = dataOffset - kBlockHeaderSize;

    // Both the offset and the row are found before anything changes.
    FontEntry entry = fontEntry(library, font);
    uint32_t sizeIndex = kSizeCount, styleIndex = 0;
    for (uint32_t p = 0; p < kSizeCount && sizeIndex == kSizeCount; ++p)
        for (uint32_t st = 0; st < kStyleCount; ++st)
            if (entry.blockOffset(p, st) == at) {
                sizeIndex = p;
                styleIndex = st;
                break;
            }
    if (sizeIndex == kSizeCount) return false;
    const uint16_t rows = recordRows(library);
    uint16_t removed = 0;
    for (uint16_t r = 1; r <= rows && removed == 0; ++r)
        if (le::getDword(recordRow(library, r), 0) == dataOffset) removed = r;
    if (removed == 0 || le::getDword(recordRow(library, removed), 7) != length) return false;

    entry.setBlockOffset(sizeIndex, styleIndex, 0);
    le::putDword(recordRow(library, removed), 0, 0);
    --s.blockCount;

    uint32_t entryShrink = 0;
    bool empty = true;
    for (uint32_t p = 0; p < kSizeCount && empty; ++p)
        empty = !entry.sizePresent(p);
    if (empty && !keepEntry) {
        std::span<uint8_t> directory = library.dos().memory(s.directory);
        const size_t start = size_t{kEntrySize} * (font - 1u);
        const size_t end = size_t{kEntrySize} * fonts;  // one past the directory's last byte
        // The later entries move one place up; the place they leave is an empty spare entry.
        shell::copyRange(directory, start + kEntrySize, end - 1, start);
        std::fill(directory.begin() + static_cast<std::ptrdiff_t>(end - kEntrySize),
                  directory.begin() + static_cast<std::ptrdiff_t>(end), uint8_t{0});
        s.header.setFontCount(static_cast<uint8_t>(fonts - 1));
        entryShrink = kEntrySize;
    }

    // Every block beyond the removed one moves nearer by its 11 + length bytes; every block
    // moves nearer by the entry that went.
    const uint32_t gap = kBlockHeaderSize + length;
    for (uint16_t f = 1; f <= s.header.fontCount(); ++f) {
        FontEntry e = fontEntry(library, f);
        for (uint32_t p = 0; p < kSizeCount; ++p)
            for (uint32_t st = 0; st < kStyleCount; ++st)
                if (uint32_t x = e.blockOffset(p, st); x != 0)
                    e.setBlockOffset(p, st, x - entryShrink - (x > at ? gap : 0));
    }
    for (uint16_t r = 1; r <= rows; ++r) {
        std::span<uint8_t, kBlockHeaderSize> row = recordRow(library, r);
        if (uint32_t x = le::getDword(row, 0); x != 0)
            le::putDword(row, 0, x - entryShrink - (x > dataOffset ? gap : 0));
    }
    return true;
}

void removeFont(Library& library, const std::function<ChosenBlock()>& viewFile) {
    // Nothing chosen is a data position of 0; a block of length 0 is removed like any other.
    ChosenBlock chosen = viewFile();
    if (chosen.dataOffset == 0) return;
    if (!confirmRemoveOne(library)) return;

    shell::showBusyNotice(library.shell);
    removeChosen(library, chosen);
    releaseRewriteState(library);
    shell::hideBusyNotice(library.shell);
}

void removeAllFonts(Library& library) {
    host::ChoiceResult answer = askConfirmation(library, kRemoveAllQuestion, host::kScanEsc);
    // Only " Yes" by the Enter key goes on.
    if (answer.endCode != host::kScanEnter || answer.item != kYes) return;

    LibraryState& s = library.state;
    dos::Dos& d = library.dos();
    dos::Result<dos::Handle> opened =
        openOrCreate(library, pathText(s.libraryPath), dos::Access::ReadWrite, Report::Silent);
    if (!opened.ok()) {
        shell::showMessage(library.shell, loadFailureMessage(library, LoadStatus::OpenFailed));
        return;
    }
    // Only the header is read, so a damaged library can still be emptied.
    s.header = LibraryHeader{};
    ReadStatus read = readFully(d, opened.value, s.header.bytes);
    if (read == ReadStatus::Short) s.header = LibraryHeader{};
    if (d.close(opened.value) != dos::kOk || read == ReadStatus::Failed) {
        shell::showMessage(library.shell, shell::kFontFileNotWritten);
        return;
    }
    s.header.setFontCount(0);
    replaceLibrary(library, [&library](dos::Handle out) {
        return writeFully(library.dos(), out, library.state.header.bytes) ? FillStatus::Written
                                                                          : FillStatus::Failed;
    });
}

}  // namespace library
