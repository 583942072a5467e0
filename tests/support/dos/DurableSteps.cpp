/*
 * Puts durable steps into words and judges whether their order replaces a file safely.
 * replacedSafely() finds the single rename onto the target, looks before it for the new file's
 * commit, then looks for writes after that commit and for a folder commit after the rename. Each
 * failure carries the full list of steps, so a test shows where the order broke.
 */
#include "dos/DurableSteps.h"

#include "dos/FaultPlan.h"

#include <algorithm>
#include <optional>

namespace support {
namespace {

namespace fs = std::filesystem;
using Kind = dos::DurableStep::Kind;

// Paths as the steps give them may run through symbolic links (the temporary folder's parent);
// the steps are compared by where they lead. A renamed file's old name leads nowhere any more,
// so only the folders are followed.
fs::path realFolder(const fs::path& folder) {
    // weakly_canonical accepts a path whose last parts do not exist. On an error it returns an
    // empty path, and the folder is then compared as given.
    std::error_code ignored;
    fs::path real = fs::weakly_canonical(folder, ignored);
    return real.empty() ? folder : real;
}
fs::path real(const fs::path& path) {
    return realFolder(path.parent_path()) / path.filename();
}

}  // namespace

std::string describe(const dos::DurableStep& step) {
    std::string text;
    switch (step.kind) {
        case Kind::Write:
            text = "write " + std::to_string(step.bytes) + " bytes to " + step.path.string();
            break;
        case Kind::CommitFile:
            text = "commit " + step.path.string();
            break;
        case Kind::Rename:
            text = "rename " + step.path.string() + " to " + step.to.string();
            break;
        case Kind::CommitFolder:
            text = "commit the folder " + step.path.string();
            break;
        case Kind::Link:
            text = "link " + step.path.string() + " as " + step.to.string();
            break;
    }
    return text + " by " + nameOf(step.service);
}

std::string describe(const std::vector<dos::DurableStep>& steps) {
    std::string text;
    for (const dos::DurableStep& step : steps)
        text += "  " + describe(step) + "\n";
    return text;
}

::testing::AssertionResult replacedSafely(const std::vector<dos::DurableStep>& steps,
                                          const fs::path& target) {
    const fs::path wanted = real(target);
    auto failure = [&](const std::string& why) {
        return ::testing::AssertionFailure() << why << "\nthe durable steps:\n" << describe(steps);
    };
    std::optional<size_t> rename;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].kind != Kind::Rename || real(steps[i].to) != wanted) continue;
        if (rename) return failure(wanted.string() + " was replaced more than once");
        rename = i;
    }
    if (!rename) return failure("nothing took the place of " + wanted.string());
    // The steps before the rename know the new file by this name, the rename's source.
    const fs::path newFile = real(steps[*rename].path);

    std::optional<size_t> committed;  // the writer's last commit before the rename
    for (size_t i = 0; i < *rename; ++i) {
        const dos::DurableStep& s = steps[i];
        if (real(s.path) != newFile) continue;
        // Commits by other services do not count. A later match overwrites an earlier one: with
        // commits at 1 and 3 and the rename at 4, committed ends as 3.
        if (s.kind == Kind::CommitFile && s.service == dos::Call::Commit) committed = i;
    }
    if (!committed) return failure(newFile.string() + " was not committed before the rename");
    // Write, commit, write, commit, rename passes, since only the last commit matters; write,
    // commit, write, rename fails on the second write. The scan runs on past the rename to the
    // end.
    for (size_t i = *committed + 1; i < steps.size(); ++i) {
        if (steps[i].kind == Kind::Write && real(steps[i].path) == newFile)
            return failure(newFile.string() +
                           " was written after its commit: " + describe(steps[i]));
    }
    // Starts one past the rename, as an earlier folder commit cannot cover the new name. With the
    // rename as the last step the range is empty and any_of gives false.
    const bool folderCommitted = std::any_of(
        steps.begin() + static_cast<std::ptrdiff_t>(*rename) + 1, steps.end(),
        [&](const dos::DurableStep& s) {
            // The step's path is the folder itself, so it is resolved whole; real() would leave
            // its last part unfollowed.
            return s.kind == Kind::CommitFolder && realFolder(s.path) == wanted.parent_path();
        });
    if (!folderCommitted)
        return failure("the folder of " + wanted.string() + " was not committed after the rename");
    return ::testing::AssertionSuccess();
}

}  // namespace support
