// Feeds arbitrary bytes to list and list --json: a library, held in memory, and a path of any
// bytes that names no file. The document must parse, be the very text of itself written whole,
// hold printable ASCII alone, give the path back byte for byte, and name every font of a sound
// library in the directory's order, as the text listing names them.
//
// The input: the library's bytes, then the path's, then one byte, the path's length.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "cli/Json.h"
#include "cli/Words.h"
#include "library/Format.h"

namespace {

using fuzzing::check;

// The names of the directory as the header counts it, read from the bytes themselves.
std::vector<std::string> directoryNames(std::span<const uint8_t> library) {
    std::vector<std::string> names;
    if (library.size() < library::kHeaderSize) return names;
    for (uint32_t f = 0; f < library[3]; ++f) {
        const size_t field = library::kHeaderSize + size_t{library::kEntrySize} * f + 1;
        std::string name;
        for (size_t i = field; i < field + library::kNameFieldSize && library[i] != 0; ++i)
            name += static_cast<char>(library[i]);
        names.push_back(name);
    }
    return names;
}

// The fonts of one library of the document, each name as its bytes.
std::vector<std::string> fontsOf(const cli::Json& entry) {
    std::vector<std::string> names;
    for (const cli::Json& font : entry.at("fonts")) {
        const std::optional<std::string> name = cli::jsonBytes(font.at("name"));
        check(name.has_value(), "a font's name is a byte string");
        names.push_back(*name);
    }
    return names;
}

// The names the text listing quotes, each as it is shown.
std::vector<std::string> quotedIn(const std::string& text) {
    std::vector<std::string> shown;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("  \"")) shown.push_back(line.substr(2));
    return shown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzing::MemoryFile file;
    const std::span<const uint8_t> input(data, size);
    const size_t pathLength = size == 0 ? 0 : std::min<size_t>(data[size - 1], size - 1);
    const std::span<const uint8_t> library = input.first(size == 0 ? 0 : size - 1 - pathLength);
    const std::string missing =
        "/nonexistent-glyphary-fuzz/" +
        std::string(reinterpret_cast<const char*>(data + library.size()), pathLength);
    file.fill(library);

    const fuzzing::Ran listed = fuzzing::runCommand({"list", "--json", file.path(), missing});
    check(listed.status == 1, "a path that names no file fails the list");
    check(fuzzing::printableAscii(listed.out), "the document is printable ASCII");
    const cli::Json doc = cli::Json::parse(listed.out, nullptr, false);
    check(!doc.is_discarded(), "the document parses");
    check(listed.out == cli::jsonText(doc) + "\n", "the document is its own text written whole");
    check(doc.is_array() && doc.size() == 2, "one element for each library");
    check(cli::jsonBytes(doc[1].at("path")) == missing, "the path comes back byte for byte");
    check(doc[1].at("error").is_string() && doc[1].at("fonts").empty(),
          "what cannot be read has its reason and no fonts");

    const cli::Json& entry = doc[0];
    check(cli::jsonBytes(entry.at("path")) == file.path(), "the library's path");
    const std::vector<std::string> fonts = fontsOf(entry);
    const bool read = entry.at("error").is_null();
    if (read) {
        check(entry.at("bytes") == library.size(), "the library's size");
        if (entry.at("damaged").is_null())
            check(fonts == directoryNames(library), "every font of the directory is named");
        for (const cli::Json& font : entry.at("fonts"))
            for (const cli::Json& points : font.at("sizes"))
                for (const cli::Json& style : points.at("styles")) {
                    const uint64_t offset = style.at("offset"), length = style.at("length");
                    check(offset + library::kBlockHeaderSize + length <= library.size(),
                          "each block lies in the file");
                }
    }
    if (!read || !entry.at("damaged").is_null())
        check(fonts.empty(), "no font is named of a library that is damaged or unread");

    // The text names the same fonts, each quoted.
    const fuzzing::Ran text = fuzzing::runCommand({"list", file.path(), missing});
    check(text.status == 1, "the text list fails too");
    check(fuzzing::printableAscii(text.out), "the text is printable ASCII");
    std::vector<std::string> quoted;
    for (const std::string& name : fonts)
        quoted.push_back(cli::quoted(name));
    check(quotedIn(text.out) == quoted, "the text and the document name the same fonts");
    return 0;
}
