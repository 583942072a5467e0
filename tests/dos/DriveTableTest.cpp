/*
 * Each test builds a Dos from pairs of a drive letter and a host folder, calls it with DOS paths,
 * and checks the returned codes and the files in those folders. Two numberings meet here:
 * selecting and reading the current drive count from 0 for A:, while the folder query and the
 * probe count from 1, with 0 for the current drive. The later tests map D: to a folder that does
 * not exist, so calls that reach into it fail as not ready, first passing through a replaceable
 * handler held by the Dos object.
 */
#include <dirent.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos/Dos.h"
#include "dos/TempFolder.h"

namespace {

using dos::Access;
using dos::Dos;

// The count includes the "." and ".." entries and the descriptor that opendir itself holds, so
// only a comparison of two calls means anything. It is 0 if the folder cannot be opened.
size_t openFds() {
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

// Takes the numbering that starts at 1 for A:, with 0 for the current drive. A failed query is
// reported but does not stop the test.
std::string folderOf(Dos& dos, uint8_t drive) {
    std::array<char, 64> folder{};
    EXPECT_EQ(dos.currentFolder(drive, folder), 0);
    return folder.data();
}

TEST(Drives, StartOnTheGivenDriveAtEachRoot) {
    support::TempFolder c, d;
    d.makeFolder("FONTS/NEW");
    Dos dos{{{'C', c.path()}, {'D', d.path()}}, 'd'};
    EXPECT_EQ(dos.currentDrive(), 3);
    EXPECT_EQ(folderOf(dos, 0), "");
    EXPECT_EQ(dos.version() & 0xFF, 5);
    EXPECT_EQ(dos.version() >> 8, 0);
    // A change of folder names its drive; the current drive stays.
    EXPECT_EQ(dos.changeFolder("D:\\fonts\\new\\"), 0);
    EXPECT_EQ(dos.changeFolder("C:\\"), 0);
    EXPECT_EQ(dos.currentDrive(), 3);
    // Number 4 is D:. The folder comes back in upper case, with no drive, no leading backslash and
    // no trailing one, although the change was asked for in lower case with one.
    EXPECT_EQ(folderOf(dos, 4), "FONTS\\NEW");
    // With no drive in the path, ".." acts on the current drive D:, so FONTS\NEW becomes FONTS
    // while C: stays at its root.
    EXPECT_EQ(dos.changeFolder(".."), 0);
    EXPECT_EQ(folderOf(dos, 0), "FONTS");
    EXPECT_EQ(folderOf(dos, 3), "");
    std::array<char, 64> folder{};
    EXPECT_EQ(dos.currentFolder(5, folder), dos::kInvalidDrive);
    EXPECT_EQ(dos.changeFolder(""), dos::kPathNotFound);
}

TEST(Drives, SelectDriveTakesOnlyDrivesThatExist) {
    support::TempFolder c, f;
    Dos dos{{{'C', c.path()}, {'F', f.path()}}, 'C'};
    EXPECT_EQ(dos.selectDrive(4), 6);  // E: is not there; F: is the highest drive
    EXPECT_EQ(dos.currentDrive(), 2);
    dos.selectDrive(5);
    EXPECT_EQ(dos.currentDrive(), 5);
    // Z: is 25, so 26 is one past the last letter. A refused selection shows only in the current
    // drive staying the same.
    dos.selectDrive(26);
    EXPECT_EQ(dos.currentDrive(), 5);
    // A diskette drive can be selected with no diskette in it.
    dos.selectDrive(0);
    EXPECT_EQ(dos.currentDrive(), 0);
    Dos small{{{'C', c.path()}}, 'C'};
    // The count returned is never below 5: C: alone would give 3.
    EXPECT_EQ(small.selectDrive(2), 5);
}

// Every letter from A to Z can be a drive, mapped by its letter in either case.
TEST(Drives, EveryLetterToZMapsAFolder) {
    for (const char letter : {'A', 'B', 'C', 'Y', 'Z', 'z'}) {
        SCOPED_TRACE(std::string(1, letter));
        support::TempFolder folder;
        folder.write("F.TXT", "f");
        Dos dos{{{letter, folder.path()}}, letter};
        const char upper = static_cast<char>(std::toupper(letter));
        const auto drive = static_cast<uint8_t>(upper - 'A');
        EXPECT_EQ(dos.currentDrive(), drive);
        EXPECT_TRUE(dos.isMapped(upper));
        const std::string root = std::string(1, upper) + ":\\";
        auto h = dos.open(root + "F.TXT", Access::Read);
        ASSERT_TRUE(h.ok()) << h.error;
        std::array<uint8_t, 4> got{};
        EXPECT_EQ(dos.read(h.value, got).value, 1);
        dos.close(h.value);
        // Without a backslash after the colon the name is looked up from the drive's current
        // folder, here still the root, and in either case of letters.
        auto relative = dos.open(std::string(1, letter) + ":f.txt", Access::Read);
        EXPECT_TRUE(relative.ok()) << relative.error;
        dos.close(relative.value);
        EXPECT_EQ(dos.hostPath(root + "F.TXT"), folder / "F.TXT");
        EXPECT_EQ(dos.changeFolder(root), dos::kOk);
        EXPECT_EQ(folderOf(dos, static_cast<uint8_t>(drive + 1)), "");
        // Moving to A: first gives the next selection something to change, except when the letter
        // under test is A itself. It works even where A: is not mapped.
        dos.selectDrive(0);
        // The highest drive plus one, but at least 5: Z: gives 26, Y: gives 25, and A:, B: and C:
        // give 5.
        EXPECT_EQ(dos.selectDrive(drive), std::max<uint8_t>(drive + 1, 5));
        EXPECT_EQ(dos.currentDrive(), drive);
    }
}

TEST(Drives, ProbeAndEquipmentWordFollowDosNumbering) {
    support::TempFolder a, b, c, d, f;
    struct Case {
        std::vector<dos::DriveMapping> drives;
        uint8_t lastProbed;  // the highest drive number (1 = A:) the probe accepts
        uint16_t diskettes;  // bit 0 and bits 6-7 of the equipment word
    };
    // The probe accepts 1 and 2 even when A: and B: are not mapped, then goes on from C: up to the
    // first gap. So C:, D: and F: give 4, as E: is missing, and D: alone gives 2. B: without A:
    // reports the same diskette bits as both together.
    const Case cases[] = {
        {{{'C', c.path()}}, 3, 0x0000},
        {{{'C', c.path()}, {'D', d.path()}, {'F', f.path()}}, 4, 0x0000},
        {{{'A', a.path()}, {'C', c.path()}}, 3, 0x0001},
        {{{'A', a.path()}, {'B', b.path()}, {'C', c.path()}}, 3, 0x0041},
        {{{'B', b.path()}, {'C', c.path()}}, 3, 0x0041},
        {{{'D', d.path()}}, 2, 0x0000},
    };
    for (const Case& k : cases) {
        Dos dos{k.drives, k.drives.back().letter};
        for (uint8_t n = 1; n <= 26; ++n)
            EXPECT_EQ(dos.probeBlockDevice(n), n <= k.lastProbed ? dos::kOk : dos::kInvalidDrive)
                << "drive " << int{n} << " with last " << int{k.lastProbed};
        // Number 0 must answer as the current drive's own number does, also when that is a
        // refusal: in the second case F: is current, and 6 lies above the last accepted 4.
        EXPECT_EQ(dos.probeBlockDevice(0), dos.probeBlockDevice(dos.currentDrive() + 1));
        EXPECT_EQ(dos.equipmentWord() & 0x00C1, k.diskettes);
    }
}

// C: is ready and D: is not, because its folder is never made here. The member order matters: the
// path of D: is built from c, and dos is built from both.
struct NotReadyTest : ::testing::Test {
    support::TempFolder c;
    std::filesystem::path gone = c / "no-such-folder";
    Dos dos{{{'C', c.path()}, {'D', gone}}, 'C'};
    std::vector<dos::CriticalError> seen;

    // Every service that reaches into a drive.
    std::vector<std::pair<const char*, std::function<uint16_t()>>> reaches(std::string d) {
        // The calls are only stored here, so a test can set a handler before running them. Each
        // keeps its own copy of the drive text but points to the fixture, so none may outlive the
        // test.
        return {
            {"open", [=, this] { return dos.open(d + "\\X.FNT", Access::Read).error; }},
            {"create", [=, this] { return dos.create(d + "X.FNT").error; }},
            {"remove", [=, this] { return dos.remove(d + "\\X.FNT"); }},
            {"rename", [=, this] { return dos.rename(d + "\\X.FNT", d + "\\Y.FNT"); }},
            {"findFirst", [=, this] { return dos.findFirst(d + "\\*.*", dos::kAttrFolder); }},
            {"changeFolder", [=, this] { return dos.changeFolder(d + "\\"); }},
            {"createReplacement", [=, this] { return dos.createReplacement(d + "\\X.FNT").error; }},
        };
    }
};

TEST_F(NotReadyTest, WithoutAHandlerTheCallFailsWith15h) {
    for (const char* drive : {"D:", "A:", "B:"})
        for (auto& [what, call] : reaches(drive))
            EXPECT_EQ(call(), dos::kNotReady) << drive << " " << what;
    // Unmapped letters after B: are no drives at all.
    for (auto& [what, call] : reaches("E:"))
        EXPECT_EQ(call(), dos::kInvalidDrive) << what;
    // Number 4 is D:. The probe and the current folder query succeed although its folder is
    // missing, which is why they are not in the list of services that reach into a drive.
    EXPECT_EQ(dos.probeBlockDevice(4), dos::kOk);
    EXPECT_EQ(folderOf(dos, 4), "");
}

TEST_F(NotReadyTest, TheHandlerHearsDriveAndError) {
    dos.criticalErrorVector() = [this](const dos::CriticalError& e) { seen.push_back(e); };
    // With A: current, the search below names no drive and still has to report drive 0. The
    // handler's numbers start at 0, so D: is 3.
    dos.selectDrive(0);
    EXPECT_EQ(dos.findFirst("*.*", 0), dos::kNotReady);
    EXPECT_EQ(dos.open("D:\\X", Access::Read).error, dos::kNotReady);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].drive, 0);
    EXPECT_EQ(seen[1].drive, 3);
    EXPECT_EQ(seen[1].error, dos::kNotReady);
}

