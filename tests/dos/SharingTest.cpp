// The services where other programs and other instances share the folders: names made anew
// and deleted without following links, the scratch file kept as the program's own, stamps, the
// hold on a drive's folder, and the new file of a rewrite put in place only over the library
// that was loaded.
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos/Dos.h"
#include "dos/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using dos::Access;
using dos::Dos;

// The mark of a new file of a rewrite: an extended attribute naming the file itself.
constexpr const char* kMark = "user.glyphary.pending";

std::span<const uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string text(const std::vector<uint8_t>& v) {
    return {v.begin(), v.end()};
}

struct Sharing : ::testing::Test {
    support::TempFolder c, outside;
    Dos dos{{{'C', c.path()}}, 'C'};

    void write(dos::Handle h, std::string_view s) {
        EXPECT_EQ(dos.write(h, bytes(s)).value, s.size());
    }
    dos::FileStamp stampOf(std::string_view path) {
        auto h = dos.open(path, Access::Read);
        EXPECT_TRUE(h.ok()) << path;
        dos::FileStamp stamp = dos.stamp(h.value).value;
        dos.close(h.value);
        return stamp;
    }
    // A new file for `library` holding `content`, written and closed.
    dos::NewFile newFile(std::string_view library, std::string_view content) {
        auto h = dos.createReplacement(library);
        EXPECT_TRUE(h.ok()) << h.error;
        write(h.value.handle, content);
        EXPECT_EQ(dos.close(h.value.handle), dos::kOk);
        return h.value.file;
    }
};

// Whatever had the name before, create and remove never write into it or follow it.
TEST_F(Sharing, CreateAndRemoveTakeANameAsANameOnly) {
    outside.write("private", "theirs");
    struct Case {
        const char* name;
        std::function<int(const fs::path&)> plant;
        uint16_t created;
    };
    const std::vector<Case> cases = {
        {"a link to a file",
         [&](const fs::path& p) { return symlink((outside / "private").c_str(), p.c_str()); },
         dos::kOk},
        {"a link to nothing",
         [&](const fs::path& p) { return symlink((outside / "none").c_str(), p.c_str()); },
         dos::kOk},
        {"a second name of a file",
         [&](const fs::path& p) { return link((outside / "private").c_str(), p.c_str()); },
         dos::kOk},
        {"a folder", [](const fs::path& p) { return mkdir(p.c_str(), 0755); }, dos::kAccessDenied},
        {"a FIFO", [](const fs::path& p) { return mkfifo(p.c_str(), 0644); }, dos::kAccessDenied},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(k.plant(c / "TMP.ZUV"), 0);
        auto h = dos.create("C:TMP.ZUV");
        EXPECT_EQ(h.error, k.created);
        if (h.ok()) {
            write(h.value, "ours");
            dos.close(h.value);
            EXPECT_EQ(fs::symlink_status(c / "TMP.ZUV").type(), fs::file_type::regular);
            EXPECT_EQ(dos.remove("C:TMP.ZUV"), dos::kOk);
        } else {
            fs::remove(c / "TMP.ZUV");
        }
        EXPECT_EQ(text(outside.read("private")), "theirs");
        EXPECT_EQ(outside.list(), std::vector<std::string>{"private"});
    }
    // A link goes as a name, even one to a folder or to a read-only file.
    chmod((outside / "private").c_str(), 0444);
    for (const fs::path& to : {outside.path(), outside / "private"}) {
        fs::create_symlink(to, c / "LINK");
        EXPECT_EQ(dos.remove("C:LINK"), dos::kOk);
        EXPECT_FALSE(fs::exists(fs::symlink_status(c / "LINK")));
    }
    EXPECT_EQ(text(outside.read("private")), "theirs");
}

