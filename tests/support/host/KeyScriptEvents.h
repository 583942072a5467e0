// The one reader of key scripts for the rigs: the launcher's parser, with a script that does not
// parse failing the test that gave it.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "host/Backend.h"

namespace support {

// The events of `script` (the launcher's --keys format). A script that does not parse fails the
// test, with its line and what is wrong there, and gives nullopt.
std::optional<std::vector<host::InputEvent>> readKeyScript(std::string_view script);
// The same, with no events at all for a script that does not parse.
std::vector<host::InputEvent> scriptEvents(std::string_view script);

}  // namespace support
