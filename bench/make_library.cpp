// Writes a large, well-formed font library for the benchmarks, with deterministic bytes:
//
//   make_library OUT FONTS BLOCKS LENGTH [--signature SIG] [--skip FONT:BLOCK]
//
// FONTS fonts (1 to 7) of BLOCKS blocks each (1 to 112: size index BLOCK / 8, style index
// BLOCK % 8) of LENGTH data bytes. Blocks lie in the order block 0 of every font, block 1 of
// every font, and so on. --skip leaves out one block (FONT from 1, BLOCK from 0) as a removal
// would: the library that removing it must give. Writes block by block, so memory stays small.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/Format.h"

namespace {

struct Settings {
    std::string out;
    uint32_t fonts = 0;
    uint32_t blocks = 0;
    uint32_t length = 0;
    std::string signature = "MLC";
    std::optional<std::pair<uint32_t, uint32_t>> skip;  // (font from 1, block from 0)
};

bool number(std::string_view text, uint32_t& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

std::optional<Settings> parse(int argc, char** argv) {
    std::vector<std::string_view> positional;
    Settings s;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if ((a == "--signature" || a == "--skip") && i + 1 < argc) {
            std::string_view v = argv[++i];
            if (a == "--signature") {
                if (v.size() != 3) return std::nullopt;
                s.signature = v;
            } else {
                size_t colon = v.find(':');
                uint32_t font = 0, block = 0;
                if (colon == std::string_view::npos || !number(v.substr(0, colon), font) ||
                    !number(v.substr(colon + 1), block))
                    return std::nullopt;
                s.skip = {font, block};
            }
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 4 || !number(positional[1], s.fonts) ||
        !number(positional[2], s.blocks) || !number(positional[3], s.length))
        return std::nullopt;
    if (s.fonts < 1 || s.fonts > library::kMaxFonts || s.blocks < 1 ||
        s.blocks > library::kOffsetsPerEntry)
        return std::nullopt;
    s.out = positional[0];
    return s;
}

// The data byte at `i` of block `block` of font `font`.
uint8_t dataByte(uint32_t font, uint32_t block, uint32_t i) {
    uint32_t x = (font * 131u + block * 7u + i) * 2654435761u;
    return static_cast<uint8_t>(x >> 24);
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Settings> parsed = parse(argc, argv);
    if (!parsed) {
        std::fprintf(stderr,
                     "usage: make_library OUT FONTS(1-7) BLOCKS(1-112) LENGTH [--signature SIG] "
                     "[--skip FONT:BLOCK]\n");
        return 2;
    }
    const Settings& s = *parsed;
    auto skipped = [&s](uint32_t font, uint32_t block) {
        return s.skip && s.skip->first == font && s.skip->second == block;
    };
    // A font whose only block is skipped leaves the directory.
    std::vector<uint32_t> kept;  // font numbers as they were, in directory order
    for (uint32_t f = 1; f <= s.fonts; ++f)
        if (!(s.blocks == 1 && skipped(f, 0))) kept.push_back(f);

    std::vector<uint8_t> head(library::kHeaderSize + library::kEntrySize * kept.size(), 0);
    std::copy(s.signature.begin(), s.signature.end(), head.begin());
    head[3] = static_cast<uint8_t>(kept.size());
    for (size_t e = 0; e < kept.size(); ++e) {
        const std::string name = "Bench Font " + std::to_string(kept[e]);
        std::copy(name.begin(), name.end(),
                  head.begin() +
                      static_cast<std::ptrdiff_t>(library::kHeaderSize + library::kEntrySize * e +
                                                  library::kEntryNameOffset));
    }
    uint64_t position = head.size();
    for (uint32_t b = 0; b < s.blocks; ++b) {
        for (size_t e = 0; e < kept.size(); ++e) {
            if (skipped(kept[e], b)) continue;
            const size_t entry = library::kHeaderSize + library::kEntrySize * e;
            le::putDword(head, entry + library::offsetField(b / 8, b % 8),
                         static_cast<uint32_t>(position));
            position += library::kBlockHeaderSize + s.length;
        }
    }
    if (position > 0xFFFFFFFFu) {
        std::fprintf(stderr, "make_library: more than 4 GiB\n");
        return 2;
    }

    std::ofstream out(s.out, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(head.data()),
              static_cast<std::streamsize>(head.size()));
    position = head.size();
    std::vector<uint8_t> block(library::kBlockHeaderSize + s.length);
    for (uint32_t b = 0; b < s.blocks; ++b) {
        for (uint32_t f : kept) {
            if (skipped(f, b)) continue;
            library::BlockHeader header{static_cast<uint32_t>(position) + library::kBlockHeaderSize,
                                        7, 0, s.length};
            header.encode(block);
            for (uint32_t i = 0; i < s.length; ++i)
                block[library::kBlockHeaderSize + i] = dataByte(f, b, i);
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(block.size()));
            position += block.size();
        }
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_library: cannot write %s\n", s.out.c_str());
        return 1;
    }
    return 0;
}
