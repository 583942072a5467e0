// The durable steps the dos layer tells its hook of, service by service, and the rule of a safe
// replace that the rewrites of a library are held to.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos/Dos.h"
#include "dos/DurableSteps.h"
#include "dos/FaultPlan.h"
#include "dos/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using dos::Call;
using dos::DurableStep;
using Kind = dos::DurableStep::Kind;

// A view of the same characters, without a copy or a closing zero, so the text must outlive the
// span.
std::span<const uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A step as the tests write it: its kind, the service, the file or folder (by name under the
// drive) and, for a rename, where to; for a write its bytes.
struct Seen {
    Kind kind;
    Call service;
    std::string path;
    std::string to = {};
    uint64_t bytes = 0;
    // Every field is compared, so an expected step that leaves out `to` or `bytes` still demands
    // an empty target and a count of 0.
    bool operator==(const Seen&) const = default;
};

// Built in this order because dos needs the folder's path and faults needs dos. From then on
// faults records each durable step that dos reports, and the tests read the record through
// steps().
struct DurableSteps : ::testing::Test {
    support::TempFolder c;
    dos::Dos dos{{{'C', c.path()}}, 'C'};
    support::FaultPlan faults{dos};

    // The steps since `from`, their paths under the drive ("QUENDAL/FONTS.FNT", "" for its root).
    std::vector<Seen> steps(size_t from = 0) const {
        const fs::path root = fs::weakly_canonical(c.path());
        // Turns a host path into one relative to the drive: with the root at /t,
        // /t/QUENDAL/FONTS.FNT becomes "QUENDAL/FONTS.FNT" and /t itself becomes "". An empty path
        // stays empty, as for a step with no target.
        auto name = [&](const fs::path& p) {
            if (p.empty()) return std::string();
            // Only the parent is resolved and the last name is put back as recorded, since a
            // renamed file is no longer there under its old name.
            const fs::path real = fs::weakly_canonical(p.parent_path()) / p.filename();
            std::string text = real.lexically_relative(root).generic_string();
            return text == "." ? std::string() : text;
        };
        std::vector<Seen> out;
        for (size_t i = from; i < faults.steps().size(); ++i) {
            const DurableStep& s = faults.steps()[i];
            out.push_back({s.kind, s.service, name(s.path), name(s.to), s.bytes});
        }
        return out;
    }
    // The library C:\QUENDAL\FONTS.FNT holding "old", as loaded, and a new file for it holding
    // "new", still open as `h`.
    struct Rewrite {
        dos::FileStamp loaded;
        dos::NewFile made;
        dos::Handle h = 0;
    };
    // Each call puts "old" back and starts over, so it can be used in a loop. The caller must
    // close `h`. Failures are only noted with EXPECT, as gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    Rewrite rewrite() {
        c.write("QUENDAL/FONTS.FNT", "old");
        Rewrite r;
        auto opened = dos.open(kLibrary, dos::Access::Read);
        // The stamp is taken from the old file before its replacement is made, and is later handed
        // to replace along with the new file.
        r.loaded = dos.stamp(opened.value).value;
        dos.close(opened.value);
        auto h = dos.createReplacement(kLibrary);
        EXPECT_TRUE(h.ok());
        r.made = h.value.file;
        r.h = h.value.handle;
        EXPECT_EQ(dos.write(r.h, bytes("new")).value, 3);
        return r;
    }
    static constexpr std::string_view kLibrary = "C:\\QUENDAL\\FONTS.FNT";
    // The handle comes back open and the caller closes it. The count checked is what the handle
    // accepted, which need not be on the disk yet.
    dos::Handle written(std::string_view path, std::string_view content) {
        auto h = dos.create(path);
        EXPECT_TRUE(h.ok()) << path;
        EXPECT_EQ(dos.write(h.value, bytes(content)).value, content.size());
        return h.value;
    }
};

TEST_F(DurableSteps, ACommitPutsTheHeldBytesDownAndThenFlushesTheFile) {
    const dos::Handle h = written("C:\\F.TXT", "abc");
    EXPECT_EQ(steps(), std::vector<Seen>{}) << "the bytes wait in the handle";
    ASSERT_EQ(dos.commit(h), dos::kOk);
    EXPECT_EQ(steps(), (std::vector<Seen>{{Kind::Write, Call::Commit, "F.TXT", "", 3},
                                          {Kind::CommitFile, Call::Commit, "F.TXT"}}));
    // A cut at the position is a write of no bytes; a failed commit takes no step.
    ASSERT_EQ(dos.seek(h, 1, dos::SeekFrom::Start).error, dos::kOk);
    // With the position at 1, this cuts "abc" down to its first byte. It is recorded at once under
    // Write, whereas the held bytes above were recorded under Commit.
    EXPECT_TRUE(dos.write(h, {}).ok());
    faults.failCall(Call::Commit, 1, dos::kWriteFault);
    EXPECT_EQ(dos.commit(h), dos::kWriteFault);
    // The first two steps belong to the commit above, so only the cut is left; the failed commit
    // added nothing.
    EXPECT_EQ(steps(2), (std::vector<Seen>{{Kind::Write, Call::Write, "F.TXT", "", 0}}));
    dos.close(h);
}

