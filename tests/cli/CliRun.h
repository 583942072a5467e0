// The real binary on temporary folders, for the command line's tests: each run has a TMPDIR of
// its own, so a test sees that a command leaves nothing of its own behind.
//
//   clitest::Cli cli;
//   cli.folder.write("a.fnt", support::LibraryBuilder().bytes());
//   terminal::ProcessResult r = cli.run({"check", "a.fnt"});
//   EXPECT_EQ(r.out, "a.fnt: sound\n");
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dos/TempFolder.h"
#include "library/LibraryBuilder.h"
#include "terminal/Process.h"

namespace clitest {

struct Cli {
    support::TempFolder folder;  // the current folder of every run
    support::TempFolder tmp;     // its TMPDIR

    // Runs glyphary with `arguments` in `folder`.
    terminal::ProcessResult run(const std::vector<std::string>& arguments) const;
    // Whether the runs so far left anything in TMPDIR.
    bool leftovers() const { return !tmp.list().empty(); }
};

// Writes the benchmark's large library, 7 fonts (or `fonts`) of 112 blocks of 65,000 bytes
// (about 51 MB), a block at a time.
void writeLargeLibrary(const std::filesystem::path& path, uint16_t fonts = 7);

// A library of `count` fonts named F1, F2, ..., each with one 12-point normal block.
support::LibraryBuilder fonts(size_t count, std::string_view signature = "MLC");

// Runs the interactive program on drive C: (host folder `drive`, the host's drive) with the key
// script `keys`; its exit status.
int runInteractive(const support::TempFolder& drive, std::string_view keys);

// Add A Font's answers, as the key script gives them.
struct AddAnswers {
    bool question = false;  // the library holds fonts, so the new-size question comes
    uint16_t font = 0;      // 0: New Font; else New Size/Style of that font (from 1)
    bool formOpens = true;  // false: the add ends before the form
    std::string name;       // typed in place of the name the form starts with
    int sizeIndex = -1;     // -1: left open
    uint8_t styleIndex = 0;
    uint8_t proportional = 0;  // 1 Yes, 2 No, 0 left open
    uint8_t print = 0;         // 7 Yes, 8 No, 0 left open
};

// The key script of Add A Font with the source C:\SRC.FNT (the only file in C:\ besides the
// QUENDAL folder), the form filled by clicks; the program is then ended, whatever came of it.
std::string addKeys(const AddAnswers& answers);

// The key script of Remove A Font choosing font `font`, its `k`-th size and its first style
// shown, answered " Yes".
std::string removeKeys(uint16_t font, uint8_t k);

// The key script of Remove All Fonts answered " Yes".
std::string removeAllKeys();

}  // namespace clitest
