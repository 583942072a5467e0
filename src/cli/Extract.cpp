// extract: blocks written back out as the font files they were added from.
#include <array>
#include <set>

#include "cli/Commands.h"
#include "cli/Manifest.h"
#include "cli/NewFile.h"
#include "cli/Printable.h"
#include "cli/Progress.h"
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

// A name the run gives no other block: a font name made safe can come out as another's
// ("A B" and "A/B"), and the later block then takes "-2", "-3", ... before ".fnt", which no
// name of the rule ends in.
std::string distinctName(const std::string& name, std::set<std::string>& given) {
    const std::string stem = name.substr(0, name.size() - std::string_view(".fnt").size());
    std::string distinct = name;
    for (unsigned n = 2; !given.insert(distinct).second; ++n)
        distinct = stem + "-" + std::to_string(n) + ".fnt";
    return distinct;
}

// Copies the block's data from the library into the new file `file` of `files`.
bool copyBlock(dos::Dos& d, dos::Handle library, const StoredBlock& block, NewFiles& files,
               size_t file, std::string& why) {
    auto notRead = [&why](dos::Error error) {
        why = "the library cannot be read: " + std::string(dosErrorWords(error));
        return false;
    };
    if (dos::Error e = library::moveTo(d, library, block.position + library::kBlockHeaderSize))
        return notRead(e);
    std::array<uint8_t, 64 * 1024> buffer{};
    uint32_t remaining = block.length;
    while (remaining > 0) {
        const auto want = static_cast<size_t>(std::min<uint32_t>(remaining, buffer.size()));
        if (dos::Error e = library::readWhole(d, library, std::span(buffer).first(want)))
            return notRead(e);
        if (!files.write(file, std::span(buffer).first(want), why)) return false;
        remaining -= static_cast<uint32_t>(want);
    }
    return true;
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
    const Naming naming = arguments.has("--force") ? Naming::Replacing : Naming::Exclusive;
    const std::optional<std::string_view> manifestPath = arguments.value("--manifest");

    Session session(run.hook);
    dos::Dos& d = session.dos();
    std::string why;
    const std::optional<OpenLibrary> opened = openForReading(session, path, why);
    if (!opened) return run.fail(path, why);
    struct Closer {
        dos::Dos& d;
        dos::Handle h;
        ~Closer() { d.close(h); }
    } closer{d, opened->handle};
    Contents contents;
    if (std::optional<std::string> unread = readContents(session, *opened, contents))
        return run.fail(path, *unread);
    if (contents.damage.rule != library::Damage::None)
        return run.fail(path, damageText(contents.damage));
    std::vector<const StoredBlock*> chosen;
    for (const StoredBlock& block : contents.blocks) {
        const std::vector<uint8_t>& name = contents.names[block.font - 1u];
        if (font &&
            !std::equal(name.begin(), name.end(), bytesOf(*font).begin(), bytesOf(*font).end()))
            continue;
        if ((size && block.sizeIndex != *size) || (style && block.styleIndex != *style)) continue;
        chosen.push_back(&block);
    }
    if (chosen.empty())
        return (font || size || style)
                   ? run.fail(path, "holds no block of that font, size and style")
                   : kSuccess;
    // The folder once: one that cannot be had is one fault, not one a file.
    const fs::path folder = into ? fs::path(*into) : fs::path();
    std::unique_ptr<NewFiles> files = NewFiles::in(folder, naming, run.hook, why);
    if (!files) return run.fail(into ? *into : ".", why);
    // The manifest's name is taken first, so that one in use ends the extract at once.
    std::unique_ptr<NewFile> manifest;
    if (manifestPath) {
        manifest = NewFile::begin(*manifestPath, why, run.hook, naming);
        if (!manifest) return run.fail(*manifestPath, why);
    }
    std::string lines(kManifestHeading);
    std::optional<bool> proportional;  // the library's kind, for add --batch to be given
    if (contents.header.hasSignature(library::kProportionalSignature)) proportional = true;
    if (contents.header.hasSignature(library::kMonospacedSignature)) proportional = false;

    // The files go to the disk together, as many at once as descriptors allow; each path is
    // printed once its file stands under its name.
    int status = kSuccess;
    // The files begun since the last flush: their paths and their blocks.
    std::vector<std::string> begun;
    std::vector<const StoredBlock*> begunBlocks;
    auto flush = [&] {
        const std::vector<std::string> outcomes = files->finish();
        for (size_t i = 0; i < outcomes.size(); ++i) {
            if (outcomes[i] == "dropped") continue;
            if (!outcomes[i].empty()) {
                run.error(begun[i], outcomes[i]);
                status = kFailure;
                continue;
            }
            run.say() << printable(begun[i]) << "\n";
            const StoredBlock& block = *begunBlocks[i];
            const std::vector<uint8_t>& name = contents.names[block.font - 1u];
            lines += manifestLine({begun[i], std::string(name.begin(), name.end()), block.sizeIndex,
                                   block.styleIndex, block.printFlag, proportional});
        }
        begun.clear();
        begunBlocks.clear();
    };
    Progress progress(run, "extract", chosen.size(), true);
    std::set<std::string> given;
    for (size_t i = 0; i < chosen.size() && !run.signals.stopRequested(); ++i) {
        const StoredBlock& block = *chosen[i];
        const std::string name =
            distinctName(fileNameOf(contents.names[block.font - 1u], block), given);
        const std::string out = (folder.empty() ? fs::path(name) : folder / name).string();
        progress.at(i, out);
        if (files->room() == 0) flush();
        const std::optional<size_t> file = files->begin(name, why);
        if (!file) {
            run.error(out, why);
            status = kFailure;
            continue;
        }
        begun.push_back(out);
        begunBlocks.push_back(&block);
        if (!copyBlock(d, opened->handle, block, *files, *file, why)) {
            files->drop(*file);
            run.error(out, why);
            status = kFailure;
        }
    }
    flush();
    if (manifest && (!manifest->write(bytesOf(lines), why) || !manifest->finish(why)))
        return run.fail(*manifestPath, why);
    return status;
}

}  // namespace cli
