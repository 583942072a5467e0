// extract: blocks written back out as the font files they were added from.
#include <array>

#include "cli/Commands.h"
#include "cli/NewFile.h"
#include "cli/Words.h"
#include "library/Directory.h"
#include "library/FileIo.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// The file name of a block: the font's name with every character but ASCII letters, digits and
// "_" made "_", then "-", the point size, "-", the style with its "+" made "-", and ".fnt"
// ("Times New-Roman", 12, bold+italic -> "Times_New_Roman-12-bold-italic.fnt"). Only letters,
// digits, "_", "-" and "." remain, so the name is good on any file system; the first "-" ends
// the font's part.
std::string fileNameOf(std::span<const uint8_t> fontName, const StoredBlock& block) {
    std::string name;
    for (uint8_t byte : fontName) {
        const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || byte == '_';
        name += kept ? static_cast<char>(byte) : '_';
    }
    if (name.empty()) name.push_back('_');
    std::string style = styleName(block.styleIndex);
    for (char& c : style)
        if (c == '+') c = '-';
    return name + "-" + std::string(library::kSizeLabels[block.sizeIndex]) + "-" + style + ".fnt";
}

// Copies the block's data from the library into a new file at `path`.
bool writeBlock(dos::Dos& d, dos::Handle library, const StoredBlock& block, const fs::path& path,
                std::string& why) {
    std::unique_ptr<NewFile> file = NewFile::begin(path, why);
    if (!file) return false;
    if (!library::seekTo(d, library, block.position + library::kBlockHeaderSize)) {
        why = "the library cannot be read";
        return false;
    }
    std::array<uint8_t, 64 * 1024> buffer{};
    uint32_t remaining = block.length;
    while (remaining > 0) {
        const auto want = static_cast<size_t>(std::min<uint32_t>(remaining, buffer.size()));
        if (!library::readFully(d, library, std::span(buffer).first(want))) {
            why = "the library cannot be read";
            return false;
        }
        if (!file->write(std::span(buffer).first(want), why)) return false;
        remaining -= static_cast<uint32_t>(want);
    }
    return file->finish(why);
}

}  // namespace

int extractCommand(Run& run, const Arguments& arguments) {
    const std::string_view path = arguments.operands[0];
    const std::optional<std::string_view> font = arguments.value("--font");
    std::optional<uint8_t> size, style;
    if (std::optional<std::string_view> given = arguments.value("--size")) {
        size = sizeIndexOf(*given);
        if (!size) return run.usageError(sizeFault());
    }
    if (std::optional<std::string_view> given = arguments.value("--style")) {
        style = styleIndexOf(*given);
        if (!style) return run.usageError(kStyleFault);
    }
    const std::optional<std::string_view> into = arguments.value("--into");

    Session session(run.hook);
    dos::Dos& d = session.dos();
    std::string why;
    const std::optional<OpenLibrary> opened = openForReading(session, path, why);
    if (!opened) return run.fail(path, why);
    Contents contents;
    int status = kSuccess;
    if (std::optional<std::string> unread = readContents(session, *opened, contents)) {
        status = run.fail(path, *unread);
    } else if (contents.damage.rule != library::Damage::None) {
        status = run.fail(path, damageText(contents.damage));
    } else {
        size_t chosen = 0;
        for (const StoredBlock& block : contents.blocks) {
            const std::vector<uint8_t>& name = contents.names[block.font - 1u];
            if (font &&
                !std::equal(name.begin(), name.end(), bytesOf(*font).begin(), bytesOf(*font).end()))
                continue;
            if ((size && block.sizeIndex != *size) || (style && block.styleIndex != *style))
                continue;
            if (run.signals.stopRequested()) break;
            ++chosen;
            const fs::path out = into ? fs::path(*into) / fileNameOf(name, block)
                                      : fs::path(fileNameOf(name, block));
            if (!writeBlock(d, opened->handle, block, out, why)) {
                run.error(out.string(), why);
                status = kFailure;
                continue;
            }
            run.say() << printable(out.string()) << "\n";
        }
        if (chosen == 0 && (font || size || style))
            status = run.fail(path, "holds no block of that font, size and style");
    }
    d.close(opened->handle);
    return status;
}

}  // namespace cli
