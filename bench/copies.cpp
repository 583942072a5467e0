// Writes many copies of one file for the benchmarks, in one process:
//
//   copies FILE DIR COUNT
//
// DIR/lib1.fnt to DIR/libCOUNT.fnt, each a separate file holding FILE's bytes.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    unsigned count = 0;
    const std::string_view text = argc == 4 ? argv[3] : "";
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (argc != 4 || error != std::errc{} || end != text.data() + text.size()) {
        std::fprintf(stderr, "usage: copies FILE DIR COUNT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    for (unsigned i = 1; i <= count; ++i) {
        const std::string path = std::string(argv[2]) + "/lib" + std::to_string(i) + ".fnt";
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
