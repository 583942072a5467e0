#include "chooser/FileChooser.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/HostServices.h"
#include "host/ZoneTable.h"
#include "shell/Shell.h"

namespace chooser {

namespace {

// The window, in text cells.
constexpr uint8_t kTop = 6, kLeft = 10, kBottom = 21, kRight = 68;

// Largest capacity whose two areas still have 16-bit positions.
constexpr uint32_t kMaxCapacity = 0x10000 / kEntrySize;

// What ends list input, as character code and scan code pairs, ended by a pair of zeros: Esc,
// Shift-Tab (no character), Tab, F1.
constexpr uint8_t kCharEsc = 0x1B, kCharTab = 0x09, kNoChar = 0x00;
constexpr std::array<uint8_t, 10> kListExitKeys = {
    kCharEsc,       host::kScanEsc, kNoChar,       host::kScanTab, kCharTab,
    host::kScanTab, kNoChar,        host::kScanF1, 0x00,           0x00};

// The exit codes of clicks on the three button zones. The up arrow's zone does not use 01h,
// which is Esc.
constexpr uint8_t kZoneUp = 0x04, kZoneDown = 0x02, kZoneCancel = 0x03;

// Each button's zone: from its row and column, 16 cells wide and two rows high. The zone number
// is FFh; a click ends the running list or button bar with the zone's code.
constexpr uint8_t kButtonZoneNumber = 0xFF;
constexpr host::RectZone buttonZone(uint16_t left, uint8_t code) {
    return {.left = left,
            .top = 152,
            .right = static_cast<uint16_t>(left + 127),
            .bottom = 167,
            .zone = kButtonZoneNumber,
            .endCode = code};
}
constexpr std::array<host::Zone, 3> kButtonZones = {
    buttonZone(96, kZoneUp), buttonZone(248, kZoneDown), buttonZone(400, kZoneCancel)};

// The three buttons as the button bar runs them: two rows high, 16 wide, 19 columns apart.
constexpr host::ChoiceParams kButtonBar = {.items = 3,
                                           .firstHighlighted = 1,
                                           .columns = 3,
                                           .itemHeight = 2,
                                           .itemWidth = 16,
                                           .row = 19,
                                           .column = 12,
                                           .rowGap = 0,
                                           .columnGap = 3};

constexpr std::string_view kUpLabel = "Change Drive \x18";
constexpr std::string_view kDownLabel = "Change Drive \x19";
static_assert(kUpLabel.back() == host::kGlyphUpArrow && kDownLabel.back() == host::kGlyphDownArrow);
constexpr std::string_view kCancelLabel = "     Cancel";

std::string_view dtaName(std::span<const uint8_t, dos::kDtaSize> dta) {
    const char* name = reinterpret_cast<const char*>(dta.data() + dos::kDtaName);
    size_t length = 0;
    while (length < host::kListNameLength && name[length] != '\0')
        ++length;
    return {name, length};
}

// The name in a record, up to its NUL and without the blanks that fill it out.
std::string_view recordName(std::span<const uint8_t> record) {
    const char* text = reinterpret_cast<const char*>(record.data());
    size_t length = 0;
    while (length < std::min(record.size(), host::kListNameLength) && text[length] != '\0')
        ++length;
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return {text, length};
}

// The drive action of button `button` of the bar: 1 steps up, 3 cancels, any other steps down.
StepDirection buttonStep(uint8_t button) {
    return button == kStepUp ? kStepUp : button == kStepCancel ? kStepCancel : kStepDown;
}

// The drive action of a click on a button zone: its code names the button.
StepDirection zoneStep(uint8_t code) {
    return code == kZoneUp ? kStepUp : code == kZoneCancel ? kStepCancel : kStepDown;
}

enum class Step { Resume, Load, ListInput, ButtonBar, OpenEntry, Cancel, Close };

// One run of the chooser, from the call until it returns.
class ChooserRun {
  public:
    ChooserRun(Chooser& chooser, std::string_view filter, std::span<char> result,
               uint16_t workSegment, uint16_t paragraphs, uint16_t fileAttribute)
        : chooser_(chooser),
          dos_(chooser.library.dos()),
          host_(chooser.shell().host),
          filter_(filter),
          result_(result),
          workSegment_(workSegment),
          paragraphs_(paragraphs),
          fileAttribute_(fileAttribute) {}

    ChooserStatus run();

  private:
    Step perform(Step step);
    Step resume();
    Step load();
    Step listInput();
    Step buttonBar();
    Step openEntry();
    Step driveZone(uint8_t code);
    void drawControls();
    void showTitle();
    void handListToHost();
    void close();

