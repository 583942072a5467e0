#include "host/KeyScriptEvents.h"

#include <gtest/gtest.h>

#include <utility>
#include <variant>

#include "platform/KeyScript.h"

namespace support {

std::optional<std::vector<host::InputEvent>> readKeyScript(std::string_view script) {
    platform::KeyScript parsed = platform::parseKeyScript(script);
    if (const auto* error = std::get_if<platform::KeyScriptError>(&parsed)) {
        ADD_FAILURE() << "key script line " << error->line << ": " << error->message;
        return std::nullopt;
    }
    return std::get<std::vector<host::InputEvent>>(std::move(parsed));
}

std::vector<host::InputEvent> scriptEvents(std::string_view script) {
    return readKeyScript(script).value_or(std::vector<host::InputEvent>{});
}

}  // namespace support
