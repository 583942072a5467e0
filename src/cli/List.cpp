// list and check: what libraries hold, and whether they are sound.
#include "cli/Commands.h"
#include "cli/Words.h"
#include "library/Directory.h"

namespace cli {

namespace {

// What list tells of one library: why it could not be read, or what it holds.
struct Described : Contents {
    std::string error;  // empty when it could be read
};

Described describe(Session& session, std::string_view path) {
    Described d;
    const std::optional<OpenLibrary> opened = openForReading(session, path, d.error);
    if (!opened) return d;
    std::optional<std::string> why = readContents(session, *opened, d);
    if (why) d.error = *why;
    session.dos().close(opened->handle);
    return d;
}

bool damaged(const Described& d) {
    return d.damage.rule != library::Damage::None;
}

std::string_view kindOf(const Described& d) {
    if (d.size < library::kHeaderSize) return "none";
    if (d.header.hasSignature(library::kProportionalSignature)) return "proportional";
    if (d.header.hasSignature(library::kMonospacedSignature)) return "monospaced";
    return "unknown";
}

std::span<const uint8_t> signatureOf(const Described& d) {
    return std::span<const uint8_t>(d.header.bytes).first(3);
}

void writeText(std::ostream& out, std::string_view path, const Described& d) {
    out << path << ": ";
    if (damaged(d)) {
        out << damageText(d.damage) << "\n";
        return;
    }
    const std::string_view kind = kindOf(d);
    if (kind == "none") {
        out << "no signature (" << d.size << " bytes), no fonts\n";
        return;
    }
    out << (kind == "unknown" ? "of no known kind" : kind) << " (" << quoted(signatureOf(d))
        << "), " << d.names.size() << (d.names.size() == 1 ? " font\n" : " fonts\n");
    for (size_t b = 0; b < d.blocks.size(); ++b) {
        const StoredBlock& block = d.blocks[b];
        const bool newFont = b == 0 || d.blocks[b - 1].font != block.font;
        if (newFont) out << "  " << quoted(d.names[block.font - 1u]) << "\n";
        if (newFont || d.blocks[b - 1].sizeIndex != block.sizeIndex)
            out << "    " << library::kSizeLabels[block.sizeIndex] << " points\n";
        out << "      " << styleName(block.styleIndex) << ": " << block.length << " bytes, print "
            << printWords(block.printFlag) << "\n";
    }
}

// One element of list --json's array; the schema is in the manual page.
void writeJson(std::ostream& out, std::string_view path, const Described& d) {
    const bool readable = d.error.empty();
    out << "  {\n    \"path\": " << jsonString(path)
        << ",\n    \"error\": " << (readable ? std::string("null") : jsonString(d.error))
        << ",\n    \"bytes\": " << (readable ? std::to_string(d.size) : "null")
        << ",\n    \"signature\": "
        << (readable && d.size >= library::kHeaderSize ? jsonString(signatureOf(d)) : "null")
        << ",\n    \"kind\": " << (readable ? jsonString(kindOf(d)) : std::string("null"))
        << ",\n    \"damaged\": ";
    if (readable && damaged(d))
        out << "{\"reason\": " << jsonString(damageWords(d.damage.rule))
            << ", \"offset\": " << d.damage.at << "}";
    else
        out << "null";
    out << ",\n    \"fonts\": [";
    for (size_t b = 0; b < d.blocks.size(); ++b) {
        const StoredBlock& block = d.blocks[b];
        const bool newFont = b == 0 || d.blocks[b - 1].font != block.font;
        const bool newSize = newFont || d.blocks[b - 1].sizeIndex != block.sizeIndex;
        if (newFont) {
            if (b > 0) out << "]}]},";
            out << "\n      {\"name\": " << jsonString(d.names[block.font - 1u])
                << ", \"sizes\": [";
        } else if (newSize) {
            out << "]},";
        } else {
            out << ",";
        }
        if (newSize)
            out << "\n        {\"points\": " << int{library::kPointSizes[block.sizeIndex]}
                << ", \"styles\": [";
        const std::string print = block.printFlag == library::kPrintYes  ? "true"
                                  : block.printFlag == library::kPrintNo ? "false"
                                                                         : "null";
        out << "\n          {\"style\": " << jsonString(styleName(block.styleIndex))
            << ", \"offset\": " << block.position << ", \"length\": " << block.length
            << ", \"print\": " << print << ", \"printFlag\": " << int{block.printFlag} << "}";
    }
    if (!d.blocks.empty()) out << "]}]}\n    ";
    out << "]\n  }";
}

}  // namespace

int listCommand(Run& run, const Arguments& arguments) {
    if (arguments.operands.empty()) return run.usageError("no LIBRARY given");
    const bool json = arguments.has("--json");
    std::unique_ptr<Session> session = run.session();
    if (!session) return kFailure;
    int status = kSuccess;
    if (json) run.out << "[";
    for (size_t i = 0; i < arguments.operands.size() && !run.signals.stopRequested(); ++i) {
        const std::string_view path = arguments.operands[i];
        const Described d = describe(*session, path);
        if (!d.error.empty()) run.error(path, d.error);
        if (!d.error.empty() || damaged(d)) status = kFailure;
        if (json) {
            run.out << (i == 0 ? "\n" : ",\n");
            writeJson(run.out, path, d);
        } else if (d.error.empty()) {
            writeText(run.out, path, d);
        }
    }
    if (json) run.out << (arguments.operands.empty() ? "]\n" : "\n]\n");
    return status;
}

int checkCommand(Run& run, const Arguments& arguments) {
    if (arguments.operands.empty()) return run.usageError("no LIBRARY given");
    std::unique_ptr<Session> session = run.session();
    if (!session) return kFailure;
    int status = kSuccess;
    for (const std::string_view path : arguments.operands) {
        if (run.signals.stopRequested()) break;
        std::string why;
        const std::optional<OpenLibrary> opened = openForReading(*session, path, why);
        if (!opened) {
            run.error(path, why);
            status = kFailure;
            continue;
        }
        library::DamageReport damage;
        const library::Status checked =
            library::checkLibrary(session->dos(), opened->handle, &damage);
        session->dos().close(opened->handle);
        if (checked == library::Status::Failed) {
            run.error(path, "cannot be read");
            status = kFailure;
        } else if (checked == library::Status::Damaged) {
            run.out << path << ": " << damageText(damage) << "\n";
            status = kFailure;
        } else {
            run.out << path << ": sound\n";
        }
    }
    return status;
}

}  // namespace cli