TEST_F(NotReadyTest, AThrowingHandlerLeavesNothingBehind) {
    struct Resume {};
    c.write("SUB/A.FNT", "a");
    c.write("SUB/B.FNT", "b");
    std::array<uint8_t, dos::kDtaSize> dta{};
    dos.setDiskTransferArea(dta);
    ASSERT_EQ(dos.changeFolder("C:\\SUB"), 0);
    // This search finds A.FNT and is left half done on purpose, so that the throwing calls below
    // have a search they could disturb.
    ASSERT_EQ(dos.findFirst("C:*.FNT", 0), 0);
    auto keep = dos.open("C:A.FNT", Access::Read);
    ASSERT_TRUE(keep.ok());
    // Taken after the file is opened, so the baseline already includes the one handle that has to
    // survive.
    size_t fds = openFds();
    dos.criticalErrorVector() = [](const dos::CriticalError&) { throw Resume{}; };
    for (const char* drive : {"D:", "A:"}) {
        for (auto& [what, call] : reaches(drive)) {
            EXPECT_THROW(call(), Resume) << drive << " " << what;
            EXPECT_EQ(dos.openHandleCount(), 1u) << what;
            EXPECT_EQ(openFds(), fds) << what;
        }
    }
    // The search, the folders and the open file are as they were.
    EXPECT_EQ(dos.findNext(), 0);
    // Getting B.FNT shows that the findFirst calls that threw did not restart the search or
    // overwrite its state.
    EXPECT_STREQ(reinterpret_cast<const char*>(&dta[dos::kDtaName]), "B.FNT");
    EXPECT_EQ(folderOf(dos, 3), "SUB");
    EXPECT_EQ(dos.close(keep.value), 0);
    EXPECT_EQ(c.list("SUB"), (std::vector<std::string>{"A.FNT", "B.FNT"}));
}

