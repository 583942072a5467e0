/*
 * Parses a key script and reports a parse error as a non-fatal test failure, so the calling code
 * runs on with nullopt or with an empty list of events.
 */
#include "host/KeyScriptEvents.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/KeyScript.h"

namespace support {

std::optional<std::vector<host::InputEvent>> readKeyScript(std::string_view script) {
    platform::KeyScript parsed = platform::parseKeyScript(script);
    if (!parsed.ok()) {
        ADD_FAILURE() << "key script line " << parsed.why->line << ": " << parsed.why->message;
        return std::nullopt;
    }
    return std::move(parsed.value);
}

std::vector<host::InputEvent> scriptEvents(std::string_view script) {
    return readKeyScript(script).value_or(std::vector<host::InputEvent>{});
}

}  // namespace support
