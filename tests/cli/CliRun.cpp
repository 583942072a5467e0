#include "CliRun.h"

#include <array>
#include <fstream>

#include "common/LittleEndian.h"
#include "library/LibraryBuilder.h"

namespace clitest {

terminal::ProcessResult Cli::run(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command = {"env", "TMPDIR=" + tmp.path().string(), GLYPHARY_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return terminal::runProcess(command, folder.path());
}

void writeLargeLibrary(const std::filesystem::path& path, uint16_t fonts) {
    support::LibraryBuilder directory;
    for (uint16_t f = 1; f <= fonts; ++f)
        directory.font("Font " + std::to_string(f));
    std::vector<uint8_t> head = directory.bytes();
    uint32_t position = static_cast<uint32_t>(head.size());
    std::vector<uint8_t> blocks;
    std::ofstream out(path, std::ios::binary);
    const std::vector<uint8_t> data = support::patternData(65000, 1);
    for (uint32_t k = 0; k < 112; ++k)
        for (uint16_t f = 1; f <= fonts; ++f) {
            le::putDword(head, 10 + 470 * (f - 1u) + library::offsetField(k / 8, k % 8), position);
            std::array<uint8_t, 11> header{};
            library::BlockHeader{position + 11, 0, 0, 65000}.encode(header);
            blocks.insert(blocks.end(), header.begin(), header.end());
            blocks.insert(blocks.end(), data.begin(), data.end());
            position += 65011;
        }
    out.write(reinterpret_cast<const char*>(head.data()),
              static_cast<std::streamsize>(head.size()));
    out.write(reinterpret_cast<const char*>(blocks.data()),
              static_cast<std::streamsize>(blocks.size()));
}

support::LibraryBuilder fonts(size_t count, std::string_view signature) {
    support::LibraryBuilder b(signature);
    for (size_t f = 1; f <= count; ++f)
        b.font("F" + std::to_string(f))
            .block(static_cast<uint16_t>(f), 3, 0, static_cast<uint32_t>(20 + 3 * f));
    return b;
}

int runInteractive(const support::TempFolder& drive, std::string_view keys) {
    support::TempFolder scripts;
    scripts.write("keys", keys);
    return terminal::runProcess({GLYPHARY_BINARY, "--drive", "C=" + drive.path().string(), "--keys",
                                 (scripts / "keys").string()})
        .status;
}

namespace {

std::string click(int row, int column) {
    return "click " + std::to_string(row) + " " + std::to_string(column) + "\n";
}

}  // namespace

std::string addKeys(const AddAnswers& a) {
    // Add A Font; in C:\ the list shows QUENDAL first, then SRC.FNT.
    std::string keys = "Down\nEnter\nRight\nEnter\n";
    const uint16_t font = a.font;
    if (a.question) {
        if (font == 0) {
            keys += "Right\nEnter\n";  // New Font
        } else {
            keys += "Enter\n";  // New Size/Style, then the font in Select Font Name
            for (uint16_t f = 1; f < font; ++f)
                keys += "Down\n";
            keys += "Enter\n";
        }
    }
    if (a.formOpens) {
        // The name field: what it starts with goes, the name is typed.
        for (int i = 0; i < 20; ++i)
            keys += "Backspace\n";
        if (!a.name.empty()) keys += "type " + a.name + "\n";
        // The form's grids, clicked: sizes at rows 7 and 9 from column 21, seven to a row;
        // the option grid's items at rows 11 to 17, columns 21 and 42.
        if (a.sizeIndex >= 0) keys += click(7 + 2 * (a.sizeIndex / 7), 21 + 7 * (a.sizeIndex % 7));
        if (a.proportional != 0) keys += click(11, a.proportional == 1 ? 21 : 42);
        if (a.styleIndex == 0) keys += click(13, 21);
        if ((a.styleIndex & 1) != 0) keys += click(13, 42);
        if ((a.styleIndex & 2) != 0) keys += click(15, 21);
        if ((a.styleIndex & 4) != 0) keys += click(15, 42);
        if (a.print != 0) keys += click(17, a.print == 7 ? 21 : 42);
        keys += click(19, 23);  // Continue
    }
    // Esc leaves a message box, then the form, then the menu; those not needed are not read.
    return keys + "Esc\nEsc\nEsc\n";
}

std::string removeKeys(uint16_t font, uint8_t k) {
    std::string keys = "Down\nDown\nEnter\n";  // Remove A Font
    keys += click(7 + 2 * (font - 1), 14);
    keys += click(7 + 2 * ((k - 1) / 2), (k - 1) % 2 == 0 ? 37 : 45);
    keys += click(17, 55);          // Continue
    keys += "Right\nEnter\nEsc\n";  // " Yes", then out of the menu
    return keys;
}

std::string removeAllKeys() {
    return "Down\nDown\nDown\nEnter\nRight\nEnter\nEsc\n";
}

}  // namespace clitest