// The scratch file is opened again only while it is the file made; whatever takes its place is
// refused until the name is made anew.
TEST_F(Sharing, AFileOfItsOwnIsOpenedOnlyWhileItIsTheFileMade) {
    outside.write("private", "theirs");
    auto made = dos.createOwn("C:TMP.ZUV");
    ASSERT_TRUE(made.ok());
    write(made.value, "scratch");
    dos.close(made.value);
    auto again = dos.open("C:TMP.ZUV", Access::ReadWrite);
    ASSERT_TRUE(again.ok());
    dos.close(again.value);

    const std::vector<std::function<void()>> swaps = {
        [&] { fs::create_symlink(outside / "private", c / "TMP.ZUV"); },
        [&] { fs::create_hard_link(outside / "private", c / "TMP.ZUV"); },
        [&] { c.write("TMP.ZUV", "planted"); },
    };
    for (const auto& swap : swaps) {
        fs::remove(c / "TMP.ZUV");
        swap();
        EXPECT_EQ(dos.open("C:TMP.ZUV", Access::ReadWrite).error, dos::kAccessDenied);
        EXPECT_EQ(dos.open("C:TMP.ZUV", Access::Read).error, dos::kAccessDenied);
    }
    // Made anew (by either create), it is the program's own again.
    auto anew = dos.create("C:TMP.ZUV");
    ASSERT_TRUE(anew.ok());
    dos.close(anew.value);
    again = dos.open("C:TMP.ZUV", Access::ReadWrite);
    EXPECT_TRUE(again.ok());
    dos.close(again.value);
    // Once deleted, nothing under its name is its own until it is made again.
    EXPECT_EQ(dos.remove("C:TMP.ZUV"), dos::kOk);
    EXPECT_EQ(dos.open("C:TMP.ZUV", Access::Read).error, dos::kFileNotFound);
    c.write("TMP.ZUV", "planted");
    EXPECT_EQ(dos.open("C:TMP.ZUV", Access::Read).error, dos::kAccessDenied);
    EXPECT_EQ(text(outside.read("private")), "theirs");
    EXPECT_EQ(dos.openHandleCount(), 0u);
}

// The scratch file holds a library's blocks: only its owner may read or write it, whatever was
// there before it and whichever create makes it anew.
TEST_F(Sharing, AFileOfItsOwnIsForItsOwnerOnly) {
    const auto mode = [&] {
        struct stat st {};
        EXPECT_EQ(::stat((c / "TMP.ZUV").c_str(), &st), 0);
        return st.st_mode & 07777;
    };
    c.write("TMP.ZUV", "an old one");
    chmod((c / "TMP.ZUV").c_str(), 0644);
    for (const bool own : {true, false}) {
        auto made = own ? dos.createOwn("C:TMP.ZUV") : dos.create("C:TMP.ZUV");
        ASSERT_TRUE(made.ok());
        dos.close(made.value);
        EXPECT_EQ(mode(), 0600u) << (own ? "made as its own" : "made anew by create");
    }
}

TEST_F(Sharing, AStampChangesWithTheFileOrItsContent) {
    c.write("LIB.FNT", "library");
    const dos::FileStamp first = stampOf("C:\\LIB.FNT");
    EXPECT_EQ(stampOf("C:\\LIB.FNT"), first);
    EXPECT_EQ(first.size, 7u);
    c.write("LIB.FNT", "library, longer");
    EXPECT_NE(stampOf("C:\\LIB.FNT"), first);
    c.write("OTHER", "library");
    fs::rename(c / "OTHER", c / "LIB.FNT");
    EXPECT_NE(stampOf("C:\\LIB.FNT"), first);
    EXPECT_EQ(dos.stamp(77).error, dos::kInvalidHandle);
}

