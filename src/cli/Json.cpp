/*
 * Carries arbitrary bytes through JSON strings and back, and turns documents into text.
 */
#include "cli/Json.h"

namespace cli {

Json byteString(std::span<const uint8_t> bytes) {
    std::string utf8;
    utf8.reserve(bytes.size());
    for (uint8_t byte : bytes) {
        if (byte < 0x80) {
            utf8 += static_cast<char>(byte);
        } else {
            // 0xE9 becomes 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

Json byteString(std::string_view bytes) {
    return byteString(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::string> jsonBytes(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    const std::string& utf8 = value.get_ref<const std::string&>();
    std::string bytes;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<uint8_t>(utf8[i]);
        if (byte < 0x80) {
            bytes += static_cast<char>(byte);
        } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size()) {
            // The way back: 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9. Lead bytes above 0xC3 would
            // start characters past U+00FF and are refused.
            bytes +=
                static_cast<char>(((byte & 0x03) << 6) | (static_cast<uint8_t>(utf8[++i]) & 0x3F));
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

// dump throws on a string that is not valid UTF-8, so raw bytes have to pass through byteString
// before they enter a document.
std::string jsonText(const Json& document, int indent) {
    // Written in ASCII alone, every character from DEL up is an escape, as the controls below
    // the blank are.
    return document.dump(indent, ' ', true);
}

}  // namespace cli
