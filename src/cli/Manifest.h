// The manifest of a batch: one line for each source font file and the answers it is added with,
// in the form `add --batch` reads and `extract --manifest` writes. A line is tab-separated:
//
//   FILE <TAB> NAME <TAB> SIZE [<TAB> STYLE [<TAB> PRINT [<TAB> PROPORTIONAL]]]
//
// FILE is the source's path (relative to the current folder), NAME the font's name as stored,
// SIZE a point size ("12"), STYLE "normal" or bold, italic and underline joined by "+", PRINT
// "yes", "no", "unanswered" or the stored byte in decimal, PROPORTIONAL "yes" or "no". A field
// left empty (or out, from STYLE on) is an answer left open: no name, no size, the normal style,
// no answer to Print Font?, the library's own kind. In every field "\\" is a backslash, "\t" a
// tab, "\n" a line feed, "\r" a carriage return and "\xNN" the byte NN, so any name and any path
// can be written; every other byte stands for itself. Empty lines and lines whose first byte is
// "#" are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/Result.h"
#include "library/Format.h"

namespace cli {

// One line of a manifest: a source and its answers.
struct ManifestEntry {
    std::string file;                  // the source's path, byte for byte
    std::string name;                  // the font's name, byte for byte; empty: none given
    std::optional<uint8_t> sizeIndex;  // nothing: no size given
    uint8_t styleIndex = 0;            // 0..7
    uint8_t printFlag = library::kPrintUnanswered;
    std::optional<bool> proportional;  // nothing: the library's own kind
};

// The comment that opens a manifest written by Glyphary, naming the columns.
inline constexpr std::string_view kManifestHeading =
    "# glyphary manifest: FILE, NAME, SIZE, STYLE, PRINT[, PROPORTIONAL], tab-separated\n";

// `entry` as one line of a manifest, its line feed included. Every byte outside printable ASCII
// is escaped, so a manifest written here holds no control byte and reads back byte for byte;
// the optional PROPORTIONAL column is written only when the entry gives it.
std::string manifestLine(const ManifestEntry& entry);

// Reads a manifest line by line, holding one line at a time.
class ManifestReader {
  public:
    // The longest line read, its line feed aside: a path of 4,096 bytes escaped whole, and more.
    static constexpr size_t kLongestLine = 32768;

    explicit ManifestReader(std::istream& in) : in_(in) {}

    // The next entry, nothing after the last line, or what is wrong with a line that is no
    // entry (or that the manifest cannot be read).
    Result<std::optional<ManifestEntry>> next();
    // The number (from 1) of the line read last.
    size_t line() const { return line_; }

  private:
    std::istream& in_;
    size_t line_ = 0;
};

}  // namespace cli