// One instance at a time on a folder, whichever letter or link reaches it; the hold leaves
// nothing behind and ends with its Dos.
TEST_F(Sharing, AHeldDriveFolderIsRefusedToASecondInstance) {
    fs::create_directory_symlink(c.path(), outside / "link");
    auto first = std::make_unique<Dos>(std::vector<dos::DriveMapping>{{'C', c.path()}}, 'C');
    EXPECT_EQ(first->holdDrive('c'), dos::kOk);
    Dos sameLetter({{'C', c.path()}}, 'C');
    Dos otherLetter({{'D', c.path()}}, 'D');
    Dos throughALink({{'C', outside / "link"}}, 'C');
    EXPECT_EQ(sameLetter.holdDrive('C'), dos::kAccessDenied);
    EXPECT_EQ(otherLetter.holdDrive('D'), dos::kAccessDenied);
    EXPECT_EQ(throughALink.holdDrive('C'), dos::kAccessDenied);
    Dos elsewhere({{'C', outside.path()}}, 'C');
    EXPECT_EQ(elsewhere.holdDrive('C'), dos::kOk);
    EXPECT_EQ(c.list(), std::vector<std::string>{});
    first.reset();
    EXPECT_EQ(sameLetter.holdDrive('C'), dos::kOk);
    EXPECT_EQ(elsewhere.holdDrive('E'), dos::kInvalidDrive);
}

// The new file is made hidden beside the file the library's links lead to and takes its place
// there; the links stay links and nothing else is left.
TEST_F(Sharing, ARewriteReplacesTheFileTheLinksLeadTo) {
    outside.write("real/LIB.FNT", "old");
    chmod((outside / "real/LIB.FNT").c_str(), 0640);
    c.makeFolder("QUENDAL");
    fs::create_symlink(outside / "real/LIB.FNT", c / "QUENDAL/FONTS.FNT");
    const dos::FileStamp loaded = stampOf("C:\\QUENDAL\\FONTS.FNT");
    auto h = dos.createReplacement("C:\\QUENDAL\\FONTS.FNT");
    ASSERT_TRUE(h.ok());
    const dos::NewFile made = h.value.file;
    write(h.value.handle, "new");
    EXPECT_EQ(dos.commit(h.value.handle), dos::kOk);
    EXPECT_EQ(dos.close(h.value.handle), dos::kOk);
    const std::vector<std::string> beside = outside.list("real");
    ASSERT_EQ(beside.size(), 2u);
    EXPECT_EQ(beside[0].rfind(".LIB.FNT.", 0), 0u) << beside[0];
    EXPECT_EQ(dos.findFirst("C:\\QUENDAL\\*.*", 0), dos::kOk);  // the library alone is listed
    EXPECT_EQ(dos.findNext(), dos::kNoMoreFiles);

    EXPECT_EQ(dos.replace(made, "C:\\QUENDAL\\FONTS.FNT", loaded).error, dos::kOk);
    EXPECT_TRUE(fs::is_symlink(c / "QUENDAL/FONTS.FNT"));
    EXPECT_EQ(text(outside.read("real/LIB.FNT")), "new");
    EXPECT_EQ(outside.list("real"), std::vector<std::string>{"LIB.FNT"});
    struct stat st {};
    stat((outside / "real/LIB.FNT").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dos.discard(made), dos::kFileNotFound) << "put in place already";
}

// A library changed or replaced since it was loaded is not replaced; the new file stays for
// the caller to discard.
TEST_F(Sharing, ARewriteOfALibraryChangedSinceItsLoadIsRefused) {
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"written in place", [&] { c.write("LIB.FNT", "other"); }},
        {"replaced by another file",
         [&] {
             c.write("OTHER", "other");
             fs::rename(c / "OTHER", c / "LIB.FNT");
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        c.write("LIB.FNT", "old");
        const dos::FileStamp loaded = stampOf("C:\\LIB.FNT");
        const dos::NewFile made = newFile("C:\\LIB.FNT", "new");
        change();
        const std::vector<uint8_t> before = c.read("LIB.FNT");
        EXPECT_EQ(dos.replace(made, "C:\\LIB.FNT", loaded).error, dos::kSharingViolation);
        EXPECT_EQ(c.read("LIB.FNT"), before);
        EXPECT_EQ(c.list().size(), 2u);
        EXPECT_EQ(dos.discard(made), dos::kOk);
        EXPECT_EQ(c.list(), std::vector<std::string>{"LIB.FNT"});
    }
    c.write("LIB.FNT", "old");
    chmod((c / "LIB.FNT").c_str(), 0444);
    EXPECT_EQ(dos.createReplacement("C:\\LIB.FNT").error, dos::kAccessDenied);
    EXPECT_EQ(dos.createReplacement("C:\\NONE.FNT").error, dos::kFileNotFound);
    EXPECT_EQ(c.list(), std::vector<std::string>{"LIB.FNT"});
}

