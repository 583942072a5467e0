// Writes a few small, well-formed libraries into a folder, as the fuzzer's first inputs.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/Format.h"

namespace {

// One block to place: `font` must lie between 1 and the library's font count, since it selects the
// directory entry that receives the block's offset. `length` counts the data alone, without the
// block header, and may be 0.
struct SeedBlock {
    uint8_t font;  // from 1
    uint8_t sizeIndex;
    uint8_t styleIndex;
    uint32_t length;
};

// The bytes of a library with `fonts` fonts and `blocks` in file order.
std::vector<uint8_t> makeLibrary(const char* signature, uint8_t fonts,
                                 const std::vector<SeedBlock>& blocks) {
    // The header and the whole directory come first, zeroed, so the first block starts right
    // behind them and a size and style without a block keeps offset 0.
    std::vector<uint8_t> file(library::kHeaderSize + library::kEntrySize * fonts, 0);
    std::copy(signature, signature + 3, file.begin());
    file[3] = fonts;
    for (uint8_t f = 0; f < fonts; ++f) {
        const size_t name = library::kHeaderSize + library::kEntrySize * f + 1;
        // The zeros already behind this letter end the name; eight fonts get A to H.
        file[name] = static_cast<uint8_t>('A' + f);
    }
    for (const SeedBlock& b : blocks) {
        // Taken before the file grows: the current end is where this block's header will start.
        const auto position = static_cast<uint32_t>(file.size());
        const size_t field = library::kHeaderSize + library::kEntrySize * (b.font - 1u) +
                             library::offsetField(b.sizeIndex, b.styleIndex);
        le::putDword(file, field, position);
        // Header and data are both filled with the low byte of the length, then the header is
        // overwritten. Growing may move the vector's storage, so the span below is made only
        // afterwards.
        file.resize(file.size() + library::kBlockHeaderSize + b.length,
                    static_cast<uint8_t>(b.length));
        library::BlockHeader header{position + library::kBlockHeaderSize, 7, 0, b.length};
        header.encode(std::span(file).subspan(position, library::kBlockHeaderSize));
    }
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    // The third seed puts font 2's block, which has no data, between two blocks of font 1, so file
    // order differs from directory order.
    const std::vector<std::vector<uint8_t>> seeds = {
        makeLibrary("MLC", 0, {}),
        makeLibrary("A&C", 1, {{1, 2, 3, 5}}),
        makeLibrary("MLC", 2, {{1, 0, 0, 3}, {2, 3, 1, 0}, {1, 0, 5, 8}}),
        makeLibrary("MLC", 3, {{1, 13, 7, 2}, {2, 1, 2, 4}, {3, 7, 0, 1}, {2, 1, 3, 6}}),
        makeLibrary("A&C", 8,
                    {{1, 0, 0, 1},
                     {2, 0, 0, 1},
                     {3, 0, 0, 1},
                     {4, 0, 0, 1},
                     {5, 0, 0, 1},
                     {6, 0, 0, 1},
                     {7, 0, 0, 1},
                     {8, 0, 0, 1}}),
    };
    for (size_t i = 0; i < seeds.size(); ++i) {
        // Opening truncates, so a second run replaces the seeds of the first.
        std::ofstream out(folder / ("seed" + std::to_string(i) + ".fnt"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seeds[i].data()),
                  static_cast<std::streamsize>(seeds[i].size()));
        if (!out) return 1;
    }
    return 0;
}
