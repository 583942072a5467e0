/*
 * Runs the file and folder calls of Dos against real host folders: the fixture maps two temporary
 * folders as drives C and D, with C current. A typical test puts host files in place through
 * TempFolder, makes calls with DOS paths, then looks at the host folder to see which names and
 * bytes resulted. Refusals are checked by their error codes, in two tests through tables of
 * ErrorCase run against one Dos. The current drive, the current folder of each drive and the open
 * handles live in that Dos, so the order of calls within a test matters. HeldToModes makes the
 * locked-folder test give the same answers under root.
 */
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos/Dos.h"
#include "dos/TempFolder.h"

namespace {

using dos::Access;
using dos::Dos;
using dos::SeekFrom;

// The span only borrows the characters of `s`, so they must outlive the call it is passed to;
// string literals do.
std::span<const uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string text(const std::vector<uint8_t>& v) {
    return {v.begin(), v.end()};
}

// While it lives, the test's process is held to the modes of files and folders as any user is,
// root too: root's effective capabilities lose CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH, and get
// them back when it goes.
class HeldToModes {
  public:
    // If capget fails, lowered_ stays false and the destructor leaves the capabilities alone.
    HeldToModes() {
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        // Both capabilities have numbers below 32, so their bits are in the first of the two
        // structs. Only the effective set is lowered: the permitted set keeps them, and without
        // that the destructor could not raise them again.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~HeldToModes() {
        if (lowered_) syscall(SYS_capset, &header_, saved_);
    }
    // A copy would put the saved capabilities back when it went, while the first object still
    // counts on them being lowered.
    HeldToModes(const HeldToModes&) = delete;
    HeldToModes& operator=(const HeldToModes&) = delete;

  private:
    // Version 3 of the header makes the kernel fill two data structs, which is why saved_ has two
    // elements. The pid of 0 means the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

struct FilesTest : ::testing::Test {
    // Declared before `dos`, which takes their paths when it is built and is destroyed before
    // them.
    support::TempFolder c, d;
    Dos dos{{{'C', c.path()}, {'D', d.path()}}, 'C'};

