// list and check: what libraries hold, and whether they are sound.
#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/Progress.h"
#include "cli/Words.h"
#include "library/Directory.h"
#include "library/FileIo.h"
#include "library/Glance.h"

namespace cli {

namespace {

// What list tells of one library: what it holds, or why it could not be read.
Result<Contents> describe(Session& session, std::string_view path) {
    // Damage is no failure here: it comes back inside the Contents, where callers look for it with
    // damaged(). Only a library that could not be opened or read gives a reason in `why`.
    Result<OpenLibrary> opened = openForReading(session, path);
    if (!opened.ok()) return {.why = std::move(opened.why)};
    return readContents(session, opened.value);
}

bool damaged(const Contents& d) {
    return d.damage.rule != library::Damage::None;
}

library::Kind kindOf(const Contents& d) {
    return library::kindOf(d.header, d.size);
}

std::span<const uint8_t> signatureOf(const Contents& d) {
    // A view into `d`, so it must not outlive the Contents it was taken from.
    return std::span<const uint8_t>(d.header.bytes).first(3);
}

void writeText(std::ostream& out, std::string_view path, const Contents& d) {
    out << printable(path) << ": ";
    // A damaged library gets its damage as its only line; no fonts are listed for it.
    if (damaged(d)) {
        out << damageText(d.damage) << "\n";
        return;
    }
    const library::Kind kind = kindOf(d);
    if (kind == library::Kind::None) {
        out << library::kindWords(kind) << " (" << d.size << " bytes), no fonts\n";
        return;
    }
    out << library::kindWords(kind) << " (" << quoted(signatureOf(d)) << "), " << d.names.size()
        << (d.names.size() == 1 ? " font\n" : " fonts\n");
    // Headings appear where a block differs from the one before it, so the blocks of one font, and
    // of one size within it, have to be neighbours, or a heading would be repeated. A font with no
    // blocks is counted in the line above but has no heading.
    for (size_t b = 0; b < d.blocks.size(); ++b) {
        const StoredBlock& block = d.blocks[b];
        const bool newFont = b == 0 || d.blocks[b - 1].font != block.font;
        // Fonts are numbered from 1, so font 1 is names[0]; a block with font 0 would index far
        // out of range.
        if (newFont) out << "  " << quoted(d.names[block.font - 1u]) << "\n";
        // A new font starts its sizes afresh: when font 1 ends and font 2 begins with the same
        // sizeIndex, newFont still brings the size heading.
        if (newFont || d.blocks[b - 1].sizeIndex != block.sizeIndex)
            out << "    " << library::kSizeLabels[block.sizeIndex] << " points\n";
        out << "      " << styleName(block.styleIndex) << ": " << block.length << " bytes, print "
            << printWords(block.printFlag) << "\n";
    }
}

// One element of list --json's array; the schema is in the manual page.
Json jsonOf(std::string_view path, const Result<Contents>& described) {
    const bool readable = described.ok();
    // A failed Result has a value member too. The fields taken from it are guarded by `readable`
    // and become null, and the loop over the blocks counts on finding none in it.
    const Contents& d = described.value;
    Json library = {
        {"path", byteString(path)},
        {"error", readable ? Json(nullptr) : byteString(*described.why)},
        {"bytes", readable ? Json(d.size) : Json(nullptr)},
        {"signature",
         readable && d.size >= library::kHeaderSize ? byteString(signatureOf(d)) : Json(nullptr)},
        {"kind", readable ? Json(library::kindName(kindOf(d))) : Json(nullptr)},
        {"damaged", nullptr},
        {"fonts", Json::array()}};
    // The member was already created as null above, so this assignment keeps its place between
    // "kind" and "fonts".
    if (readable && damaged(d))
        library["damaged"] = {{"reason", damageWords(d.damage.rule)}, {"offset", d.damage.at}};
    // ordered_json keeps an object's members in a vector, so adding a member to `library` could
    // leave this reference dangling. None may be added while `fonts` is in use.
    Json& fonts = library["fonts"];
    // Groups neighbouring blocks as writeText does, opening a font or size object at each change
    // and adding to the last one otherwise. It doesn't stop at damage: blocks held by the Contents
    // of a damaged library are listed as well.
    for (size_t b = 0; b < d.blocks.size(); ++b) {
        const StoredBlock& block = d.blocks[b];
        const bool newFont = b == 0 || d.blocks[b - 1].font != block.font;
        if (newFont)
            fonts.push_back(
                {{"name", byteString(d.names[block.font - 1u])}, {"sizes", Json::array()}});
        Json& sizes = fonts.back()["sizes"];
        if (newFont || d.blocks[b - 1].sizeIndex != block.sizeIndex)
            sizes.push_back(
                {{"points", library::kPointSizes[block.sizeIndex]}, {"styles", Json::array()}});
        // A flag that is neither yes nor no gives null; the raw number follows in "printFlag", so
        // such values can still be told apart.
        const Json print = block.printFlag == library::kPrintYes  ? Json(true)
                           : block.printFlag == library::kPrintNo ? Json(false)
                                                                  : Json(nullptr);
        sizes.back()["styles"].push_back({{"style", styleName(block.styleIndex)},
                                          {"offset", block.position},
                                          {"length", block.length},
                                          {"print", print},
                                          {"printFlag", block.printFlag}});
    }
    return library;
}

// What check finds of one file.
struct Verdict {
    // False until the last check has passed, so each earlier way out of checkOne counts as not
    // sound.
    bool sound = false;
    std::string reason;              // why not: the broken rule, "not a library", the error
    std::optional<uint32_t> offset;  // where the damage was seen
    std::string error;               // why it could not be read, told on standard error
};

Verdict checkOne(Session& session, std::string_view path) {
    // The checks run from cheap to thorough: open, read the header, recognise a library, then
    // check it through. The first to fail settles the verdict.
    Verdict v;
    const Result<OpenLibrary> opened = openForReading(session, path);
    if (!opened.ok()) {
        v.error = *opened.why;
        v.reason = v.error;
        return v;
    }
    dos::Dos& d = session.dos();
    library::LibraryHeader header;
    const auto readHeader = [&]() -> dos::Error {
        // A file too short for a header is not a read error; kOk hands it on to holdsLibrary,
        // which is given the size.
        if (opened.value.size < library::kHeaderSize) return dos::kOk;
        if (dos::Error e = library::moveTo(d, opened.value.handle(), 0)) return e;
        return library::readWhole(d, opened.value.handle(), header.bytes);
    };
    const dos::Error read = readHeader();
    if (read != dos::kOk) {
        v.error = notReadWords(read);
    } else if (!holdsLibrary(opened.value.size, header)) {
        v.reason = kNotALibrary;
    } else if (const library::Result<library::DamageReport> checked =
                   library::checkLibrary(d, opened.value.handle());
               checked.status == library::Status::NotRead) {
        v.error = notReadWords(checked.error);
    } else if (checked.status == library::Status::Damaged) {
        // `checked` was declared in the condition above and is still in scope here, so
        // checkLibrary runs once, and only after the header was accepted.
        v.reason = damageWords(checked.value.rule);
        v.offset = checked.value.at;
    } else {
        v.sound = true;
    }
    // The read errors of the branches above have set only `error`; the copy gives the JSON output
    // its "reason".
    if (!v.error.empty()) v.reason = v.error;
    return v;
}

// A JSON array written element by element, in the very text of the whole document written at
// once, so that what is held is one element, however many there are.
class JsonArray {
  public:
    explicit JsonArray(std::ostream& out) : out_(out) {}
    void add(const Json& element) {
        const std::string text = jsonText(element);
        // The separator goes before an element, since at that time it is unknown whether another
        // follows. Each line feed then gets two more blanks, as the element lies one level deeper
        // in the array than in its own text.
        std::string indented = count_++ == 0 ? "[\n  " : ",\n  ";
        indented.reserve(indented.size() + text.size() + text.size() / 8);
        for (char c : text) {
            indented += c;
            if (c == '\n') indented += "  ";  // a string holds no line feed but as \n
        }
        out_ << indented;
    }
    // With no element added the opening bracket is still unwritten, so both are written here. Call
    // it once, after the last add.
    void end() { out_ << (count_ == 0 ? "[]\n" : "\n]\n"); }

