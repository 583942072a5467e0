#include "cli/Printable.h"

#include <cstdint>

namespace cli {

namespace {

std::string hexByte(uint8_t byte) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    return {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

}  // namespace

std::string printable(std::string_view text) {
    const std::string_view bytes = text;
    std::string shown;
    for (size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        if (byte == '\\') {
            shown += "\\\\";
            ++i;
            continue;
        }
        if (byte >= 0x20 && byte < 0x7F) {
            shown += static_cast<char>(byte);
            ++i;
            continue;
        }
        // A whole UTF-8 character of U+00A0 or above stays as it is.
        const size_t length = byte >= 0xF0 && byte <= 0xF4   ? 4
                              : byte >= 0xE0 && byte <= 0xEF ? 3
                              : byte >= 0xC2 && byte <= 0xDF ? 2
                                                             : 0;
        bool whole = length > 0 && i + length <= bytes.size();
        for (size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<uint8_t>(bytes[i + k]) & 0xC0) == 0x80;
        uint32_t code = 0;
        if (whole) {
            code = byte & (0x7Fu >> length);
            for (size_t k = 1; k < length; ++k)
                code = (code << 6) | (static_cast<uint8_t>(bytes[i + k]) & 0x3Fu);
        }
        const uint32_t least = length == 2 ? 0xA0 : length == 3 ? 0x800 : 0x10000;
        if (whole && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
            shown.append(text.substr(i, length));
            i += length;
            continue;
        }
        shown += hexByte(byte);
        ++i;
    }
    return shown;
}

}  // namespace cli
