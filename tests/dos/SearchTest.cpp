/*
 * Runs DOS searches over real host folders and reads each result as a program would, from the
 * bytes of the disk transfer area. The fixture registers its own area, find walks one search to
 * its end, and names keeps just the names for comparison. Later tests follow the listed names into
 * open, remove and changeFolder, since an alias shown by a search must lead to the same host entry
 * there. Others check that a search belongs to its transfer area and does not need its folder once
 * begun.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos/Dos.h"
#include "dos/TempFolder.h"

namespace {

using dos::Access;
using dos::Dos;

struct Entry {
    std::string name;
    uint8_t attribute;
    uint32_t size;
    bool operator==(const Entry&) const = default;
};

// Lets gtest print entries when a comparison fails. Without int the attribute would come out as a
// character.
std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << e.name << "/" << int{e.attribute} << "/" << e.size;
}

struct SearchTest : ::testing::Test {
    support::TempFolder c;
    Dos dos{{{'C', c.path()}}, 'C'};
    // Dos writes its results into this array, so current sees just the latest entry.
    std::array<uint8_t, dos::kDtaSize> dta{};

    SearchTest() { dos.setDiskTransferArea(dta); }

    // The name ends at its zero byte and the size is stored low byte first. Each byte is widened
    // before its shift, since a high byte moved up by 24 could overflow an int.
    Entry current() const {
        const char* name = reinterpret_cast<const char*>(&dta[dos::kDtaName]);
        uint32_t size = uint32_t{dta[dos::kDtaSize32]} | uint32_t{dta[dos::kDtaSize32 + 1]} << 8 |
                        uint32_t{dta[dos::kDtaSize32 + 2]} << 16 |
                        uint32_t{dta[dos::kDtaSize32 + 3]} << 24;
        return {name, dta[dos::kDtaAttribute], size};
    }

    // Every entry of one search; the error that ended it in `end`.
    std::vector<Entry> find(std::string_view pattern, uint8_t mask, uint16_t* end = nullptr) {
        std::vector<Entry> found;
        uint16_t e = dos.findFirst(pattern, mask);
        while (e == dos::kOk) {
            // The entry must be copied before findNext writes the next one over it.
            found.push_back(current());
            e = dos.findNext();
        }
        // With no match this is the error of findFirst, otherwise the one of the last findNext.
        if (end) *end = e;
        return found;
    }
    std::vector<std::string> names(std::string_view pattern, uint8_t mask) {
        std::vector<std::string> out;
        for (const Entry& e : find(pattern, mask))
            out.push_back(e.name);
        return out;
    }
};

using Names = std::vector<std::string>;
constexpr uint8_t kFolders = dos::kAttrFolder;

TEST_F(SearchTest, FilesAlwaysFoldersOnlyWithTheMask) {
    c.write("FONTS/ARIAL.FNT", "12345");
    c.write("FONTS/ZAPF.FNT", "");
    c.write("FONTS/NOTES.TXT", "");
    c.makeFolder("FONTS/NEW");
    c.makeFolder("FONTS/OLD.FNT");
    uint16_t end = 0;
    // OLD.FNT fits the pattern but is a folder, so a mask of 0 leaves it out.
    auto files = find("C:\\FONTS\\*.FNT", 0, &end);
    EXPECT_EQ(files, (std::vector<Entry>{{"ARIAL.FNT", dos::kAttrArchive, 5},
                                         {"ZAPF.FNT", dos::kAttrArchive, 0}}));
    EXPECT_EQ(end, dos::kNoMoreFiles);
    // A finished search stays finished: asking again gives the same error.
    EXPECT_EQ(dos.findNext(), dos::kNoMoreFiles);
    EXPECT_EQ(names("C:\\FONTS\\*.FNT", kFolders), (Names{"ARIAL.FNT", "OLD.FNT", "ZAPF.FNT"}));
    // "*." asks for an empty extension, which the two dot entries also have.
    EXPECT_EQ(find("C:\\FONTS\\*.", kFolders),
              (std::vector<Entry>{{".", kFolders, 0}, {"..", kFolders, 0}, {"NEW", kFolders, 0}}));
    EXPECT_EQ(names("C:\\FONTS\\*.*", 0), (Names{"ARIAL.FNT", "NOTES.TXT", "ZAPF.FNT"}));
}

TEST_F(SearchTest, RootHasNoDotEntries) {
    c.makeFolder("SUB");
    EXPECT_EQ(names("C:\\*.*", kFolders), (Names{"SUB"}));
    ASSERT_EQ(dos.changeFolder("SUB"), 0);
    EXPECT_EQ(names("*.*", kFolders), (Names{".", ".."}));
    // The leading backslash starts at the root although SUB is the current folder.
    EXPECT_EQ(names("\\*.*", kFolders), (Names{"SUB"}));
}

TEST_F(SearchTest, HiddenHostEntriesAreNeverListedOrFound) {
    c.write(".hidden.fnt", "h");
    c.makeFolder(".git");
    c.write(".git/X.FNT", "x");
    c.write("SEEN.FNT", "s");
    // Not even the hidden and system bits bring up host names that begin with a dot.
    EXPECT_EQ(names("C:\\*.*", kFolders | dos::kAttrHidden | dos::kAttrSystem),
              (Names{"SEEN.FNT"}));
    // A hidden folder within a path is a missing path, while a hidden last name is a missing file.
    EXPECT_EQ(dos.findFirst("C:\\.GIT\\*.*", 0), dos::kPathNotFound);
    EXPECT_EQ(dos.open("C:\\.HIDDEN.FNT", Access::Read).error, dos::kFileNotFound);
    EXPECT_EQ(dos.open("C:\\.GIT\\X.FNT", Access::Read).error, dos::kPathNotFound);
}

TEST_F(SearchTest, ReadOnlyFilesAreOrdinaryFiles) {
    c.write("RO.FNT", "r");
    // Without write permission the file gains the read-only bit, yet a mask of 0 still finds it.
    chmod((c / "RO.FNT").c_str(), 0444);
    EXPECT_EQ(find("C:\\*.FNT", 0),
              (std::vector<Entry>{{"RO.FNT", dos::kAttrArchive | dos::kAttrReadOnly, 1}}));
}

TEST_F(SearchTest, ErrorsWhenNothingMatches) {
    c.write("A.TXT", "");
    EXPECT_EQ(dos.findFirst("C:\\*.FNT", kFolders), dos::kFileNotFound);
    // After a failed findFirst there is no search to go on with, which reads as one at its end.
    EXPECT_EQ(dos.findNext(), dos::kNoMoreFiles);
    EXPECT_EQ(dos.findFirst("C:\\NONE\\*.*", kFolders), dos::kPathNotFound);
    EXPECT_EQ(dos.findFirst("E:\\*.*", kFolders), dos::kInvalidDrive);
}

TEST_F(SearchTest, DtaHoldsTimeAndDateOfTheEntry) {
    c.write("A.FNT", "abc");
    // 1999-12-31 23:59:58 local time.
    struct tm t {};
    // Years count from 1900 and months from 0, hence 99 and 11.
    t.tm_year = 99;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 58;
    // A negative value leaves it to mktime whether daylight saving time applies.
    t.tm_isdst = -1;
    time_t when = mktime(&t);
    struct timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, (c / "A.FNT").c_str(), times, 0);
    ASSERT_EQ(dos.findFirst("C:\\A.FNT", 0), 0);
    // Hours start at bit 11 and minutes at bit 5. Seconds are kept in steps of two, so 58 becomes
    // 29.
    EXPECT_EQ(dta[dos::kDtaTime] | dta[dos::kDtaTime + 1] << 8, (23 << 11) | (59 << 5) | 29);
    // Years count from 1980, so 1999 is 19; the month here starts at 1.
    EXPECT_EQ(dta[dos::kDtaDate] | dta[dos::kDtaDate + 1] << 8, (19 << 9) | (12 << 5) | 31);
    // "A.FNT" has five characters, so its closing zero is at offset 5.
    EXPECT_EQ(dta[dos::kDtaName + 5], 0);
}

TEST_F(SearchTest, LongHostNamesGetStableAliases) {
    c.write("Long Font Name.fnt", "1");
    c.write("Long Font Other.fnt", "2");
    c.write("LONGFO~1.FNT", "real");  // a real 8.3 name keeps its name
    // The real file holds number 1, so the aliases begin at 2.
    EXPECT_EQ(names("C:\\*.FNT", 0), (Names{"LONGFO~1.FNT", "LONGFO~2.FNT", "LONGFO~3.FNT"}));
    // New entries do not move the names already given.
    c.write("Long Font A.fnt", "3");
    // "Long Font A" sorts before the other long names but still gets the next free number, 4.
    EXPECT_EQ(names("C:\\*.FNT", 0),
              (Names{"LONGFO~1.FNT", "LONGFO~2.FNT", "LONGFO~3.FNT", "LONGFO~4.FNT"}));
    auto h = dos.open("C:\\longfo~3.fnt", Access::Read);
    ASSERT_TRUE(h.ok());
    std::array<uint8_t, 4> b{};
    EXPECT_EQ(dos.read(h.value, b).value, 1);
    // The content tells the files apart: alias 3 leads to "Long Font Other.fnt", by a name typed
    // in lower case.
    EXPECT_EQ(b[0], '2');
    dos.close(h.value);
    EXPECT_EQ(dos.hostPath("C:\\LONGFO~4.FNT"), c / "Long Font A.fnt");
}

// A file that was listed under a host name in another case, deleted and made again through
// DOS, is found again by the name it was made with.
TEST_F(SearchTest, ANameIsFreeAgainOnceItsHostEntryHasGone) {
    c.write("tmp.zuv", "old");
    c.write("Long Font Name.fnt", "long");
    // This listing ties TMP.ZUV to the host's tmp.zuv; remove must undo that tie for the name to
    // be free again.
    EXPECT_EQ(names("C:\\*.*", 0), (Names{"LONGFO~1.FNT", "TMP.ZUV"}));
    ASSERT_EQ(dos.remove("C:\\TMP.ZUV"), dos::kOk);
    auto made = dos.create("C:\\TMP.ZUV");
    ASSERT_TRUE(made.ok());
    dos.close(made.value);
    EXPECT_EQ(names("C:\\*.*", 0), (Names{"LONGFO~1.FNT", "TMP.ZUV"}));
    auto again = dos.open("C:\\TMP.ZUV", Access::ReadWrite);
    ASSERT_TRUE(again.ok()) << again.error;
    dos.close(again.value);
    // The host file now has the upper case name that create was given.
    EXPECT_EQ(c.list(), (Names{"Long Font Name.fnt", "TMP.ZUV"}));
}

TEST_F(SearchTest, TwoHostNamesThatDifferOnlyInCaseBothShow) {
    c.write("FONT.FNT", "upper");
    c.write("font.fnt", "lower");
    // This needs a host file system that tells case apart. The name that is already in DOS form
    // keeps it and the other gets an alias.
    EXPECT_EQ(names("C:\\*.*", 0), (Names{"FONT.FNT", "FONT~1.FNT"}));
}

TEST_F(SearchTest, FolderAliasesWorkInPaths) {
    c.write("My Fonts/A.FNT", "a");
    EXPECT_EQ(names("C:\\*.", kFolders), (Names{"MYFONT~1"}));
    ASSERT_EQ(dos.changeFolder("C:\\MYFONT~1"), 0);
    std::array<char, 64> folder{};
    dos.currentFolder(0, folder);
    // The current folder is reported by its alias, without drive or leading backslash.
    EXPECT_STREQ(folder.data(), "MYFONT~1");
    EXPECT_EQ(names("*.FNT", 0), (Names{"A.FNT"}));
}

TEST_F(SearchTest, EachDtaKeepsItsOwnSearch) {
    c.write("A.FNT", "");
    c.write("B.FNT", "");
    c.write("X.TXT", "");
    c.write("Y.TXT", "");
    std::array<uint8_t, dos::kDtaSize> other{};
    ASSERT_EQ(dos.findFirst("C:\\*.FNT", 0), 0);
    // Changing the area only sets the first search aside.
    dos.setDiskTransferArea(other);
    ASSERT_EQ(dos.findFirst("C:\\*.TXT", 0), 0);
    dos.setDiskTransferArea(dta);
    // The search that goes on is the one begun with the area now set, so B.FNT comes next and not
    // Y.TXT.
    ASSERT_EQ(dos.findNext(), 0);
    EXPECT_EQ(current().name, "B.FNT");
    dos.setDiskTransferArea(other);
    ASSERT_EQ(dos.findNext(), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&other[dos::kDtaName]), "Y.TXT");
}

TEST_F(SearchTest, FindNextAfterTheFolderChangedStillWorks) {
    c.write("SUB/A.FNT", "");
    c.write("SUB/B.FNT", "");
    ASSERT_EQ(dos.findFirst("C:\\SUB\\*.FNT", 0), 0);
    // B.FNT has not been handed out yet, so findNext must manage without reading the folder again.
    std::filesystem::remove_all(c / "SUB");
    EXPECT_EQ(dos.findNext(), 0);
    EXPECT_EQ(current().name, "B.FNT");
    EXPECT_EQ(dos.findNext(), dos::kNoMoreFiles);
}

TEST_F(SearchTest, SearchWithoutADtaUsesTheDefaultOne) {
    support::TempFolder d;
    // No transfer area is set on this one, yet findNext must still know which search to go on
    // with.
    Dos fresh{{{'D', d.path()}}, 'D'};
    d.write("A.FNT", "");
    EXPECT_EQ(fresh.findFirst("*.FNT", 0), 0);
    EXPECT_EQ(fresh.findNext(), dos::kNoMoreFiles);
}

}  // namespace