    // Gives at most the first 1000 bytes, in a single read. A failed open is recorded with
    // EXPECT_TRUE and not ASSERT_TRUE, because the ASSERT macros need a function that returns
    // void.
    std::string readAll(std::string_view path) {
        auto h = dos.open(path, Access::Read);
        EXPECT_TRUE(h.ok()) << path;
        std::vector<uint8_t> buf(1000);
        auto n = dos.read(h.value, buf);
        dos.close(h.value);
        return {buf.begin(), buf.begin() + n.value};
    }
};

TEST_F(FilesTest, CreateWriteReadRoundTripInUpperCase) {
    auto h = dos.create("c:\\new.fnt");
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(dos.write(h.value, bytes("hello")).value, 5);
    EXPECT_EQ(dos.close(h.value), dos::kOk);
    EXPECT_EQ(c.list(), std::vector<std::string>{"NEW.FNT"});
    EXPECT_EQ(readAll("C:\\New.Fnt"), "hello");
    EXPECT_EQ(dos.openHandleCount(), 0u);
}

TEST_F(FilesTest, LookupIgnoresCaseOfEveryComponent) {
    d.write("Quendal/Fonts.fnt", "abc");
    EXPECT_EQ(readAll("D:\\QUENDAL\\FONTS.FNT"), "abc");
    EXPECT_EQ(readAll("d:/quendal/fonts.FNT"), "abc");
    // Replacing keeps the host name it has.
    auto h = dos.create("D:\\QUENDAL\\FONTS.FNT");
    ASSERT_TRUE(h.ok());
    dos.close(h.value);
    // One name in the list shows that create found the existing file by its mixed-case name and
    // did not put a FONTS.FNT beside it. The empty read after it shows that the old "abc" was
    // dropped.
    EXPECT_EQ(d.list("Quendal"), std::vector<std::string>{"Fonts.fnt"});
    EXPECT_TRUE(d.read("Quendal/Fonts.fnt").empty());
}

TEST_F(FilesTest, RelativePathsUseEachDrivesCurrentFolder) {
    c.write("A/X.TXT", "c-a");
    d.write("B/X.TXT", "d-b");
    d.write("X.TXT", "d-root");
    ASSERT_EQ(dos.changeFolder("C:\\A"), dos::kOk);
    // Sets the folder of D without making D the current drive: the plain X.TXT below still comes
    // from C:\A.
    ASSERT_EQ(dos.changeFolder("D:B"), dos::kOk);
    EXPECT_EQ(readAll("X.TXT"), "c-a");
    EXPECT_EQ(readAll("D:X.TXT"), "d-b");
    EXPECT_EQ(readAll("D:..\\X.TXT"), "d-root");
    EXPECT_EQ(readAll("D:\\X.TXT"), "d-root");
    // A new name after a bare "D:" also starts from that drive's current folder, so the file lands
    // in B.
    auto h = dos.create("D:TMP.ZUV");
    ASSERT_TRUE(h.ok());
    dos.close(h.value);
    EXPECT_TRUE(d.exists("B/TMP.ZUV"));
}

TEST_F(FilesTest, DotsNeverClimbAboveTheRoot) {
    // A file beside the drive's folder, which ".." must never reach.
    std::string outside = c.path().filename().string();
    d.write("IN.TXT", "in");
    EXPECT_EQ(readAll("D:\\..\\..\\IN.TXT"), "in");
    EXPECT_EQ(readAll("D:..\\.\\..\\IN.TXT"), "in");
    // With ".." held at the root, this asks for a folder of that name inside D. There is none,
    // hence path not found and not file not found.
    EXPECT_EQ(dos.open("D:\\..\\" + outside + "\\X", Access::Read).error, dos::kPathNotFound);
    ASSERT_EQ(dos.changeFolder("D:\\..\\.."), dos::kOk);
    std::array<char, 64> folder{};
    // Drives count from 1 for A here, so 4 is D. The root is told as an empty string, without a
    // drive or a backslash.
    dos.currentFolder(4, folder);
    EXPECT_STREQ(folder.data(), "");
}

TEST_F(FilesTest, OddPathsNameNothingOutsideTheDrive) {
    c.write("SECRET.TXT", "secret");
    d.makeFolder("SUB");
    // Here drives count from 0 for A, so 3 is D, unlike the numbers currentFolder takes. It has to
    // be D because the first path below has no drive letter.
    dos.selectDrive(3);
    std::string up = "../" + c.path().filename().string() + "/SECRET.TXT";
    // The strings with a NUL inside are built with an explicit length, as the constructor would
    // otherwise stop at the NUL. The 16 takes in the literal's own closing NUL as well.
    for (std::string path :
         {up, "D:" + up, "D:\\SUB\\..\\..\\" + c.path().filename().string() + "\\SECRET.TXT",
          std::string("D:\\SUB\0\\..\\..\\X", 16), std::string("D:\\.SUB"),
          std::string("D:\\SUB\\\x01\x02"), std::string("D:\\*.*")}) {
        EXPECT_FALSE(dos.open(path, Access::Read).ok()) << path;
        // A path that cannot be opened may still have a host path, or none at all. Where there is
        // one, it must stay within D's folder.
        auto host = dos.hostPath(path);
        if (host) {
            // Compares the two paths as text, without looking at the disk: /t/c seen from /t/d
            // gives ../c, so a leading ".." means the path left the drive. rfind with position 0
            // matches only at the start.
            auto rel = host->lexically_relative(d.path()).string();
            EXPECT_TRUE(rel.rfind("..", 0) != 0) << path << " -> " << *host;
        }
    }
    // The bytes after a NUL are not part of the path.
    d.write("A.TXT", "a");
    EXPECT_EQ(readAll(std::string("D:\\A.TXT\0..\\..", 14)), "a");
}

TEST_F(FilesTest, LongNamesAreTruncatedAsDosDoes) {
    auto h = dos.create("C:\\LONGFILENAME.TEXT");
    ASSERT_TRUE(h.ok());
    dos.close(h.value);
    // The name is cut to 8 characters and the extension to 3, so the last four letters of
    // LONGFILENAME and the final T of TEXT go.
    EXPECT_EQ(c.list(), std::vector<std::string>{"LONGFILE.TEX"});
}

// `call` gives the bare error code, whether the Dos method returns that code itself or a result
// with an `error` member.
struct ErrorCase {
    const char* what;
    std::function<uint16_t(Dos&)> call;
    uint16_t error;
};

TEST_F(FilesTest, ErrorCodes) {
    c.write("F.TXT", "f");
    c.write("G.TXT", "g");
    c.write("RO.TXT", "ro");
    // Root may write to a 0444 file, and deleting one needs write permission on its folder only.
    // The host would therefore let some of the calls below through, and Dos has to refuse them
    // from the mode itself.
    chmod((c / "RO.TXT").c_str(), 0444);
    c.makeFolder("DIR");
    // Each call is meant to fail and so leave the files as they were, which lets all the cases
    // share them. Renaming onto an existing name is one the host would allow: its rename replaces
    // the target silently.
    const ErrorCase cases[] = {
        {"open missing file", [](Dos& x) { return x.open("C:\\NONE.TXT", Access::Read).error; },
         dos::kFileNotFound},
        {"open in missing folder",
         [](Dos& x) { return x.open("C:\\NONE\\F.TXT", Access::Read).error; }, dos::kPathNotFound},
        {"file used as folder", [](Dos& x) { return x.open("C:\\F.TXT\\X", Access::Read).error; },
         dos::kPathNotFound},
        {"open read-only for writing",
         [](Dos& x) { return x.open("C:\\RO.TXT", Access::Write).error; }, dos::kAccessDenied},
        {"open read-only for both",
         [](Dos& x) { return x.open("C:\\RO.TXT", Access::ReadWrite).error; }, dos::kAccessDenied},
        {"open a folder", [](Dos& x) { return x.open("C:\\DIR", Access::Read).error; },
         dos::kAccessDenied},
        {"create over read-only", [](Dos& x) { return x.create("C:\\RO.TXT").error; },
         dos::kAccessDenied},
        {"create over a folder", [](Dos& x) { return x.create("C:\\DIR").error; },
         dos::kAccessDenied},
        {"create in missing folder", [](Dos& x) { return x.create("C:\\NONE\\X").error; },
         dos::kPathNotFound},
        {"unmapped drive", [](Dos& x) { return x.open("E:\\F.TXT", Access::Read).error; },
         dos::kInvalidDrive},
        {"no drive letter", [](Dos& x) { return x.open("1:\\F.TXT", Access::Read).error; },
         dos::kInvalidDrive},
        {"wildcard name", [](Dos& x) { return x.open("C:\\*.TXT", Access::Read).error; },
         dos::kFileNotFound},
        {"delete missing", [](Dos& x) { return x.remove("C:\\NONE"); }, dos::kFileNotFound},
        {"delete a folder", [](Dos& x) { return x.remove("C:\\DIR"); }, dos::kAccessDenied},
        {"delete read-only", [](Dos& x) { return x.remove("C:\\RO.TXT"); }, dos::kAccessDenied},
        {"rename onto existing", [](Dos& x) { return x.rename("C:\\F.TXT", "C:\\g.txt"); },
         dos::kAccessDenied},
        {"rename missing", [](Dos& x) { return x.rename("C:\\NONE", "C:\\H.TXT"); },
         dos::kFileNotFound},
        {"rename across drives", [](Dos& x) { return x.rename("C:\\F.TXT", "D:\\F.TXT"); },
         dos::kNotSameDevice},
        {"rename into missing folder",
         [](Dos& x) { return x.rename("C:\\F.TXT", "C:\\NONE\\F.TXT"); }, dos::kPathNotFound},
        {"close unknown handle", [](Dos& x) { return x.close(7); }, dos::kInvalidHandle},
        {"close handle 0", [](Dos& x) { return x.close(0); }, dos::kInvalidHandle},
        {"read unknown handle",
         [](Dos& x) {
             std::array<uint8_t, 4> b{};
             return x.read(9, b).error;
         },
         dos::kInvalidHandle},
        {"commit unknown handle", [](Dos& x) { return x.commit(30); }, dos::kInvalidHandle},
        {"change to missing folder", [](Dos& x) { return x.changeFolder("C:\\NONE"); },
         dos::kPathNotFound},
        {"change to a file", [](Dos& x) { return x.changeFolder("C:\\F.TXT"); },
         dos::kPathNotFound},
    };
    for (const ErrorCase& k : cases)
        EXPECT_EQ(k.call(dos), k.error) << k.what;
    // A refused open or create must not use up a handle, and the contents below must have survived
    // the refused renames, creates and deletes.
    EXPECT_EQ(dos.openHandleCount(), 0u);
    EXPECT_EQ(text(c.read("F.TXT")), "f");
    EXPECT_EQ(text(c.read("RO.TXT")), "ro");
}

// A folder that is there but cannot be read is no missing folder: whatever reaches into it is
// refused as access denied.
TEST_F(FilesTest, AFolderThatCannotBeReadIsAccessDenied) {
    c.write("LOCKED/F.TXT", "f");
    c.makeFolder("LOCKED/SUB");
    // This comes after the file and the subfolder are made, since with no permission bits left the
    // folder can be neither listed nor entered.
    std::filesystem::permissions(c / "LOCKED", std::filesystem::perms::none);
    // A local of the test, so root has its capabilities back before the fixture's folders go.
    HeldToModes modes;
    const ErrorCase cases[] = {
        {"open", [](Dos& x) { return x.open("C:\\LOCKED\\F.TXT", Access::Read).error; },
         dos::kAccessDenied},
        {"create", [](Dos& x) { return x.create("C:\\LOCKED\\G.TXT").error; }, dos::kAccessDenied},
        {"search", [](Dos& x) { return x.findFirst("C:\\LOCKED\\*.*", dos::kAttrFolder); },
         dos::kAccessDenied},
        {"change into it", [](Dos& x) { return x.changeFolder("C:\\LOCKED"); }, dos::kAccessDenied},
        {"change below it", [](Dos& x) { return x.changeFolder("C:\\LOCKED\\SUB"); },
         dos::kAccessDenied},
    };
    for (const ErrorCase& k : cases)
        EXPECT_EQ(k.call(dos), k.error) << k.what;
    // A folder that is not there at all is still not found.
    EXPECT_EQ(dos.open("C:\\GONE\\F.TXT", Access::Read).error, dos::kPathNotFound);
    EXPECT_EQ(dos.openHandleCount(), 0u);
}

TEST_F(FilesTest, HandleAccessIsEnforced) {
    c.write("F.TXT", "abc");
    std::array<uint8_t, 4> buf{};
    auto r = dos.open("C:\\F.TXT", Access::Read);
    EXPECT_EQ(dos.write(r.value, bytes("x")).error, dos::kAccessDenied);
    // Opening for writing keeps the contents, unlike create, so the file still holds "abc" at the
    // end. Both handles are open on it at once.
    auto w = dos.open("C:\\F.TXT", Access::Write);
    EXPECT_EQ(dos.read(w.value, buf).error, dos::kAccessDenied);
    dos.close(r.value);
    dos.close(w.value);
    EXPECT_EQ(text(c.read("F.TXT")), "abc");
}

TEST_F(FilesTest, ZeroByteWriteTruncatesAtThePosition) {
    c.write("F.TXT", "0123456789");
    auto h = dos.open("C:\\F.TXT", Access::ReadWrite);
    EXPECT_EQ(dos.seek(h.value, 4, SeekFrom::Start).value, 4u);
    // An empty span is not a write that does nothing: it sets the file's size to the position. At
    // 4 it drops "456789", and the 0 it returns is success.
    EXPECT_EQ(dos.write(h.value, {}).value, 0);
    EXPECT_EQ(dos.seek(h.value, 0, SeekFrom::End).value, 4u);
    // Seeking past the end and writing 0 bytes extends the file, as DOS does.
    EXPECT_EQ(dos.seek(h.value, 2, SeekFrom::Current).value, 6u);
    EXPECT_EQ(dos.write(h.value, {}).value, 0);
    dos.close(h.value);
    // The length of 6 keeps the two zero bytes that filled the gap from 4 to 6.
    EXPECT_EQ(text(c.read("F.TXT")), std::string("0123\0\0", 6));
}

TEST_F(FilesTest, SeekFromEachOrigin) {
    c.write("F.TXT", "0123456789");
    auto h = dos.open("C:\\F.TXT", Access::Read);
    EXPECT_EQ(dos.seek(h.value, 3, SeekFrom::Start).value, 3u);
    EXPECT_EQ(dos.seek(h.value, 2, SeekFrom::Current).value, 5u);
    EXPECT_EQ(dos.seek(h.value, -1, SeekFrom::End).value, 9u);
    // The position is 9 after the seek from the end, so this would land on -1. A target before the
    // start is refused, from whichever origin it is reckoned.
    EXPECT_EQ(dos.seek(h.value, -10, SeekFrom::Current).error, dos::kSeekError);
    EXPECT_EQ(dos.seek(h.value, -1, SeekFrom::Start).error, dos::kSeekError);
    // A failed seek leaves the position.
    std::array<uint8_t, 1> b{};
    dos.read(h.value, b);
    EXPECT_EQ(b[0], '9');
    dos.close(h.value);
}

TEST_F(FilesTest, ReadAndWriteAreLimitedTo65535Bytes) {
    std::vector<uint8_t> big(70000, 'x');
    auto h = dos.create("C:\\BIG");
    // A longer span is no error: the call takes the first 65,535 bytes, and the count returned
    // tells the caller how far it got.
    EXPECT_EQ(dos.write(h.value, big).value, 65535);
    dos.seek(h.value, 0, SeekFrom::Start);
    dos.write(h.value, big);
    // Carries on at 65,535, making the file 65,635 bytes long. The reads below therefore give
    // 65,535, then 100, then 0 at the end of the file.
    dos.write(h.value, std::span<const uint8_t>(big).first(100));
    dos.seek(h.value, 0, SeekFrom::Start);
    EXPECT_EQ(dos.read(h.value, big).value, 65535);
    EXPECT_EQ(dos.read(h.value, big).value, 100);
    EXPECT_EQ(dos.read(h.value, big).value, 0);
    dos.close(h.value);
}

TEST_F(FilesTest, HandlesStartAtFiveAndTwentyMayBeOpen) {
    c.write("F.TXT", "f");
    std::vector<dos::Handle> handles;
    for (int i = 0; i < 20; ++i) {
        auto h = dos.open("C:\\F.TXT", Access::Read);
        ASSERT_TRUE(h.ok()) << i;
        handles.push_back(h.value);
    }
    // DOS keeps handles 0 to 4 for its standard devices, so twenty files take 5 to 24.
    EXPECT_EQ(handles.front(), 5);
    EXPECT_EQ(handles.back(), 24);
    EXPECT_EQ(dos.open("C:\\F.TXT", Access::Read).error, dos::kTooManyOpenFiles);
    EXPECT_EQ(dos.create("C:\\G.TXT").error, dos::kTooManyOpenFiles);
    // The refusal must come before the host file is made, or a failed create would leave an empty
    // G.TXT behind.
    EXPECT_FALSE(c.exists("G.TXT"));
    // The lowest free number comes back first.
    dos.close(handles[3]);
    // The fourth handle, number 8, was the one closed.
    EXPECT_EQ(dos.open("C:\\F.TXT", Access::Read).value, 8);
    EXPECT_EQ(dos.openHandleCount(), 20u);
}

TEST_F(FilesTest, RenameMovesWithinADriveInUpperCase) {
    c.write("old.txt", "o");
    c.makeFolder("Sub");
    // Only the new last name is put in upper case. The folder "sub" is matched to the existing
    // "Sub", which keeps its spelling.
    EXPECT_EQ(dos.rename("C:\\OLD.TXT", "C:\\sub\\new.txt"), dos::kOk);
    EXPECT_EQ(c.list("Sub"), std::vector<std::string>{"NEW.TXT"});
    // A folder is renamed by the same call, and its contents go with it.
    EXPECT_EQ(dos.rename("C:\\SUB", "C:\\Other"), dos::kOk);
    EXPECT_TRUE(c.exists("OTHER/NEW.TXT"));
}

// A drive letter and a colon alone name that drive's current folder.
TEST_F(FilesTest, ABareDriveNamesItsCurrentFolder) {
    c.makeFolder("Sub");
    ASSERT_EQ(dos.changeFolder("C:\\SUB"), dos::kOk);
    const std::pair<const char*, std::filesystem::path> cases[] = {
        {"C:", c / "Sub"},
        {"c:", c / "Sub"},
        {"D:", d.path()},
    };
    for (const auto& [path, host] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(dos.hostPath(path), host);
        // Changing to the bare drive leads to the folder it is already in, so no case disturbs the
        // next and C is still in SUB after the loop.
        EXPECT_EQ(dos.changeFolder(path), dos::kOk);
    }
    std::array<char, 64> folder{};
    ASSERT_EQ(dos.currentFolder(3, folder), dos::kOk);
    EXPECT_STREQ(folder.data(), "SUB");
    // As a file to open, the bare drive is not found, whereas a folder opened by its name is
    // refused as access denied.
    EXPECT_EQ(dos.open("C:", Access::Read).error, dos::kFileNotFound);
}

TEST_F(FilesTest, HostPathMapsExistingAndNewNames) {
    c.write("Quendal/Fonts.fnt", "");
    EXPECT_EQ(dos.hostPath("C:\\QUENDAL\\FONTS.FNT"), c / "Quendal/Fonts.fnt");
    // Parts that exist take the host's spelling and the missing ones go to upper case. The next
    // line shows that a path is given even when its folder does not exist; only the unmapped drive
    // gives none.
    EXPECT_EQ(dos.hostPath("C:\\QUENDAL\\new.fnt"), c / "Quendal/NEW.FNT");
    EXPECT_EQ(dos.hostPath("C:\\NO\\new.fnt"), c / "NO/NEW.FNT");
    EXPECT_EQ(dos.hostPath("C:\\"), c.path());
    EXPECT_EQ(dos.hostPath("E:\\X"), std::nullopt);
}

}  // namespace
