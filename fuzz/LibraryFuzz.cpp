// Feeds arbitrary bytes, as a library file, to the reading side: the damaged check, the
// directory, the sizes of every font and the block of every size and style. A sound library is
// also loaded for a rewrite and written back, which must give the same bytes. The library needs
// nothing but the operating system's services: no screen, no host.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dos/Dos.h"
#include "library/Directory.h"
#include "library/Library.h"
#include "library/Rewrite.h"

namespace {

namespace fs = std::filesystem;

// The one folder of the run, drive C:: the dos layer reaches files only through host folders,
// so each input is written into it as LIB.FNT in place of the last, and a rewrite leaves
// nothing else there.
class RunFolder {
  public:
    RunFolder() {
        std::string pattern = (fs::temp_directory_path() / "glyphary-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) abort();
        path_ = pattern;
    }
    ~RunFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stops the run on a broken promise of the reading side, naming it.
void check(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", promise);
    abort();
}

// Every size of every font, with every combination of marked styles, names a block inside the
// file whose header lies where a directory offset says.
void browseEveryBlock(library::Library& lib, dos::Handle handle, size_t fileSize) {
    const uint8_t fonts = lib.state.header.fontCount();
    for (uint16_t f = 1; f <= fonts; ++f) {
        library::SizeList sizes = library::listSizes(lib, f);
        check(sizes.sizeCount >= 1 && sizes.fontZoneRows == fonts, "every font lists a size");
        library::FontEntry entry = lib.state.directory.entry(f);
        for (uint8_t k = 1; k <= sizes.sizeCount; ++k) {
            const uint8_t sizeIndex = library::findSizeSlot(entry, k);
            check(sizeIndex == sizes.sizeIndexes[k - 1u], "findSizeSlot agrees with listSizes");
            for (uint8_t bits = 1; bits < 16; ++bits) {
                library::BlockLocation found = library::findBlock(lib, handle, f, k, bits).value;
                check(found.dataOffset >= library::kBlockHeaderSize, "a block is found");
                check(found.dataOffset <= fileSize && found.length <= fileSize - found.dataOffset,
                      "the block lies in the file");
                bool named = false;
                for (uint32_t s = 0; s < library::kStyleCount; ++s)
                    named = named || entry.blockOffset(sizeIndex, s) + library::kBlockHeaderSize ==
                                         found.dataOffset;
                check(named, "the block is one the size names");
            }
        }
    }
}

// The names in the folder, to see that a run leaves nothing behind for the next input.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const RunFolder folder;
    {
        std::ofstream out(folder.path() / "LIB.FNT", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        check(static_cast<bool>(out), "the input is written");
    }
    // 64 KiB free is room enough for the largest directory and table an input can hold.
    dos::Dos dos({{'C', folder.path()}}, 'C', {.freeParagraphs = 4096, .programParagraphs = 256});
    // As at start-up: the program's block gives its memory back.
    dos.resize(dos.programSegment(), dos.programParagraphs());
    library::Library lib{dos};
    library::setPath(lib.state.libraryPath, "C:\\LIB.FNT");
    lib.state.scratchName[0] = 'C';
    const uint32_t freeBefore = dos.largestFreeParagraphs();

    dos::Result<dos::Handle> opened = dos.open("C:\\LIB.FNT", dos::Access::Read);
    check(opened.ok(), "the input opens");
    const bool damaged = library::isDamaged(dos, opened.value);
    check(!damaged || size >= library::kHeaderSize, "a short file is not damaged");
    const uint8_t fonts = size >= library::kHeaderSize ? data[3] : 0;
    check(dos.seek(opened.value, 0, dos::SeekFrom::Start).ok(), "the input seeks");
    library::Status status = library::readDirectory(lib, opened.value).status;
    if (damaged) {
        check(status == library::Status::Damaged, "damaged, with fonts or without");
    } else {
        check(status == (fonts == 0 ? library::Status::NoFonts : library::Status::Done),
              "no fonts or loaded");
    }
    if (status == library::Status::Done) browseEveryBlock(lib, opened.value, size);
    library::releaseDirectory(lib);
    check(!lib.state.directory && dos.largestFreeParagraphs() == freeBefore,
          "browsing holds nothing after it");
    dos.close(opened.value);

    // A file shorter than a header is written back as a whole header, so it is left out here.
    if (!damaged && size >= library::kHeaderSize) {
        // Loaded whole and written back unchanged, a sound library is the same bytes again.
        check(library::loadForRewrite(lib) == library::Status::Done, "a sound library loads");
        check(library::writeLibraryFile(lib) == library::Status::Done,
              "a loaded library is written");
        library::releaseRewriteState(lib);
        check(readFile(folder.path() / "LIB.FNT") == std::vector<uint8_t>(data, data + size),
              "written back unchanged");
        check(dos.largestFreeParagraphs() == freeBefore, "the rewrite holds nothing after it");
    }
    check(dos.openHandleCount() == 0, "no file stays open");
    check(namesIn(folder.path()) == std::vector<std::string>{"LIB.FNT"},
          "nothing but the library is left");
    return 0;
}
