// Writes the library that adding a source file as a new font must give, for the benchmarks:
//
//   add_expected LIBRARY SOURCE OUT NAME SIZE STYLE PRINT
//
// LIBRARY is a well-formed library of at most 6 fonts; the new font NAME comes last in the
// directory with one block, SIZE (size index 0-13) and STYLE (style index 0-7), whose data is
// SOURCE whole and whose print flag is PRINT. Every old block moves 470 bytes further. Streams the
// blocks through a small buffer, so memory stays small whatever the library's size.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "library/Format.h"

namespace {

bool number(std::string_view text, uint32_t& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

bool readExactly(std::ifstream& in, std::vector<uint8_t>& bytes) {
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<size_t>(in.gcount()) == bytes.size();
}

void write(std::ofstream& out, const std::vector<uint8_t>& bytes, size_t count) {
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(count));
}

// Copies `count` bytes from `in` to `out`; false when `in` ends first.
bool copy(std::ifstream& in, std::ofstream& out, uint64_t count) {
    std::vector<uint8_t> buffer(1 << 16);
    while (count > 0) {
        const auto want = static_cast<size_t>(std::min<uint64_t>(count, buffer.size()));
        in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(want));
        if (static_cast<size_t>(in.gcount()) != want) return false;
        write(out, buffer, want);
        count -= want;
    }
    return true;
}

int fail(const char* what) {
    std::fprintf(stderr, "add_expected: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t size = 0, style = 0, print = 0;
    if (argc != 8 || !number(argv[5], size) || !number(argv[6], style) || !number(argv[7], print) ||
        size >= library::kSizeCount || style >= library::kStyleCount || print > 0xFF ||
        std::string_view(argv[4]).size() >= library::kNameFieldSize) {
        std::fprintf(stderr, "usage: add_expected LIBRARY SOURCE OUT NAME SIZE STYLE PRINT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ifstream source(argv[2], std::ios::binary | std::ios::ate);
    if (!in || !source) return fail("cannot read the library or the source");
    const auto sourceLength = static_cast<uint64_t>(source.tellg());
    source.seekg(0);

    std::vector<uint8_t> header(library::kHeaderSize);
    if (!readExactly(in, header)) return fail("no header");
    const uint32_t fonts = header[3];
    if (fonts >= library::kMaxFonts) return fail("no room for a new font");
    std::vector<uint8_t> directory(size_t{library::kEntrySize} * fonts);
    if (!readExactly(in, directory)) return fail("the directory is cut short");
    directory.resize(size_t{library::kEntrySize} * (fonts + 1), 0);  // the new entry, all zero

    // The old blocks as they lie, so the new one's position is known before anything is written.
    in.seekg(0, std::ios::end);
    const auto oldSize = static_cast<uint64_t>(in.tellg());
    const uint64_t position = oldSize + library::kEntrySize;
    if (position + library::kBlockHeaderSize + sourceLength > 0xFFFFFFFFu)
        return fail("more than 4 GiB");

    for (uint32_t f = 0; f < fonts; ++f)
        for (uint32_t p = 0; p < library::kSizeCount; ++p)
            for (uint32_t s = 0; s < library::kStyleCount; ++s) {
                const size_t at = size_t{library::kEntrySize} * f + library::offsetField(p, s);
                if (uint32_t x = le::getDword(directory, at); x != 0)
                    le::putDword(directory, at, x + library::kEntrySize);
            }
    const size_t entry = size_t{library::kEntrySize} * fonts;
    const std::string_view name = argv[4];
    std::copy(name.begin(), name.end(),
              directory.begin() + static_cast<std::ptrdiff_t>(entry + library::kEntryNameOffset));
    le::putDword(directory, entry + library::offsetField(size, style),
                 static_cast<uint32_t>(position));
    header[3] = static_cast<uint8_t>(fonts + 1);

    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    write(out, header, header.size());
    write(out, directory, directory.size());
    in.seekg(library::kHeaderSize + library::kEntrySize * std::streamoff{fonts});
    std::vector<uint8_t> row(library::kBlockHeaderSize);
    for (uint64_t at = library::kHeaderSize + uint64_t{library::kEntrySize} * fonts;
         at < oldSize;) {
        if (!readExactly(in, row)) return fail("a block header is cut short");
        library::BlockHeader block = library::BlockHeader::decode(row);
        block.dataOffset += library::kEntrySize;
        block.encode(row);
        write(out, row, row.size());
        if (!copy(in, out, block.length)) return fail("a block is cut short");
        at += library::kBlockHeaderSize + uint64_t{block.length};
    }
    library::BlockHeader added{static_cast<uint32_t>(position) + library::kBlockHeaderSize,
                               static_cast<uint8_t>(print), 0, static_cast<uint32_t>(sourceLength)};
    added.encode(row);
    write(out, row, row.size());
    if (!copy(source, out, sourceLength)) return fail("the source changed");
    out.close();
    if (!out) return fail("cannot write the result");
    return 0;
}