TEST_F(NotReadyTest, AHandlerMayReplaceItselfWhileItRuns) {
    int calls = 0;
    // The assignment replaces the function that is running, so dos has to keep that function alive
    // until it returns. Nothing captured is touched after the assignment.
    dos.criticalErrorVector() = [this, &calls](const dos::CriticalError&) {
        ++calls;
        dos.criticalErrorVector() = nullptr;
    };
    EXPECT_EQ(dos.findFirst("D:\\*.*", 0), dos::kNotReady);
    EXPECT_EQ(dos.findFirst("D:\\*.*", 0), dos::kNotReady);
    EXPECT_EQ(calls, 1);
}

TEST_F(NotReadyTest, ADriveComesReadyWhenItsFolderAppears) {
    EXPECT_EQ(dos.findFirst("D:\\*.*", 0), dos::kNotReady);
    // Readiness is judged at each call, not when the Dos is built, so the same object can use D:
    // from here on.
    std::filesystem::create_directory(gone);
    auto h = dos.create("D:\\X.FNT");
    ASSERT_TRUE(h.ok());
    dos.close(h.value);
    EXPECT_EQ(dos.findFirst("D:\\*.*", 0), 0);
}

TEST(Drives, AFolderWithNoReadPermissionIsNotReady) {
    support::TempFolder c, d;
    std::filesystem::permissions(d.path(), std::filesystem::perms::none);
    Dos dos{{{'C', c.path()}, {'D', d.path()}}, 'C'};
    EXPECT_EQ(dos.findFirst("D:\\*.*", 0), dos::kNotReady);
}

TEST(Drives, CurrentFolderPathsStayWithin63Characters) {
    support::TempFolder c;
    std::string path = "C:", host;
    for (int i = 0; i < 7; ++i) {
        path += "\\FOLDER" + std::to_string(i);
        host += "/FOLDER" + std::to_string(i);
    }
    // The leading slash is dropped to make the path relative to the temp folder. LONGNAME really
    // exists, so the refusal below comes from the length and not from a missing folder.
    c.makeFolder(host.substr(1) + "/LONGNAME");
    // 7 names of 7 characters and 6 backslashes: 55 characters.
    Dos dos{{{'C', c.path()}}, 'C'};
    ASSERT_EQ(dos.changeFolder(path), 0);
    // The 55 characters, a backslash and the 8 of LONGNAME make 64, one too many. The refused
    // change leaves the current folder alone.
    EXPECT_EQ(dos.changeFolder("LONGNAME"), dos::kPathNotFound);
    EXPECT_EQ(folderOf(dos, 3).size(), 55u);
}

}  // namespace