// New files left by a crash go with the next rewrite of their library: those that carry both
// the name and the mark Glyphary gives its new files. One that a live instance holds stays, and
// so do files that only look alike: a user's of the same shape of name, a copy of a new file
// under another name, which carries a mark that is not its name, and another library's.
TEST_F(Sharing, TheNextRewriteRemovesOnlyTheNewFilesACrashLeft) {
    c.write("LIB.FNT", "old");
    const auto mark = [&](const std::string& name, const std::string& value) {
        c.write(name, "left by a crash");
        ASSERT_EQ(::setxattr((c / name).c_str(), kMark, value.data(), value.size(), 0), 0);
    };
    mark(".LIB.FNT.0123456789AB", ".LIB.FNT.0123456789AB");
    c.write(".LIB.FNT.BACKUP202401", "the user's");
    mark(".LIB.FNT.COPY0COPY0CO", ".LIB.FNT.0123456789AB");
    c.write(".LIB.FNT.short", "not a name Glyphary makes");
    mark(".MONO.FNT.0123456789AB", ".MONO.FNT.0123456789AB");
    // A run that ended without a word after it made its new file, as a killed one does.
    const pid_t crashed = ::fork();
    ASSERT_GE(crashed, 0);
    if (crashed == 0) {
        Dos doomed({{'C', c.path()}}, 'C');
        const auto h = doomed.createReplacement("C:\\LIB.FNT");
        _exit(h.ok() && doomed.write(h.value.handle, bytes("half")).ok() ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(crashed, &status, 0), crashed);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(c.list().size(), 6u) << "the dead run's rewrite took the crash's file before it";

    Dos other({{'C', c.path()}}, 'C');
    auto h = other.createReplacement("C:\\LIB.FNT");
    ASSERT_TRUE(h.ok());
    other.close(h.value.handle);
    const std::vector<std::string> kept = {".LIB.FNT.BACKUP202401", ".LIB.FNT.COPY0COPY0CO",
                                           ".LIB.FNT.short", ".MONO.FNT.0123456789AB", "LIB.FNT"};
    ASSERT_EQ(c.list().size(), kept.size() + 1) << "the crashes' files went with the rewrite";

    const dos::FileStamp loaded = stampOf("C:\\LIB.FNT");
    const dos::NewFile made = newFile("C:\\LIB.FNT", "new");
    EXPECT_EQ(c.list().size(), kept.size() + 2) << "the other instance's new file stays";
    EXPECT_EQ(dos.replace(made, "C:\\LIB.FNT", loaded).error, dos::kOk);
    EXPECT_EQ(other.discard(h.value.file), dos::kOk);
    EXPECT_EQ(c.list(), kept);
    EXPECT_EQ(text(c.read(".LIB.FNT.BACKUP202401")), "the user's");
    EXPECT_EQ(text(c.read("LIB.FNT")), "new");
    // The library it became does not keep the mark.
    EXPECT_LT(::getxattr((c / "LIB.FNT").c_str(), kMark, nullptr, 0), 0);
}

TEST_F(Sharing, ANewFileStillPendingGoesWithItsDos) {
    c.write("LIB.FNT", "old");
    {
        Dos short_lived({{'C', c.path()}}, 'C');
        auto h = short_lived.createReplacement("C:\\LIB.FNT");
        ASSERT_TRUE(h.ok());
        EXPECT_EQ(c.list().size(), 2u);
    }
    EXPECT_EQ(c.list(), std::vector<std::string>{"LIB.FNT"});
}

}  // namespace