TEST_F(DurableSteps, TheNewFileOfARewriteIsFlushedRenamedAndItsFolderFlushed) {
    const Rewrite r = rewrite();
    ASSERT_EQ(dos.close(r.h), dos::kOk);
    // Counted after the close, so that the list below holds only what replace does itself.
    const size_t from = faults.steps().size();
    ASSERT_EQ(dos.replace(r.made, kLibrary, r.loaded).error, dos::kOk);
    const std::vector<Seen> seen = steps(from);
    ASSERT_EQ(seen.size(), 3u) << support::describe(faults.steps());
    const std::string newFile = seen[0].path;
    // An rfind from position 0 that returns 0 is a test for a prefix. The rest of the name is left
    // open, and the name found is then used to check that the flush and the rename concern the
    // same file.
    EXPECT_EQ(newFile.rfind("QUENDAL/.FONTS.FNT.", 0), 0u) << newFile;
    EXPECT_EQ(seen, (std::vector<Seen>{{Kind::CommitFile, Call::Replace, newFile},
                                       {Kind::Rename, Call::Replace, newFile, "QUENDAL/FONTS.FNT"},
                                       {Kind::CommitFolder, Call::Replace, "QUENDAL"}}));
}

// The writer's commit is the new file's one flush; a write after it makes the replace flush it.
TEST_F(DurableSteps, ANewFileCommittedWholeIsNotFlushedAgainAtItsReplace) {
    for (const bool writtenAfter : {false, true}) {
        SCOPED_TRACE(writtenAfter ? "written after its commit" : "committed whole");
        const Rewrite r = rewrite();
        ASSERT_EQ(dos.commit(r.h), dos::kOk);
        if (writtenAfter) {
            // These two bytes follow the commit, so the file becomes "newer" and the earlier flush
            // no longer covers all of it.
            EXPECT_EQ(dos.write(r.h, bytes("er")).value, 2);
        }
        ASSERT_EQ(dos.close(r.h), dos::kOk);
        const size_t from = faults.steps().size();
        ASSERT_EQ(dos.replace(r.made, kLibrary, r.loaded).error, dos::kOk);
        std::vector<Kind> kinds;
        for (const Seen& s : steps(from))
            kinds.push_back(s.kind);
        if (writtenAfter)
            EXPECT_EQ(kinds,
                      (std::vector<Kind>{Kind::CommitFile, Kind::Rename, Kind::CommitFolder}));
        else
            EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Rename, Kind::CommitFolder}));
        // Five bytes for "newer", three for "new": leaving out the second flush must not lose
        // content.
        EXPECT_EQ(c.read("QUENDAL/FONTS.FNT").size(), writtenAfter ? 5u : 3u);
    }
}

TEST_F(DurableSteps, ARenameIsOneStepWithNoFlush) {
    // Written straight to the host folder and not through dos, so it leaves no step in the record.
    c.write("A.TXT", "a");
    ASSERT_EQ(dos.rename("C:\\A.TXT", "C:\\B.TXT"), dos::kOk);
    EXPECT_EQ(steps(), (std::vector<Seen>{{Kind::Rename, Call::Rename, "A.TXT", "B.TXT"}}));
}

// The rule itself, on steps made up for it.
TEST(ReplacedSafely, HoldsOnlyForTheNewFileCompleteAndCommittedBeforeTheRenameAndTheFolderAfter) {
    const fs::path folder = "/drive/QUENDAL";
    const fs::path library = folder / "FONTS.FNT", newFile = folder / "0000002A";
    const DurableStep write{Kind::Write, Call::Write, newFile, {}, 470};
    const DurableStep commit{Kind::CommitFile, Call::Commit, newFile, {}, 0};
    // Differs from `commit` only in its service. The rule tells the two apart: a flush made by the
    // replace does not stand in for the writer's own commit.
    const DurableStep flushByReplace{Kind::CommitFile, Call::Replace, newFile, {}, 0};
    const DurableStep rename{Kind::Rename, Call::Replace, newFile, library, 0};
    const DurableStep folderCommit{Kind::CommitFolder, Call::Replace, folder, {}, 0};
    // A rename that does not end at the library, so it must neither count as the replace nor spoil
    // one.
    const DurableStep otherRename{Kind::Rename, Call::Rename, folder / "X", folder / "Y", 0};
    struct Case {
        const char* name;
        std::vector<DurableStep> steps;
        bool safe;
    };
    // Each unsafe case breaks one condition. In "written after its commit", for example, the
    // second write comes after the only commit, so the rename would put uncommitted bytes in place
    // of the library.
    const std::vector<Case> cases = {
        {"written, committed, renamed, the folder committed",
         {write, commit, flushByReplace, rename, folderCommit},
         true},
        {"other steps around it", {otherRename, write, write, commit, rename, folderCommit}, true},
        {"flushed only by the replace, never committed by its writer",
         {write, flushByReplace, rename, folderCommit},
         false},
        {"renamed before its commit", {write, rename, commit, folderCommit}, false},
        {"written after its commit", {write, commit, write, rename, folderCommit}, false},
        {"no commit of the folder", {write, commit, rename}, false},
        {"the folder committed only before the rename",
         {write, commit, folderCommit, rename},
         false},
        {"replaced twice", {write, commit, rename, folderCommit, rename, folderCommit}, false},
        {"never replaced", {write, commit, otherRename, folderCommit}, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(bool(support::replacedSafely(k.steps, library)), k.safe) << k.name;
}

}  // namespace