  private:
    std::ostream& out_;
    size_t count_ = 0;
};

}  // namespace

int listCommand(Run& run, const Arguments& arguments) {
    const bool json = arguments.has("--json");
    Session session(run.hook);
    int status = kSuccess;
    JsonArray document(run.out);
    Progress progress(run, "list", arguments.operands.size(), !json);
    // A stop request ends the loop between two libraries; the array is still closed below, so the
    // JSON written up to then is a complete document.
    for (size_t i = 0; i < arguments.operands.size() && !run.signals.stopRequested(); ++i) {
        const std::string_view path = arguments.operands[i];
        progress.at(i, path);
        const Result<Contents> d = describe(session, path);
        if (!d.ok()) run.error(path, *d.why);
        // One unreadable or damaged library makes the whole run fail, but the ones after it are
        // still listed.
        if (!d.ok() || damaged(d.value)) status = kFailure;
        if (json) {
            document.add(jsonOf(path, d));
        } else if (d.ok()) {
            writeText(run.out, path, d.value);
        }
    }
    if (json) document.end();
    return status;
}

int checkCommand(Run& run, const Arguments& arguments) {
    const bool json = arguments.has("--json");
    Session session(run.hook);
    int status = kSuccess;
    JsonArray document(run.out);
    Progress progress(run, "check", arguments.operands.size(), !json);
    for (size_t i = 0; i < arguments.operands.size() && !run.signals.stopRequested(); ++i) {
        const std::string_view path = arguments.operands[i];
        progress.at(i, path);
        const Verdict verdict = checkOne(session, path);
        if (!verdict.sound) status = kFailure;
        // An unreadable file is told here, so the text branches below have no line for it; in JSON
        // it still gets its element.
        if (!verdict.error.empty()) run.error(path, verdict.error);
        if (json) {
            document.add({{"path", byteString(path)},
                          {"sound", verdict.sound},
                          {"reason", verdict.sound ? Json(nullptr) : Json(verdict.reason)},
                          {"offset", verdict.offset ? Json(*verdict.offset) : Json(nullptr)}});
        } else if (verdict.sound) {
            run.say() << printable(path) << ": sound\n";
        } else if (verdict.offset) {
            run.out << printable(path) << ": damaged: " << verdict.reason << " at byte "
                    << *verdict.offset << "\n";
        } else if (verdict.error.empty()) {
            run.out << printable(path) << ": " << verdict.reason << "\n";
        }
    }
    if (json) document.end();
    return status;
}

}  // namespace cli