    Chooser& chooser_;
    dos::Dos& dos_;
    host::HostServices& host_;
    const std::string_view filter_;
    const std::span<char> result_;
    const uint16_t workSegment_;
    const uint16_t paragraphs_;
    const uint16_t fileAttribute_;

    DriveState drives_;
    ChooserList list_;
    uint16_t folderAttribute_ = 0;
    host::WordPair wordPair_;
    std::array<uint8_t, host::kListStateSize> listState_{};
    host::ListInputMode listInputMode_ = host::kListFromFirst;
    ChooserStatus chooserStatus_ = kChosen;
    uint16_t highlighted_ = 0;
    // Critical errors since the last folder that could be listed. Within such a row the drives
    // come in the order of the cycle, and the extra step of the resume rule can pass over one
    // drive once, so after two rounds of the cycle every drive has failed: nothing is left to
    // show.
    uint16_t failedInARow_ = 0;
};

ChooserStatus ChooserRun::run() {
    chooserStatus_ = kChosen;
    saveStartLocation(dos_, drives_);
    const char hostDrive = chooser_.library.state.hostDrive;
    drives_.homeDrive = (hostDrive >= 'A' && hostDrive <= 'Z')
                            ? static_cast<uint8_t>(hostDrive - 0x40)
                            : drives_.currentDrive;
    folderAttribute_ =
        static_cast<uint16_t>(host::kFolderAttributeLow | (host_.folderAttributeByte() << 8));
    list_ = makeChooserList(dos_.memory(workSegment_), paragraphs_);
    host_.prepareList();
    host_.saveRect(kTop, kLeft, kBottom, kRight);

    CriticalErrorCatch errors(dos_, drives_);
    try {
        countDrives(dos_, drives_);
        readCurrentFolder(dos_, drives_);
    } catch (const DriveNotReady&) {
        ++failedInARow_;  // on to the resume step, which moves to another drive
    }
    drawControls();
    Step step = Step::Resume;
    while (step != Step::Close) {
        try {
            step = perform(step);
        } catch (const DriveNotReady&) {
            // The failed call was abandoned; whatever the step had half done (a list half
            // filled) is rebuilt from scratch on the next drive.
            ++failedInARow_;
            if (failedInARow_ > 2u * drives_.driveCount + 1u) {
                chooserStatus_ = kCancelled;
                step = Step::Close;
            } else {
                step = Step::Resume;
            }
        }
    }
    close();
    return chooserStatus_;
}

void ChooserRun::drawControls() {
    host_.drawSeparator(80, 143, 465, 1);
    host_.drawButton(19, 12, host::text(kUpLabel), 14);
    host_.drawButton(19, 31, host::text(kDownLabel), 14);
    host_.drawButton(19, 50, host::text(kCancelLabel), 14);
    wordPair_ = host_.listWordPair();
    host_.registerZones(host::encodeZoneTable(kButtonZones));
}

Step ChooserRun::perform(Step step) {
    switch (step) {
        case Step::Resume:
            return resume();
        case Step::Load:
            return load();
        case Step::ListInput:
            return listInput();
        case Step::ButtonBar:
            return buttonBar();
        case Step::OpenEntry:
            return openEntry();
        case Step::Cancel:
            chooserStatus_ = kCancelled;
            return Step::Close;
        case Step::Close:
            break;
    }
    return Step::Close;
}

Step ChooserRun::resume() {
    const StepDirection direction = chooser_.state.stepDirection;
    if (drives_.driveErrors != 0 && drives_.driveErrors == drives_.driveCount)
        extraStep(drives_, direction);
    if (drives_.driveErrors != 0) stepDrive(dos_, drives_, direction);
    return Step::Load;
}

Step ChooserRun::load() {
    readCurrentFolder(dos_, drives_);
    fillList(dos_, list_, chooser_.state.dta, filter_, folderAttribute_, fileAttribute_);
    failedInARow_ = 0;
    showTitle();
    host_.blankPixels(88, 64, 462, 79);
    if (list_.count == 0) return Step::ButtonBar;
    handListToHost();
    listInputMode_ = host::kListFromFirst;
    return Step::ListInput;
}

void ChooserRun::showTitle() {
    const std::string title = pathTitle(drives_.driveLetter(), drives_.folder());
    host_.redrawFrame(kTop, kLeft, kBottom, kRight);
    host_.drawFrame(kTop, kLeft, kBottom, kRight, host::text(title));
}

void ChooserRun::handListToHost() {
    // The word pair goes back exchanged: the word that came in DI is passed in SI.
    host_.listSetAttributes(0x0304, 0, list_.attributeArea(), wordPair_.di, wordPair_.si);
    host_.listSetNames(0, 0x0300, 0x0100, 0, wordPair_.di, wordPair_.si);
    host_.listSetCount(0x0410, list_.count, 1, 0xFFFF);
    host_.listSetArea(12, 8, 67, 17, 4, 12, 0x0102, workSegment_);
}

Step ChooserRun::listInput() {
    host_.showPointer();
    host_.listSetExitKeys(kListExitKeys);
    const host::ListRunResult ran = host_.listRun(listInputMode_);
    host_.hidePointer();
    host_.listSaveState(listState_);
    listInputMode_ = host::kListResume;
    highlighted_ = ran.entry;
    switch (ran.exitCode) {
        case host::kScanTab:
            return Step::ButtonBar;
        case host::kScanEnter:
            return Step::OpenEntry;
        case host::kScanEsc:
            chooser_.state.stepDirection = kStepCancel;
            return Step::Cancel;
        case host::kScanF1:
            shell::showHelpBox(chooser_.shell());
            return Step::ListInput;
        default:
            return driveZone(ran.exitCode);
    }
}

// A click on one of the three button zones while the list runs.
Step ChooserRun::driveZone(uint8_t code) {
    chooser_.state.stepDirection = zoneStep(code);
    if (chooser_.state.stepDirection == kStepCancel) return Step::Cancel;
    stepDrive(dos_, drives_, chooser_.state.stepDirection);
    return Step::Load;
}

Step ChooserRun::buttonBar() {
    host_.showPointer();
    const host::ChoiceResult chosen = host_.runButtonBar(kButtonBar);
    host_.hidePointer();
    StepDirection& direction = chooser_.state.stepDirection;
    direction = buttonStep(chosen.item);
    switch (chosen.endCode) {
        case host::kScanEsc:
            direction = kStepCancel;
            return Step::Cancel;
        case host::kScanTab:
            if (list_.count == 0) return Step::ButtonBar;
            host_.listRestoreState(listState_);
            return Step::ListInput;
        // A click on a zone is the button under it, whichever button was highlighted.
        case kZoneUp:
        case kZoneDown:
        case kZoneCancel:
            direction = zoneStep(chosen.endCode);
            break;
        default:
            break;
    }
    if (direction == kStepCancel) return Step::Cancel;
    stepDrive(dos_, drives_, direction);
    return Step::Load;
}

Step ChooserRun::openEntry() {
    const uint16_t nameArea = static_cast<uint16_t>(
        listState_[host::kListStateNameArea] | (listState_[host::kListStateNameArea + 1] << 8));
    const size_t recordEnd = nameArea + host::kListNameRecordSize * highlighted_;
    // Nothing highlighted, or not a record of this list: the list goes on.
    if (highlighted_ == 0 || highlighted_ > list_.count || recordEnd > list_.attributeArea())
        return Step::ListInput;
    const auto record =
        list_.buffer.subspan(recordEnd - host::kListNameRecordSize, host::kListNameRecordSize);
    const uint16_t index = static_cast<uint16_t>(highlighted_ - 1);
    if (list_.attribute(index) == folderAttribute_) {
        chooserStatus_ = kInFolder;
        // A folder that cannot be entered leaves the current one; the list is loaded again.
        if (record[0] == ' ' && record[1] == host::kGlyphUpArrow)
            dos_.changeFolder("..");
        else
            dos_.changeFolder(recordName(record));
        return Step::Load;
    }
    if (!buildResultPath(result_, drives_.driveLetter(), drives_.folder(), recordName(record)))
        return Step::ListInput;
    chooserStatus_ = kChosen;
    return Step::Close;
}

void ChooserRun::close() {
    host_.restoreRect(kTop, kLeft, kBottom, kRight);
    try {
        restoreStartLocation(dos_, drives_);
    } catch (const DriveNotReady&) {
        // The window is closed already: a chosen file stays chosen, a cancel stays a cancel.
    }
    host_.prepareList();
    host_.clearZones();
}

}  // namespace

uint16_t ChooserList::attribute(uint16_t index) const {
    const size_t at = attributeArea() + 2u * index;
    return static_cast<uint16_t>(buffer[at] | (buffer[at + 1] << 8));
}

std::string_view ChooserList::name(uint16_t index) const {
    return recordName(record(index));
}

ChooserList makeChooserList(std::span<uint8_t> buffer, uint16_t paragraphs) {
    uint32_t capacity = 16u * paragraphs / static_cast<uint32_t>(kEntrySize);
    capacity = std::min(capacity, static_cast<uint32_t>(buffer.size() / kEntrySize));
    capacity = std::min(capacity, kMaxCapacity);
    return ChooserList{buffer, static_cast<uint16_t>(capacity), 0};
}

bool insertSorted(ChooserList& list, std::string_view name, uint16_t attribute) {
    name = name.substr(0, host::kListNameLength);
    // With n entries, entry n + 1 is taken only while the name area still ends before the
    // attribute area: at most capacity - 1 entries.
    if (list.count + 1u >= list.capacity) return false;
    uint16_t place = list.count;
    for (uint16_t i = 0; i < list.count && place == list.count; ++i) {
        const auto record = list.record(i);
        // The name up to and including its NUL against the blank-filled record.
        for (size_t b = 0; b <= name.size(); ++b) {
            const uint8_t mine = b < name.size() ? static_cast<uint8_t>(name[b]) : 0;
            if (mine == record[b]) continue;
            if (mine < record[b]) place = i;
            break;
        }
    }
    uint8_t* names = list.buffer.data();
    std::memmove(names + host::kListNameRecordSize * (place + 1u),
                 names + host::kListNameRecordSize * place,
                 host::kListNameRecordSize * (list.count - place));
    uint8_t* record = names + host::kListNameRecordSize * place;
    std::memset(record, ' ', host::kListNameLength);
    std::memcpy(record, name.data(), name.size());
    record[host::kListNameLength] = '\0';

    uint8_t* attributes = names + list.attributeArea();
    std::memmove(attributes + 2u * (place + 1u), attributes + 2u * place,
                 2u * (list.count - place));
    attributes[2u * place] = static_cast<uint8_t>(attribute & 0xFFu);
    attributes[2u * place + 1] = static_cast<uint8_t>(attribute >> 8);
    ++list.count;
    return true;
}

void fillList(dos::Dos& dos, ChooserList& list, std::span<uint8_t, dos::kDtaSize> dta,
              std::string_view filter, uint16_t folderAttribute, uint16_t fileAttribute) {
    dos.setDiskTransferArea(dta);
    list.count = 0;
    // Folders first, found only by "*.": a folder with an extension is never listed. Once the
    // folders fill the list, no file is listed either.
    for (uint16_t error = dos.findFirst("*.", dos::kAttrFolder); error == dos::kOk;
         error = dos.findNext()) {
        if ((dta[dos::kDtaAttribute] & dos::kAttrFolder) == 0) continue;
        std::string_view name = dtaName(dta);
        if (name.empty()) continue;
        if (name[0] == '.') {
            if (name.size() < 2 || name[1] != '.') continue;  // "." is this folder
            name = kUpEntry;
        }
        if (!insertSorted(list, name, folderAttribute)) return;
    }
    for (uint16_t error = dos.findFirst(filter, dos::kAttrFolder); error == dos::kOk;
         error = dos.findNext()) {
        if ((dta[dos::kDtaAttribute] & dos::kAttrFolder) != 0) continue;
        const std::string_view name = dtaName(dta);
        if (name.empty()) continue;
        if (!insertSorted(list, name, fileAttribute)) return;
    }
}

std::string pathTitle(char driveLetter, std::string_view folder) {
    std::string title = " ";
    title += driveLetter;
    title += ":\\";
    if (folder.size() <= 50) {
        title += folder;
    } else {
        // Whole components only, from the last 47 characters.
        std::string_view tail = folder.substr(folder.size() - 47);
        const size_t backslash = tail.find('\\');
        if (backslash != std::string_view::npos) tail.remove_prefix(backslash + 1);
        title += "...\\";
        title += tail;
    }
    title += ' ';
    return title;
}

bool buildResultPath(std::span<char> result, char driveLetter, std::string_view folder,
                     std::string_view name) {
    const size_t length = 3 + (folder.empty() ? 0 : folder.size() + 1) + name.size();
    if (length + 1 > result.size()) return false;
    size_t at = 0;
    result[at++] = driveLetter;
    result[at++] = ':';
    result[at++] = '\\';
    if (!folder.empty()) {
        std::copy(folder.begin(), folder.end(), result.begin() + static_cast<ptrdiff_t>(at));
        at += folder.size();
        result[at++] = '\\';
    }
    std::copy(name.begin(), name.end(), result.begin() + static_cast<ptrdiff_t>(at));
    at += name.size();
    result[at] = '\0';
    return true;
}

ChooserStatus chooseFile(Chooser& chooser, std::string_view filter, std::span<char> result,
                         uint16_t workSegment, uint16_t paragraphs, uint16_t fileAttribute) {
    ChooserRun run(chooser, filter, result, workSegment, paragraphs, fileAttribute);
    return run.run();
}

}  // namespace chooser
