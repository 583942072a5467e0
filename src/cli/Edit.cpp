// add, remove, remove-all and create: the interactive program's rewrites with the answers given
// on the command line, through the same load, the same checks and the same safe replace.
#include <array>

#include "cli/Commands.h"
#include "cli/NewFile.h"
#include "cli/Words.h"
#include "library/Answers.h"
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

// A yes-or-no option into the form's choice `answer` (left open when the option is not given);
// false, with the usage error told, for any other word.
bool readYesOrNo(const Run& run, const Arguments& arguments, std::string_view option, uint8_t yes,
                 uint8_t no, uint8_t& answer) {
    const std::optional<std::string_view> given = arguments.value(option);
    if (!given) return true;
    if (*given == "yes" || *given == "no") {
        answer = *given == "yes" ? yes : no;
        return true;
    }
    run.usageError(std::string(option) + " takes yes or no");
    return false;
}

// The form's answers as the options give them: an option left out is an answer left open,
// which the answer test refuses as the form does. Nothing, with the usage error told, for a
// value the form could not hold.
std::optional<library::Answers> answersOf(const Run& run, const Arguments& arguments) {
    library::Answers a;
    if (std::optional<std::string_view> name = arguments.value("--name")) {
        if (name->size() > library::kNameFieldSize - 1) {
            run.usageError("--name takes at most 20 characters");
            return std::nullopt;
        }
        std::copy(name->begin(), name->end(), a.fontName.begin());
        a.fontNameLength = static_cast<uint16_t>(name->size());
    }
    if (std::optional<std::string_view> size = arguments.value("--size")) {
        const std::optional<uint8_t> index = sizeIndexOf(*size);
        if (!index) {
            run.usageError(sizeFault());
            return std::nullopt;
        }
        a.sizeChoice = static_cast<uint8_t>(*index + 1);
    }
    const std::optional<uint8_t> style =
        styleIndexOf(arguments.value("--style").value_or("normal"));
    if (!style) {
        run.usageError(kStyleFault);
        return std::nullopt;
    }
    a.styleNormal = *style == 0 ? 1 : 0;
    a.styleBold = (*style & 1) != 0 ? 1 : 0;
    a.styleItalic = (*style & 2) != 0 ? 1 : 0;
    a.styleUnderline = (*style & 4) != 0 ? 1 : 0;
    if (!readYesOrNo(run, arguments, "--proportional", library::kProportionalYes,
                     library::kProportionalNo, a.proportionalChoice) ||
        !readYesOrNo(run, arguments, "--print", library::kPrintYes, library::kPrintNo,
                     a.printChoice))
        return std::nullopt;
    return a;
}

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
    std::optional<library::Answers> answers = answersOf(run, arguments);
    if (!answers) return kUsage;

    std::unique_ptr<Session> session = run.session();
    if (!session || !reachLibrary(run, *session, path)) return kFailure;
    dos::Dos& d = session->dos();
    library::Library& lib = session->library();
    // The source is only read: one that cannot be had ends the add before the library is
    // touched.
    std::string why;
    const std::optional<std::string> source = session->reach(Slot::Source, sourcePath, why);
    const dos::Result<dos::Handle> opened = source
                                                ? d.open(*source, dos::Access::Read)
                                                : dos::Result<dos::Handle>{0, dos::kFileNotFound};
    if (!opened.ok()) return refuse(run, sourcePath, library::kFontFileNotFound);

    // The question of the interactive program is answered by the name: a further size or style
    // of the font of that name, or a new font.
    const library::Status loaded = library::loadForRewrite(
        lib, {.askAddMode = [&lib, &answers] {
            const uint16_t font =
                fontNamed(lib.state, std::span(answers->fontName).first(answers->fontNameLength));
            lib.state.addMode = font != 0 ? library::kNewSize : library::kNewFont;
            lib.state.targetFont = font != 0 ? font : library::kNoFont;
        }});
    int status = kSuccess;
    if (loaded != library::Status::Done) {
        status = refuse(run, path, library::messageFor(loaded));
    } else if (lib.state.header.fontCount() >= library::kMaxFonts) {
        // While a library holds as many fonts as it may, nothing is added to it.
        status = refuse(run, path, library::kFontFileHoldsSevenFonts);
    } else if (const library::Message failure = library::answerFailure(*answers, lib.state.header);
               failure != library::kNoMessage) {
        status = refuse(run, path, failure);
    } else if (const library::Status stored =
                   library::storeFont(lib, library::blockOf(*answers), opened.value);
               stored != library::Status::Done) {
        status = refuse(run, path, library::messageFor(stored));
    }
    library::releaseRewriteState(lib);
    d.close(opened.value);
    return status;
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
    if (!session) return kFailure;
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
    const library::Status emptied = library::cutToHeader(session->library());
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
