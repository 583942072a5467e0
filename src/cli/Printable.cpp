#include "cli/Printable.h"

#include <cstdint>

namespace cli {

namespace {

std::string hexByte(uint8_t byte) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    return {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

// The length of the whole UTF-8 character of U+00A0 or above that starts `text`; 0 when it
// starts with none (a C1 control, a byte that is no part of UTF-8, a sequence cut short).
size_t characterLength(std::string_view text) {
    const auto byte = static_cast<uint8_t>(text[0]);
    const size_t length = byte >= 0xF0 && byte <= 0xF4   ? 4
                          : byte >= 0xE0 && byte <= 0xEF ? 3
                          : byte >= 0xC2 && byte <= 0xDF ? 2
                                                         : 0;
    if (length == 0 || length > text.size()) return 0;
    uint32_t code = byte & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<uint8_t>(text[k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    const uint32_t least = length == 2 ? 0xA0 : length == 3 ? 0x800 : 0x10000;
    const bool sound = code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    return sound ? length : 0;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string shown;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (byte == '\\') {
            shown += "\\\\";
            ++i;
        } else if (byte >= 0x20 && byte < 0x7F) {
            shown += static_cast<char>(byte);
            ++i;
        } else if (const size_t length = characterLength(text.substr(i)); length > 0) {
            shown.append(text.substr(i, length));
            i += length;
        } else {
            shown += hexByte(byte);
            ++i;
        }
    }
    return shown;
}

}  // namespace cli
