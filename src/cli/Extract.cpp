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

// Copies the block's data from the library into the new file `file` of `files`, or says why
// not.
Result<> copyBlock(dos::Dos& d, dos::Handle library, const StoredBlock& block, NewFiles& files,
                   size_t file) {
    auto notRead = [](dos::Error error) -> Result<> {
        return {.why = "the library " + notReadWords(error)};
    };
    if (dos::Error e = library::moveTo(d, library, block.position + library::kBlockHeaderSize))
        return notRead(e);
    std::array<uint8_t, 64 * 1024> buffer{};
    uint32_t remaining = block.length;
    while (remaining > 0) {
        const auto want = static_cast<size_t>(std::min<uint32_t>(remaining, buffer.size()));
        if (dos::Error e = library::readWhole(d, library, std::span(buffer).first(want)))
            return notRead(e);
        if (Result<> written = files.write(file, std::span(buffer).first(want)); !written.ok())
            return written;
        remaining -= static_cast<uint32_t>(want);
    }
    return {};
}

// The blocks the filters choose.
struct Filters {
    std::optional<std::string_view> font;
    std::optional<uint8_t> size, style;
    bool any() const { return font || size || style; }
};

std::vector<const StoredBlock*> chosenBlocks(const Contents& contents, const Filters& filters) {
    std::vector<const StoredBlock*> chosen;
    for (const StoredBlock& block : contents.blocks) {
        const std::vector<uint8_t>& name = contents.names[block.font - 1u];
        const std::span<const uint8_t> font = bytesOf(filters.font.value_or(""));
        if (filters.font && !std::equal(name.begin(), name.end(), font.begin(), font.end()))
            continue;
        if ((filters.size && block.sizeIndex != *filters.size) ||
            (filters.style && block.styleIndex != *filters.style))
            continue;
        chosen.push_back(&block);
    }
    return chosen;
}

// The files of one extract: written into the folder together, as many at once as descriptors
// allow; each path is printed, and its line of the manifest made, once its file stands.
class Extraction {
  public:
    Extraction(const Run& run, NewFiles& files, fs::path folder, const Contents& contents)
        : run_(run), files_(files), folder_(std::move(folder)), contents_(contents) {
        if (contents.header.hasSignature(library::kProportionalSignature)) proportional_ = true;
        if (contents.header.hasSignature(library::kMonospacedSignature)) proportional_ = false;
    }

    // Writes `block` from the library open as `library` into its file.
    void write(dos::Dos& d, dos::Handle library, const StoredBlock& block, Progress& progress,
               size_t index) {
        const std::string name =
            distinctName(fileNameOf(contents_.names[block.font - 1u], block), given_);
        const std::string out = (folder_.empty() ? fs::path(name) : folder_ / name).string();
        progress.at(index, out);
        if (files_.room() == 0) flush();
        const Result<size_t> file = files_.begin(name);
        if (!file.ok()) {
            fail(out, *file.why);
            return;
        }
        if (const Result<> copied = copyBlock(d, library, block, files_, file.value);
            !copied.ok()) {
            files_.drop(file.value);
            fail(out, *copied.why);
            return;
        }
        begun_.push_back({out, &block});
    }
    // Puts the files begun on the disk and under their names.
    void flush() {
        const std::vector<Result<>> outcomes = files_.finish();
        for (size_t i = 0; i < outcomes.size(); ++i) {
            const auto& [out, block] = begun_[i];
            if (!outcomes[i].ok()) {
                fail(out, *outcomes[i].why);
                continue;
            }
            run_.say() << printable(out) << "\n";
            const std::vector<uint8_t>& name = contents_.names[block->font - 1u];
            manifest_ += manifestLine({out, std::string(name.begin(), name.end()), block->sizeIndex,
                                       block->styleIndex, block->printFlag, proportional_});
        }
        begun_.clear();
    }
    const std::string& manifest() const { return manifest_; }
    int status() const { return status_; }

  private:
    void fail(const std::string& out, const std::string& why) {
        run_.error(out, why);
        status_ = kFailure;
    }

    const Run& run_;
    NewFiles& files_;
    fs::path folder_;
    const Contents& contents_;
    std::optional<bool> proportional_;  // the library's kind, for add --batch to be given
    std::set<std::string> given_;       // the file names given so far
    // The files begun since the last flush and not dropped.
    std::vector<std::pair<std::string, const StoredBlock*>> begun_;
    std::string manifest_{kManifestHeading};
    int status_ = kSuccess;
};

}  // namespace

int extractCommand(Run& run, const Arguments& arguments) {
    const std::string_view path = arguments.operands[0];
    Filters filters;
    filters.font = arguments.value("--font");
    const Result<std::optional<uint8_t>> size = sizeOption(arguments);
    if (!size.ok()) return run.usageError(*size.why);
    filters.size = size.value;
    const Result<std::optional<uint8_t>> style = styleOption(arguments);
    if (!style.ok()) return run.usageError(*style.why);
    filters.style = style.value;
    const std::optional<std::string_view> into = arguments.value("--into");
    const Naming naming = arguments.has("--force") ? Naming::Replacing : Naming::Exclusive;
    const std::optional<std::string_view> manifestPath = arguments.value("--manifest");

    Session session(run.hook);
    dos::Dos& d = session.dos();
    const Result<OpenLibrary> opened = openForReading(session, path);
    if (!opened.ok()) return run.fail(path, *opened.why);
    const Result<Contents> read = readContents(session, opened.value);
    if (!read.ok()) return run.fail(path, *read.why);
    const Contents& contents = read.value;
    if (contents.damage.rule != library::Damage::None)
        return run.fail(path, damageText(contents.damage));
    const std::vector<const StoredBlock*> chosen = chosenBlocks(contents, filters);
    if (chosen.empty())
        return filters.any() ? run.fail(path, "holds no block of that font, size and style")
                             : kSuccess;
    // The folder once: one that cannot be had is one fault, not one a file.
    const fs::path folder = into ? fs::path(*into) : fs::path();
    Result<std::unique_ptr<NewFiles>> files = NewFiles::in(folder, naming, run.hook);
    if (!files.ok()) return run.fail(into ? *into : ".", *files.why);
    // The manifest's name is taken first, so that one in use ends the extract at once.
    std::unique_ptr<NewFile> manifest;
    if (manifestPath) {
        Result<std::unique_ptr<NewFile>> begun = NewFile::begin(*manifestPath, run.hook, naming);
        if (!begun.ok()) return run.fail(*manifestPath, *begun.why);
        manifest = std::move(begun.value);
    }

    Extraction extraction(run, *files.value, folder, contents);
    Progress progress(run, "extract", chosen.size(), true);
    for (size_t i = 0; i < chosen.size() && !run.signals.stopRequested(); ++i)
        extraction.write(d, opened.value.handle(), *chosen[i], progress, i);
    extraction.flush();
    if (manifest) {
        Result<> written = manifest->write(bytesOf(extraction.manifest()));
        if (written.ok()) written = manifest->finish();
        if (!written.ok()) return run.fail(*manifestPath, *written.why);
    }
    return extraction.status();
}

}  // namespace cli
