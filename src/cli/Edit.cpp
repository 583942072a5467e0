// add, remove, remove-all and create: the interactive program's rewrites with the answers given
// on the command line, through the same load, the same checks and the same safe replace.
#include <array>

#include "cli/Commands.h"
#include "cli/Manifest.h"
#include "cli/NewFile.h"
#include "cli/Words.h"
#include "library/Answers.h"
#include "library/Batch.h"
#include "library/Directory.h"
#include "library/Remove.h"
#include "library/Rewrite.h"
#include "library/Store.h"

namespace cli {

namespace {

// A refusal, told as the interactive program's message box tells it.
int refuse(const Run& run, std::string_view file, library::Message message) {
    return run.fail(file, library::kMessageTable[message]);
}

// A yes-or-no option: nothing for an option not given, false with the usage error told for any
// other word.
bool readYesOrNo(const Run& run, const Arguments& arguments, std::string_view option,
                 std::optional<bool>& answer) {
    const std::optional<std::string_view> given = arguments.value(option);
    if (!given) return true;
    if (*given == "yes" || *given == "no") {
        answer = *given == "yes";
        return true;
    }
    run.usageError(std::string(option) + " takes yes or no");
    return false;
}

// The options of a single add as one source and its answers, as a manifest's line gives them:
// an option left out is an answer left open. Nothing, with the usage error told, for a value
// the form could not hold.
std::optional<ManifestEntry> entryOf(const Run& run, const Arguments& arguments,
                                     std::string_view source) {
    ManifestEntry entry;
    entry.file = source;
    if (std::optional<std::string_view> name = arguments.value("--name")) {
        if (name->size() > library::kNameFieldSize - 1) {
            run.usageError("--name takes at most 20 characters");
            return std::nullopt;
        }
        entry.name = *name;
    }
    if (std::optional<std::string_view> size = arguments.value("--size")) {
        entry.sizeIndex = sizeIndexOf(*size);
        if (!entry.sizeIndex) {
            run.usageError(sizeFault());
            return std::nullopt;
        }
    }
    const std::optional<uint8_t> style =
        styleIndexOf(arguments.value("--style").value_or("normal"));
    if (!style) {
        run.usageError(kStyleFault);
        return std::nullopt;
    }
    entry.styleIndex = *style;
    std::optional<bool> print;
    if (!readYesOrNo(run, arguments, "--proportional", entry.proportional) ||
        !readYesOrNo(run, arguments, "--print", print))
        return std::nullopt;
    if (print) entry.printFlag = *print ? library::kPrintYes : library::kPrintNo;
    return entry;
}

// The form's answers that one source's entry gives, the proportional answer left open taken as
// the kind of the library (`header`). A library of neither signature has no kind: its answer
// is then Yes, which the answer test refuses as it refuses every answer for such a library.
library::Answers answersOf(const ManifestEntry& entry, const library::LibraryHeader& header) {
    library::Answers a;
    std::copy(entry.name.begin(), entry.name.end(), a.fontName.begin());
    a.fontNameLength = static_cast<uint16_t>(entry.name.size());
    if (entry.sizeIndex) a.sizeChoice = static_cast<uint8_t>(*entry.sizeIndex + 1);
    a.styleNormal = entry.styleIndex == 0 ? 1 : 0;
    a.styleBold = (entry.styleIndex & 1) != 0 ? 1 : 0;
    a.styleItalic = (entry.styleIndex & 2) != 0 ? 1 : 0;
    a.styleUnderline = (entry.styleIndex & 4) != 0 ? 1 : 0;
    const bool proportional =
        entry.proportional.value_or(!header.hasSignature(library::kMonospacedSignature));
    a.proportionalChoice = proportional ? library::kProportionalYes : library::kProportionalNo;
    a.printChoice = entry.printFlag;
    return a;
}

// Tests one add against the library as the adds before it have left it, with the refusals of
// Add A Font in their order (a library of 7 fonts takes nothing more, then the answer test),
// and places its block: kNoMessage once it is placed, else the row that refuses it. Only the
// header and the directory are looked at; no block's data is touched.
library::Message placeAdd(library::BatchStore& store, const library::LibraryState& state,
                          const ManifestEntry& entry, uint32_t length, uint32_t source,
                          std::optional<uint32_t>& replaced) {
    if (state.header.fontCount() >= library::kMaxFonts) return library::kFontFileHoldsSevenFonts;
    const library::Answers answers = answersOf(entry, state.header);
    if (const library::Message failure = library::answerFailure(answers, state.header);
        failure != library::kNoMessage)
        return failure;
    // The question of the interactive program is answered by the name: a further size or style
    // of the font of that name, or a new font.
    const uint16_t font = fontNamed(state, bytesOf(entry.name));
    const library::Status placed = store.add(
        library::blockOf(answers), font != 0 ? font : library::kNoFont, length, source, replaced);
    return placed == library::Status::Done ? library::kNoMessage : library::messageFor(placed);
}

// The source at `path`, reached in the Source slot and open for reading, and its length;
// nothing when it cannot be had.
struct OpenSource {
    dos::Handle handle = 0;
    uint32_t length = 0;
};
std::optional<OpenSource> openSource(Session& session, std::string_view path) {
    std::string why;
    const std::optional<std::string> reached = session.reach(Slot::Source, path, why);
    if (!reached) return std::nullopt;
    dos::Dos& d = session.dos();
    const dos::Result<dos::Handle> opened = d.open(*reached, dos::Access::Read);
    if (!opened.ok()) return std::nullopt;
    const dos::Result<uint32_t> end = d.seek(opened.value, 0, dos::SeekFrom::End);
    if (!end.ok()) {
        d.close(opened.value);
        return std::nullopt;
    }
    return OpenSource{opened.value, end.value};
}

// Copies the whole of the open source, `length` bytes, to `out`.
library::Status copySource(dos::Dos& d, const OpenSource& source, dos::Handle out) {
    if (!d.seek(source.handle, 0, dos::SeekFrom::Start).ok()) return library::Status::Failed;
    return library::copyBlock(d, source.length, source.handle, out);
}

// What a file under 10 bytes, or whose first three bytes are neither signature, is told as.
constexpr std::string_view kNotALibrary = "not a library";

// Reaches LIBRARY in the session as the current library; false with the reason told.
bool reachLibrary(const Run& run, Session& session, std::string_view path) {
    std::string why;
    if (session.reach(Slot::Library, path, why)) return true;
    run.error(path, why);
    return false;
}

}  // namespace

int addCommand(Run& run, const Arguments& arguments) {
    const std::string_view path = arguments.operands[0], sourcePath = arguments.operands[1];
    const std::optional<ManifestEntry> entry = entryOf(run, arguments, sourcePath);
    if (!entry) return kUsage;

    std::unique_ptr<Session> session = run.session();
    if (!session || !reachLibrary(run, *session, path)) return kFailure;
    dos::Dos& d = session->dos();
    library::Library& lib = session->library();
    // The source is only read: one that cannot be had ends the add before the library is
    // touched.
    const std::optional<OpenSource> source = openSource(*session, sourcePath);
    if (!source) return refuse(run, sourcePath, library::kFontFileNotFound);

    // Every refusal comes before any block is copied.
    library::BatchStore store(lib);
    std::optional<uint32_t> replaced;
    library::Message refusal = library::kNoMessage;
    if (const library::Status loaded = store.begin(); loaded != library::Status::Done)
        refusal = library::messageFor(loaded);
    else
        refusal = placeAdd(store, lib.state, *entry, source->length, 0, replaced);
    if (refusal == library::kNoMessage) {
        const library::Status written = store.write(
            [&](uint32_t, uint32_t, dos::Handle out) { return copySource(d, *source, out); });
        if (written != library::Status::Done) refusal = library::messageFor(written);
    }
    d.close(source->handle);
    return refusal == library::kNoMessage ? kSuccess : refuse(run, path, refusal);
}

int removeCommand(Run& run, const Arguments& arguments) {
    const std::string_view path = arguments.operands[0];
    // Both are given: the reader asks for them.
    const std::optional<std::string_view> font = arguments.value("--font");
    const std::optional<std::string_view> sizeText = arguments.value("--size");
    const std::optional<uint8_t> size = sizeIndexOf(*sizeText);
    if (!size) return run.usageError(sizeFault());
    const std::optional<uint8_t> style =
        styleIndexOf(arguments.value("--style").value_or("normal"));
    if (!style) return run.usageError(kStyleFault);

    std::unique_ptr<Session> session = run.session();
    if (!session || !reachLibrary(run, *session, path)) return kFailure;
    dos::Dos& d = session->dos();
    library::Library& lib = session->library();
    std::string why;
    const std::optional<OpenLibrary> opened = openForReading(*session, path, why);
    if (!opened) return run.fail(path, why);

    // The block is chosen as the Choose a Font list chooses it: font, size, and a style it holds.
    // The block is known by its place, which holds only in the file read here: the rewrite goes
    // on only in that file, for one another run commits meanwhile may hold another block there.
    library::ChosenBlock chosen;
    const dos::Result<dos::FileStamp> listed = d.stamp(opened->handle);
    const library::Status read =
        listed.ok() ? library::readDirectory(lib, opened->handle) : library::Status::Failed;
    int status = kSuccess;
    if (!listed.ok()) {
        status = run.fail(path, "cannot be read");
    } else if (read == library::Status::NoFonts) {
        status = run.fail(path, library::kNoFontsText);
    } else if (read != library::Status::Done) {
        status = refuse(run, path, library::messageFor(read));
    } else if (const uint16_t f = fontNamed(lib.state, bytesOf(*font)); f == 0) {
        status = run.fail(path, "holds no font named " + quoted(*font));
    } else if (lib.state.directory.entry(f).blockOffset(*size, *style) == 0) {
        status = run.fail(path, "font " + quoted(*font) + " holds no " +
                                    std::string(library::kSizeLabels[*size]) + "-point " +
                                    styleName(*style) + " block");
    } else {
        const library::SizeList sizes = library::listSizes(lib, f);
        uint8_t k = 1;
        while (sizes.sizeIndexes[k - 1u] != *size)
            ++k;
        const library::BlockLocation at =
            library::findBlock(lib, opened->handle, f, k, static_cast<uint8_t>(*style << 1));
        chosen = {at.dataOffset, at.length, f, listed.value};
        if (at.dataOffset == 0) status = run.fail(path, "cannot be read");
    }
    library::releaseDirectory(lib);
    d.close(opened->handle);
    if (status != kSuccess) return status;

    const library::Status removed = library::removeChosen(lib, chosen);
    return removed == library::Status::Done ? kSuccess
                                            : refuse(run, path, library::messageFor(removed));
}

int removeAllCommand(Run& run, const Arguments& arguments) {
    const std::string_view path = arguments.operands[0];
    std::unique_ptr<Session> session = run.session();
    if (!session || !reachLibrary(run, *session, path)) return kFailure;
    // Unlike Remove All Fonts, which asks first, the command cuts only what is a library: a
    // file of another kind given by mistake is left whole.
    bool aLibrary = true;
    const library::Status emptied =
        library::cutToHeader(session->library(), [&aLibrary](const library::LibraryHeader& h) {
            aLibrary = h.hasSignature(library::kProportionalSignature) ||
                       h.hasSignature(library::kMonospacedSignature);
            return aLibrary;
        });
    if (!aLibrary) return run.fail(path, kNotALibrary);
    return emptied == library::Status::Done ? kSuccess
                                            : refuse(run, path, library::messageFor(emptied));
}

int createCommand(Run& run, const Arguments& arguments) {
    const bool proportional = arguments.has("--proportional");  // else --monospaced
    const std::string_view path = arguments.operands[0];
    library::LibraryHeader header;
    const std::string_view signature =
        proportional ? library::kProportionalSignature : library::kMonospacedSignature;
    std::copy(signature.begin(), signature.end(), header.bytes.begin());
    std::string why;
    std::unique_ptr<NewFile> file = NewFile::begin(path, why);
    if (!file || !file->write(header.bytes, why) || !file->finish(why)) return run.fail(path, why);
    return kSuccess;
}

}  // namespace cli
