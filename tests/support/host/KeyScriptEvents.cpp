#include "host/KeyScriptEvents.h"

#include <gtest/gtest.h>

#include <utility>
#include <variant>

#include "host/KeyScript.h"

namespace support {

std::optional<std::vector<host::InputEvent>> readKeyScript(std::string_view script) {
    host::KeyScript parsed = host::parseKeyScript(script);
    if (const auto* error = std::get_if<host::KeyScriptError>(&parsed)) {
        ADD_FAILURE() << "key script line " << error->line << ": " << error->message;
        return std::nullopt;
    }
    return std::get<std::vector<host::InputEvent>>(std::move(parsed));
}

std::vector<host::InputEvent> scriptEvents(std::string_view script) {
    return readKeyScript(script).value_or(std::vector<host::InputEvent>{});
}

}  // namespace support
