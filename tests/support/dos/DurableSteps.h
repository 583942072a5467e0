// The order in which a rewrite must put a new file in the place of an old one, checked on the
// durable steps a FaultPlan saw: the new file complete and committed by its writer before it
// replaces the old one, and the folder committed after.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos/Hook.h"

namespace support {

// "write 470 bytes to /tmp/x/QUENDAL/0000002A by Write", one step a line.
std::string describe(const dos::DurableStep& step);
std::string describe(const std::vector<dos::DurableStep>& steps);

// Whether `steps` replace the host file `target` safely: exactly one rename puts a new file in
// its place; every write to that file comes before a commit of it by the commit service (68h),
// which comes before the rename; and the rename is followed by a commit of `target`'s folder.
::testing::AssertionResult replacedSafely(const std::vector<dos::DurableStep>& steps,
                                          const std::filesystem::path& target);

}  // namespace support
