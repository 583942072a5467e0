// extract under failing calls, a full disk and power cuts, run in this process with a fault plan
// on the command's dos layer and its new files: at every moment, a file under a name extract
// gives is complete, its bytes flushed before it took the name, and a path printed stands with
// its folder flushed; nothing else of extract's is left in the folder.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "cli/Cli.h"
#include "dos/DurableSteps.h"
#include "dos/FaultSweep.h"
#include "dos/TempFolder.h"
#include "library/LibraryBuilder.h"

namespace {

namespace fs = std::filesystem;
using Kind = dos::DurableStep::Kind;
using support::LibraryBuilder;

struct Outcome {
    int status = -1;
    std::string out, err;
    std::vector<std::string> files;  // what the folder holds at the end
};

const LibraryBuilder& sample() {
    static const LibraryBuilder library = [] {
        LibraryBuilder b;
        b.font("Roman").font("Swiss").block(1, 0, 0, 300).block(2, 2, 1, 70000).block(1, 3, 0, 0);
        b.block(2, 5, 7, 11);
        return b;
    }();
    return library;
}

// The bytes each file extract makes must hold, by its name.
const std::map<std::string, std::vector<uint8_t>>& expected() {
    static const std::map<std::string, std::vector<uint8_t>> files = {
        {"Roman-8-normal.fnt", sample().blocks()[0].data},
        {"Swiss-10-bold.fnt", sample().blocks()[1].data},
        {"Roman-12-normal.fnt", sample().blocks()[2].data},
        {"Swiss-16-bold-italic-underline.fnt", sample().blocks()[3].data},
    };
    return files;
}

// What a power cut at this moment would leave, held against the rules: every file under a name
// is complete and was flushed before it took the name; every path printed had its folder
// flushed after it took its name.
void lookAtTheDisk(const support::TempFolder& folder, const std::ostringstream& out,
                   const support::FaultPlan& plan) {
    const std::vector<dos::DurableStep>& steps = plan.steps();
    for (const std::string& name : folder.list("out")) {
        SCOPED_TRACE(name + "\n" + support::describe(steps));
        const auto want = expected().find(name);
        ASSERT_NE(want, expected().end()) << "a file extract does not make";
        EXPECT_EQ(folder.read("out/" + name), want->second) << "not complete";
        auto link = std::find_if(steps.begin(), steps.end(), [&](const dos::DurableStep& s) {
            return s.kind == Kind::Link && s.to.filename() == name;
        });
        ASSERT_NE(link, steps.end()) << "named by no link";
        EXPECT_TRUE(std::any_of(steps.begin(), link, [&](const dos::DurableStep& s) {
            return s.kind == Kind::CommitFile && s.path == link->path;
        })) << "named before it was flushed";
    }
    std::istringstream printed(out.str());
    for (std::string line; std::getline(printed, line);) {
        SCOPED_TRACE(line + "\n" + support::describe(steps));
        auto link = std::find_if(steps.begin(), steps.end(), [&](const dos::DurableStep& s) {
            return s.kind == Kind::Link && s.to == fs::path(line);
        });
        ASSERT_NE(link, steps.end()) << "printed, never named";
        EXPECT_TRUE(std::any_of(link, steps.end(), [&](const dos::DurableStep& s) {
            return s.kind == Kind::CommitFolder && fs::path(line).parent_path() == s.path;
        })) << "printed before its folder was flushed";
    }
}

Outcome runOnce(support::FaultPlan& plan) {
    support::TempFolder folder;
    folder.write("lib.fnt", sample().bytes());
    folder.makeFolder("out");
    std::ostringstream out, err;
    plan.onPowerCut([&] { lookAtTheDisk(folder, out, plan); });
    const std::string library = (folder / "lib.fnt").string(), into = (folder / "out").string();
    const std::vector<std::string_view> arguments = {"extract", library, "--into", into};
    Outcome o;
    o.status = cli::runCommand(arguments, out, err, &plan);
    o.out = out.str();
    o.err = err.str();
    lookAtTheDisk(folder, out, plan);
    o.files = folder.list("out");
    // A path printed is one of the files there.
    std::istringstream printed(o.out);
    for (std::string line; std::getline(printed, line);)
        EXPECT_TRUE(fs::exists(line)) << line;
    return o;
}

TEST(ExtractFaults, TheCleanRunFlushesEveryFileOnceThenNamesThemThenFlushesTheFolderOnce) {
    support::FaultSweep<Outcome> sweep(runOnce);
    const Outcome& o = sweep.clean();
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.files.size(), expected().size());
    std::vector<Kind> kinds;
    for (const dos::DurableStep& step : sweep.trace().steps)
        if (step.kind != Kind::Write) kinds.push_back(step.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::CommitFile, Kind::CommitFile, Kind::CommitFile,
                                        Kind::CommitFile, Kind::Link, Kind::Link, Kind::Link,
                                        Kind::Link, Kind::CommitFolder}))
        << support::describe(sweep.trace().steps);
}

// A power cut at any step: checked as the run reaches each call.
TEST(ExtractFaults, APowerCutAnywhereLeavesNoFileUnderItsNameThatIsNotComplete) {
    support::FaultSweep<Outcome> sweep(runOnce);
    sweep.crashAtEachCall(
        [](const Outcome&, const support::Planted&, const support::FaultPlan&) {});
}

// A failed call, a failed flush or a full disk: what fails is told, and what stands is whole.
TEST(ExtractFaults, AFailureIsToldAndLeavesOnlyWholeFiles) {
    support::FaultSweep<Outcome> sweep(runOnce);
    auto check = [](const Outcome& o, const support::Planted&, const support::FaultPlan&) {
        const bool all = o.files.size() == expected().size();
        EXPECT_TRUE(o.status == 0 ? all && o.err.empty() : o.status == 1 && !o.err.empty())
            << "status " << o.status << ", " << o.err;
    };
    sweep.failEachCall(
        support::Persist::EveryKind, [](dos::Call) { return dos::kGeneralFailure; }, check);
    sweep.fillTheDiskAtEachWrite(check);
    for (const Kind kind : {Kind::CommitFile, Kind::Link, Kind::CommitFolder}) {
        SCOPED_TRACE(static_cast<int>(kind));
        support::FaultPlan plan;
        plan.failStep(kind, dos::kWriteFault);
        const Outcome o = runOnce(plan);
        EXPECT_EQ(o.status, 1);
        // A name that might not last is taken back with its file.
        EXPECT_EQ(o.files, std::vector<std::string>{});
        EXPECT_EQ(o.out, "");
    }
}

}  // namespace
