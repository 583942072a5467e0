// list and check through the real binary: what they print, the JSON document parsed and held
// against the library it lists, every rule of the damaged check in words, and how little check
// reads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <tuple>

#include "CliRun.h"
#include "cli/Json.h"
#include "common/LittleEndian.h"
#include "library/LibraryBuilder.h"

namespace {

using cli::Json;
using clitest::Cli;
using support::LibraryBuilder;

// Indexed by a block's style index, whose bits add up: 1 is bold, 2 italic and 4 underline, so
// index 5 reads bold+underline. The order must stay as it is, because the JSON test both names
// styles and sorts them by their place here.
constexpr std::array<const char*, 8> kStyles = {
    "normal",    "bold",           "italic",           "bold+italic",
    "underline", "bold+underline", "italic+underline", "bold+italic+underline"};

// Four kinds of file go through one run, so the exact text also fixes the order of the answers.
// None of them makes the list fail: a file too short for a header and one with an unknown
// signature are described, and the status stays 0.
TEST(List, TellsFontsSizesStylesLengthsAndPrintFlags) {
    Cli cli;
    LibraryBuilder b;
    // The blocks are laid down out of listing order, with a block of the second font between two
    // of the first, so list has to group them by font, size and style itself. The last argument is
    // the print flag: 7 is told as yes, 8 as no, 0 as unanswered, and another value, here 3, as
    // its number.
    b.font("Roman").font("Odd \"name\"\x01").block(1, 3, 0, 100, 7).block(2, 0, 5, 7, 0);
    b.block(1, 3, 3, 20, 8).block(1, 13, 0, 0, 3);
    cli.folder.write("lib.fnt", b.bytes());
    cli.folder.write("mono.fnt", LibraryBuilder("A&C").bytes());
    cli.folder.write("short.fnt", "MLC");
    cli.folder.write("other.fnt", LibraryBuilder("XY\x1b").bytes());
    const terminal::ProcessResult r =
        cli.run({"list", "lib.fnt", "mono.fnt", "short.fnt", "other.fnt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "lib.fnt: proportional (\"MLC\"), 2 fonts\n"
              "  \"Roman\"\n"
              "    12 points\n"
              "      normal: 100 bytes, print yes\n"
              "      bold+italic: 20 bytes, print no\n"
              "    96 points\n"
              "      normal: 0 bytes, print 3\n"
              "  \"Odd \\\"name\\\"\\x01\"\n"
              "    8 points\n"
              "      bold+underline: 7 bytes, print unanswered\n"
              "mono.fnt: monospaced (\"A&C\"), 0 fonts\n"
              "short.fnt: no signature (3 bytes), no fonts\n"
              "other.fnt: of no known kind (\"XY\\x1b\"), 0 fonts\n");
    EXPECT_FALSE(cli.leftovers());
}

TEST(List, ADamagedOrMissingLibraryIsToldAndTheListGoesOn) {
    Cli cli;
    std::vector<uint8_t> damaged = support::threeFontSample().bytes();
    // One byte after the last block is enough to be damage: a block must begin there, and a block
    // header takes 11 bytes. The fault is told at that byte, which is the old length of the file
    // and so damaged.size() - 1.
    damaged.push_back(0);
    cli.folder.write("bad.fnt", damaged);
    cli.folder.write("good.fnt", LibraryBuilder().bytes());
    cli.folder.makeFolder("folder.fnt");
    const terminal::ProcessResult r =
        cli.run({"list", "bad.fnt", "missing.fnt", "folder.fnt", "good.fnt"});
    // The sound library comes last on the command line and is still listed, so neither damage nor
    // a file that cannot be read ends the run early. They show only in the status.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "bad.fnt: damaged: a block header cut short by the end of the file at byte " +
                         std::to_string(damaged.size() - 1) +
                         "\n"
                         "good.fnt: proportional (\"MLC\"), 0 fonts\n");
    EXPECT_EQ(r.err,
              "glyphary: missing.fnt: No such file or directory\n"
              "glyphary: folder.fnt: Is a directory\n");
    // A damaged library among sound ones, with nothing that cannot be read, fails the list too.
    for (const std::vector<std::string>& among :
         {std::vector<std::string>{"list", "good.fnt", "bad.fnt", "good.fnt"},
          std::vector<std::string>{"list", "--json", "good.fnt", "bad.fnt", "good.fnt"}}) {
        // The second word is "good.fnt" in the one command and "--json" in the other, which is
        // enough to tell a failing round apart.
        SCOPED_TRACE(among[1]);
        // The damaged library stands between sound ones, so a status taken from the last file
        // alone, or from the first, would come out as 0 and fail here.
        const terminal::ProcessResult one = cli.run(among);
        EXPECT_EQ(one.status, 1);
        // Damage is an answer about a library and goes to standard output. Standard error is kept
        // for files that could not be read, so here it is empty.
        EXPECT_EQ(one.err, "");
    }
    EXPECT_EQ(cli.run({"list", "good.fnt", "good.fnt"}).status, 0);
}

// Each byte that may stand in a font name or a path but cannot go to a terminal as itself, or
// that the quotes and escapes themselves use, in a name and in the library's path: list shows it
// escaped, and the JSON documents of list and check, printable ASCII alone, parse and give it
// back byte for byte.
TEST(List, ANameOrAPathOfAnyByteIsEscapedInTheTextAndComesBackFromTheJson) {
    struct Case {
        char byte;
        std::string shown;  // as list shows it in a name; in a path the same, but for the quote
    };
    const std::vector<Case> cases = {
        {'\x7f', "\\x7f"}, {'\\', "\\\\"},    {'"', "\\\""},     {'\x01', "\\x01"},
        {'\n', "\\x0a"},   {'\x1b', "\\x1b"}, {'\x80', "\\x80"}, {'\x9b', "\\x9b"},
        {'\xe9', "\\xe9"}, {'\xff', "\\xff"},
    };
    // Holds whichever way char is signed: a byte from 0x80 up is either negative, and below 0x20,
    // or 0x80 and more, and above 0x7e. The line feed is let through because the document ends
    // with one.
    auto printableAscii = [](const std::string& text) {
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return c == '\n' || (c >= 0x20 && c < 0x7f); });
    };
    Cli cli;
    for (const Case& c : cases) {
        // The cast keeps the number positive where char is signed: 0x80 is told as 128, not -128.
        SCOPED_TRACE("byte " + std::to_string(static_cast<uint8_t>(c.byte)));
        // The byte stands between two plain letters, in the name and in the path alike, so one
        // that is dropped, doubled or cut off at shows up in the comparison.
        const std::string name = std::string("A") + c.byte + "Z";
        const std::string path = std::string("p") + c.byte + ".fnt";
        // A path is printed without quotes around it, so a quote in it needs no escape and stands
        // as itself. A backslash is still doubled there, since the other escapes begin with one.
        const std::string shownPath = "p" + (c.byte == '"' ? std::string("\"") : c.shown) + ".fnt";
        cli.folder.write(path, LibraryBuilder().font(name).block(1, 3, 0, 10, 7).bytes());

        const terminal::ProcessResult text = cli.run({"list", path});
        EXPECT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(text.out, shownPath + ": proportional (\"MLC\"), 1 font\n  \"A" + c.shown +
                                "Z\"\n    12 points\n      normal: 10 bytes, print yes\n");
        EXPECT_EQ(cli.run({"check", path}).out, shownPath + ": sound\n");

        const terminal::ProcessResult json = cli.run({"list", "--json", path});
        EXPECT_EQ(json.status, 0) << json.err;
        EXPECT_TRUE(printableAscii(json.out)) << json.out;
        // With exceptions turned off, text that does not parse gives a discarded value. The
        // assertion below can then show the output that failed instead of ending the test in a
        // throw.
        const Json doc = Json::parse(json.out, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << json.out;
        // A lone 0x80 or 0xff is not valid UTF-8 and cannot stand in a JSON string as it is, so
        // the string is turned back into bytes with jsonBytes before it is held against the path.
        EXPECT_EQ(cli::jsonBytes(doc.at(0).at("path")), path);
        EXPECT_EQ(cli::jsonBytes(doc.at(0).at("fonts").at(0).at("name")), name);
        const terminal::ProcessResult checked = cli.run({"check", "--json", path});
        EXPECT_TRUE(printableAscii(checked.out)) << checked.out;
        const Json verdict = Json::parse(checked.out, nullptr, false);
        ASSERT_FALSE(verdict.is_discarded()) << checked.out;
        EXPECT_EQ(cli::jsonBytes(verdict.at(0).at("path")), path);
        EXPECT_EQ(verdict.at(0).at("sound"), true);
    }
    EXPECT_FALSE(cli.leftovers());
}

// Each block of a `list --json` document: font name, points, style, offset, length, printFlag.
using Row = std::tuple<std::string, int64_t, std::string, int64_t, int64_t, int64_t>;
// Walks fonts, sizes and styles in the order the document gives them and sorts nothing, so
// comparing the rows with an ordered list checks the order of the document too. A key that is
// missing makes at() throw, which fails the test.
std::vector<Row> rowsOf(const Json& library) {
    std::vector<Row> rows;
    for (const Json& font : library.at("fonts"))
        for (const Json& size : font.at("sizes"))
            for (const Json& style : size.at("styles")) {
                // print is the printFlag in words the JSON way.
                const int64_t flag = style.at("printFlag");
                // Only 7 and 8 have a yes or no to give, true and false in that order. For any
                // other flag print must be null, and the number in printFlag is all there is to go
                // by.
                EXPECT_EQ(style.at("print").is_null(), flag != 7 && flag != 8);
                if (flag == 7 || flag == 8) {
                    EXPECT_EQ(style.at("print"), flag == 7);
                }
                // The name goes through jsonBytes because it may hold bytes that are not UTF-8,
                // such as the 0xe9 that ends one font name below. value() throws if there are no
                // bytes to give, so a bad name cannot pass as an empty one.
                rows.emplace_back(cli::jsonBytes(font.at("name")).value(), size.at("points"),
                                  style.at("style"), style.at("offset"), style.at("length"), flag);
            }
    return rows;
}

TEST(ListJson, OneDocumentHeldAgainstTheLibrary) {
    Cli cli;
    LibraryBuilder b = support::threeFontSample();
    b.font("Caf\xe9").block(4, 7, 7, 5, 8);
    cli.folder.write("three.fnt", b.bytes());
    std::vector<uint8_t> damaged = b.bytes();
    // Writes 1 over the dataOffset at the head of the fourth block. That field must be the block's
    // position + 11, so 1 is wrong wherever the block lies, and the three blocks before it stay
    // intact.
    le::putDword(damaged, b.blockPosition(3), 1);
    cli.folder.write("bad.fnt", damaged);
    cli.folder.write("short.fnt", "A&");
    cli.folder.write("empty.fnt", LibraryBuilder("A&C").bytes());
    const terminal::ProcessResult r =
        cli.run({"list", "--json", "three.fnt", "bad.fnt", "short.fnt", "gone.fnt", "empty.fnt"});
    // The damaged library and the missing one each call for status 1. The run still goes on to the
    // last file, as the five entries below show.
    EXPECT_EQ(r.status, 1);
    const Json doc = Json::parse(r.out);
    // The missing file has an entry of its own, so an entry's place matches that of its argument.
    // This is an assertion because the checks below reach for entries by number.
    ASSERT_EQ(doc.size(), 5u);
    // Written a library at a time, in the text of the document written whole.
    EXPECT_EQ(r.out, cli::jsonText(doc) + "\n");

    const Json& three = doc.at(0);
    EXPECT_EQ(three.at("path"), "three.fnt");
    EXPECT_TRUE(three.at("error").is_null());
    EXPECT_EQ(three.at("bytes"), b.size());
    EXPECT_EQ(three.at("signature"), "MLC");
    EXPECT_EQ(three.at("kind"), "proportional");
    EXPECT_TRUE(three.at("damaged").is_null());
    // Every block, font by font, size by size, style by style, with the name byte for byte.
    std::vector<Row> expected;
    // Goes through the blocks in file order, which is where their offsets come from. Font numbers
    // in a block start at 1, hence the - 1u, while the size and style indexes start at 0.
    for (size_t i = 0; i < b.blocks().size(); ++i) {
        const support::BuiltBlock& block = b.blocks()[i];
        expected.emplace_back(b.fonts()[block.font - 1u].name,
                              library::kPointSizes[block.sizeIndex], kStyles[block.styleIndex],
                              b.blockPosition(i), block.data.size(), block.printFlag);
    }
    // Brings the file order into the listing order: the font's place in the directory, then points
    // as a number, then the style's index. Sorting the rows as they are would go by the spelling
    // instead and put "bold" (1) before "normal" (0).
    std::sort(expected.begin(), expected.end(), [&](const Row& x, const Row& y) {
        auto fontOf = [&](const Row& row) {
            for (size_t f = 0; f < b.fonts().size(); ++f)
                if (b.fonts()[f].name == std::get<0>(row)) return f;
            // Each row's name was taken from b.fonts(), so the loop finds it. The lambda still
            // needs a value to end on, and it must be a size_t like f for the two returns to agree
            // on a type.
            return size_t{99};
        };
        auto styleOf = [](const Row& row) {
            return std::find(kStyles.begin(), kStyles.end(), std::get<2>(row)) - kStyles.begin();
        };
        return std::make_tuple(fontOf(x), std::get<1>(x), styleOf(x)) <
               std::make_tuple(fontOf(y), std::get<1>(y), styleOf(y));
    });
    EXPECT_EQ(rowsOf(three), expected);

    const Json& bad = doc.at(1);
    EXPECT_EQ(bad.at("kind"), "proportional");
    EXPECT_EQ(bad.at("damaged").at("reason"),
              "no block header where a block must begin (its dataOffset is not its position + 11)");
    EXPECT_EQ(bad.at("damaged").at("offset"), b.blockPosition(3));
    // Three sound blocks lie before the broken one, yet no font is listed: a library that fails
    // the damaged check tells its kind and the fault, and nothing of its contents.
    EXPECT_TRUE(bad.at("fonts").empty());

    const Json& shortFile = doc.at(2);
    // Two bytes are too few for a signature, so it is null rather than the "A&" that is there. The
    // kind is the word none and not null, which is kept for a file that could not be read.
    EXPECT_EQ(shortFile.at("kind"), "none");
    EXPECT_TRUE(shortFile.at("signature").is_null());
    EXPECT_EQ(shortFile.at("bytes"), 2);

    const Json& gone = doc.at(3);
    EXPECT_EQ(gone.at("error"), "No such file or directory");
    EXPECT_TRUE(gone.at("bytes").is_null() && gone.at("kind").is_null() &&
                gone.at("signature").is_null());
    EXPECT_EQ(r.err, "glyphary: gone.fnt: No such file or directory\n");

    // A library of its header alone has its signature and kind, and no fonts.
    EXPECT_EQ(doc.at(4), Json::parse(R"({"path": "empty.fnt", "error": null, "bytes": 10,
        "signature": "A&C", "kind": "monospaced", "damaged": null, "fonts": []})"));
}

// Each rule of the damaged check, broken in a library of two fonts and three blocks.
TEST(Check, SaysWhichRuleBrokeAndWhere) {
    LibraryBuilder base;
    // The numbers below follow from these sizes. The header takes 10 bytes and two directory
    // entries 470 each, so the blocks begin at 950. With 11 bytes of header each they take 16, 18
    // and 11 bytes, which puts the second at 966, the last at 984 and the end of the file at 995.
    // The last block holds no data, so the file ends right after its header.
    base.font("Alpha").font("Beta").block(1, 2, 0, 5).block(2, 3, 2, 7).block(1, 2, 1, 0);
    const std::vector<uint8_t> good = base.bytes();
    const uint32_t second = base.blockPosition(1), last = base.blockPosition(2);
    // The place in the file of the directory offset for a font, size index and style index. Fonts
    // count from 1, so the entry of font 2 begins at 10 + 470 = 480, and library::offsetField
    // gives the place within the entry.
    auto field = [](uint16_t font, uint8_t p, uint8_t s) {
        return 10 + 470 * (font - 1u) + library::offsetField(p, s);
    };
    struct Case {
        // Changes a fresh copy of the good library in place and may shorten it, so no case sees
        // the damage of another.
        std::function<void(std::vector<uint8_t>&)> damage;
        std::string words;
        uint32_t at;
    };
    // Each damage breaks one rule and leaves those told earlier whole. A third font would need the
    // directory to reach 10 + 3 * 470 = 1420, past the end at 995. Clearing the only offset of
    // font 2 leaves it without a block, while font 1 has two and can lose one, so there the
    // unnamed block is the fault. A length of 1 in the last block runs one byte past the end. In
    // the last case the fault is told at the 12-point offset, which was right before, because the
    // 8-point one had already claimed the block.
    const std::vector<Case> cases = {
        {[](auto& f) { f[3] = 9; }, "a font count above 8", 3},
        {[](auto& f) { f[3] = 3; }, "the directory cut short by the end of the file", 995},
        {[](auto& f) { std::fill_n(f.begin() + 481, 21, 'N'); }, "a font name without its NUL",
         481},
        {[&](auto& f) { le::putDword(f, field(2, 3, 2), 0); }, "a font without a block", 480},
        {[&](auto& f) { f.resize(last + 5); }, "a block header cut short by the end of the file",
         last},
        {[&](auto& f) { le::putDword(f, second, 7); },
         "no block header where a block must begin (its dataOffset is not its position + 11)",
         second},
        {[&](auto& f) { le::putDword(f, last + 7, 1); },
         "a block whose length runs past the end of the file", last},
        {[&](auto& f) { le::putDword(f, field(1, 2, 1), 0); }, "a block that no offset names",
         last},
        {[&](auto& f) { le::putDword(f, field(2, 0, 0), 2000); }, "an offset that names no block",
         field(2, 0, 0)},
        {[&](auto& f) { le::putDword(f, field(2, 0, 0), second); },
         "a second offset naming the same block", field(2, 3, 2)},
    };
    Cli cli;
    cli.folder.write("good.fnt", good);
    std::vector<std::string> arguments = {"check", "good.fnt"};
    std::string expected = "good.fnt: sound\n";
    // All the cases are checked in one run, after a sound library, so the expected text also shows
    // that a damaged file does not stop the ones behind it and that the answers keep the order of
    // the arguments.
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<uint8_t> bad = good;
        cases[i].damage(bad);
        const std::string name = "bad" + std::to_string(i) + ".fnt";
        cli.folder.write(name, bad);
        arguments.push_back(name);
        expected += name + ": damaged: " + cases[i].words + " at byte " +
                    std::to_string(cases[i].at) + "\n";
    }
    const terminal::ProcessResult r = cli.run(arguments);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(cli.run({"check", "good.fnt", "good.fnt"}).status, 0);
    // A file that cannot be read gets no verdict on standard output, only the line on standard
    // error, but it fails the run all the same.
    const terminal::ProcessResult missing = cli.run({"check", "good.fnt", "none.fnt"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "good.fnt: sound\n");
    EXPECT_EQ(missing.err, "glyphary: none.fnt: No such file or directory\n");
    EXPECT_FALSE(cli.leftovers());
}

// A file shorter than a header, or without a signature, is no library; check --json gives one
// verdict for each file, as the text does.
TEST(Check, TellsWhatIsNoLibraryAndAnswersInJson) {
    Cli cli;
    LibraryBuilder damagedBuilder = support::threeFontSample();
    std::vector<uint8_t> damaged = damagedBuilder.bytes();
    le::putDword(damaged, damagedBuilder.blockPosition(1), 1);
    cli.folder.write("good.fnt", LibraryBuilder("A&C").bytes());
    cli.folder.write("bad.fnt", damaged);
    cli.folder.write("short.fnt", "MLC");
    cli.folder.write("empty.fnt", "");
    cli.folder.write("text.fnt", "Dear diary, today I wrote a font.");
    // This one has a whole header and only its signature is unknown. list describes such a file
    // and ends with 0, while check has to give a verdict and calls it not a library.
    cli.folder.write("other.fnt", LibraryBuilder("XYZ").bytes());
    const std::vector<std::string> files = {"good.fnt", "bad.fnt",   "short.fnt", "empty.fnt",
                                            "text.fnt", "other.fnt", "gone.fnt"};
    std::vector<std::string> arguments = {"check"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const terminal::ProcessResult text = cli.run(arguments);
    EXPECT_EQ(text.status, 1);
    const std::string notBlock =
        "no block header where a block must begin (its dataOffset is not its position + 11)";
    const std::string at = std::to_string(damagedBuilder.blockPosition(1));
    EXPECT_EQ(text.out, "good.fnt: sound\nbad.fnt: damaged: " + notBlock + " at byte " + at +
                            "\nshort.fnt: not a library\nempty.fnt: not a library\n"
                            "text.fnt: not a library\nother.fnt: not a library\n");
    EXPECT_EQ(text.err, "glyphary: gone.fnt: No such file or directory\n");

    // The option goes in after the command word, at index 1, and the files keep their order, so
    // both runs answer for the same seven arguments.
    arguments.insert(arguments.begin() + 1, "--json");
    const terminal::ProcessResult json = cli.run(arguments);
    EXPECT_EQ(json.status, 1);
    // The missing file is told on standard error in both forms. The JSON gives it a verdict as
    // well, which the text does not.
    EXPECT_EQ(json.err, text.err);
    const Json doc = Json::parse(json.out);
    const Json expected = Json::parse(R"([
        {"path": "good.fnt", "sound": true, "reason": null, "offset": null},
        {"path": "bad.fnt", "sound": false, "reason": ")" +
                                      notBlock + R"(", "offset": )" + at +
                                      R"(},
        {"path": "short.fnt", "sound": false, "reason": "not a library", "offset": null},
        {"path": "empty.fnt", "sound": false, "reason": "not a library", "offset": null},
        {"path": "text.fnt", "sound": false, "reason": "not a library", "offset": null},
        {"path": "other.fnt", "sound": false, "reason": "not a library", "offset": null},
        {"path": "gone.fnt", "sound": false, "reason": "No such file or directory",
         "offset": null}])");
    EXPECT_EQ(doc, expected);
    EXPECT_EQ(json.out, cli::jsonText(doc) + "\n");
    // A sound library alone: status 0, and --quiet says nothing of it.
    EXPECT_EQ(cli.run({"check", "--json", "good.fnt"}).status, 0);
    // Quiet leaves out the sound files only: the verdict on short.fnt is still printed.
    const terminal::ProcessResult quiet = cli.run({"check", "--quiet", "good.fnt", "short.fnt"});
    EXPECT_EQ(quiet.out, "short.fnt: not a library\n");
    EXPECT_FALSE(cli.leftovers());
}

// The system calls of a traced run of the binary, each line as strace writes it.
std::vector<std::string> tracedCalls(const Cli& cli, const std::vector<std::string>& arguments,
                                     std::string_view calls) {
    // Each option matters to the lines read back. -f follows child processes and puts the process
    // number before each call, -qq leaves out the exit messages, which would otherwise make an
    // empty trace look busy, and -E sets a variable for the binary alone. Leak detection is turned
    // off because LeakSanitizer does not work under ptrace, which strace uses.
    std::vector<std::string> command = {"strace",
                                        "-f",
                                        "-qq",
                                        "-E",
                                        "ASAN_OPTIONS=detect_leaks=0",
                                        "-E",
                                        "TMPDIR=" + cli.tmp.path().string(),
                                        "-e",
                                        "trace=" + std::string(calls),
                                        "-o",
                                        (cli.tmp / "trace").string(),
                                        GLYPHARY_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const terminal::ProcessResult r = terminal::runProcess(command, cli.folder.path());
    EXPECT_NE(r.status, -1) << r.err;
    std::ifstream trace(cli.tmp / "trace");
    std::vector<std::string> lines;
    for (std::string line; std::getline(trace, line);)
        lines.push_back(line);
    // The trace lies in the folder the binary was given as TMPDIR, so it is removed once read and
    // cannot be taken for something the binary left behind.
    std::filesystem::remove(cli.tmp / "trace");
    return lines;
}

// The read commands open each library by its path: no folder is made, no link, and no folder
// is listed for a library, however many are read.
TEST(ReadCommands, OpenEachLibraryByItsPathWithNoFolderOrLinkOfTheirOwn) {
    if (terminal::runProcess({"strace", "-V"}).status != 0) GTEST_SKIP() << "strace is not here";
    Cli cli;
    std::vector<std::string> libraries;
    for (int i = 1; i <= 5; ++i) {
        libraries.push_back("lib" + std::to_string(i) + ".fnt");
        cli.folder.write(libraries.back(), support::threeFontSample().bytes());
    }
    cli.folder.makeFolder("out");
    // Both the plain calls and the ones ending in "at" are named, since the C library may use
    // either for the same function.
    const std::string_view made = "mkdir,mkdirat,symlink,symlinkat,link,linkat,unlink,unlinkat";
    const std::string_view listed = "getdents64";
    for (const std::string command : {"check", "list"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> one = {command, libraries[0]}, five = {command};
        five.insert(five.end(), libraries.begin(), libraries.end());
        EXPECT_EQ(tracedCalls(cli, five, made), std::vector<std::string>{});
        // The program may list folders for reasons of its own, so the count need not be 0. What
        // must hold is that five libraries cost no more listings than one.
        EXPECT_EQ(tracedCalls(cli, five, listed).size(), tracedCalls(cli, one, listed).size());
    }
    // extract names its files by links, and makes nothing else.
    for (const std::string& line : tracedCalls(cli, {"extract", "lib1.fnt", "--into", "out"}, made))
        EXPECT_EQ(line.find("linkat("), line.find_first_not_of("0123456789 ")) << line;
    // One file for each block shows that extract did its work, so the loop above did not pass for
    // want of lines. In that loop linkat( must begin right after the process number: in "123
    // linkat(" both searches give 4, while in "123 symlinkat(" the name is found at 7 and the
    // check fails.
    EXPECT_EQ(cli.folder.list("out").size(), support::threeFontSample().blocks().size());
    EXPECT_FALSE(cli.leftovers());
}

// A pipe is read to its end into a file of no name, and read as a library is.
TEST(ReadCommands, StandardInputFromAPipeIsALibraryAndLeavesNothing) {
    Cli cli;
    cli.folder.write("lib.fnt", support::threeFontSample().bytes());
    // The script gets the folder and the binary as $1 and $2, so their paths need no quoting of
    // their own; the "sh" before them fills $0. The command is pasted in as shell text and must
    // stay plain words. The status is that of the binary, the last in the pipe.
    auto piped = [&](const std::string& command) {
        return terminal::runProcess(
            {"sh", "-c", "cat lib.fnt | env TMPDIR=\"$1\" \"$2\" " + command, "sh",
             cli.tmp.path().string(), GLYPHARY_BINARY},
            cli.folder.path());
    };
    EXPECT_EQ(piped("check -").out, "-: sound\n");
    // The two listings may differ only in the name they begin with: "lib.fnt" is 7 characters
    // long, and "-" takes its place.
    EXPECT_EQ(piped("list -").out, cli.run({"list", "lib.fnt"}).out.replace(0, 7, "-"));
    EXPECT_FALSE(cli.leftovers());
}

// What is not a file is refused without waiting on it.
TEST(ReadCommands, AFifoOrADeviceIsNoLibraryAndIsNotWaitedOn) {
    Cli cli;
    // Nobody opens the other end, so a plain open for reading would block for good, and /dev/zero
    // never comes to an end. A command that waited on either would hang the test rather than fail
    // it.
    ASSERT_EQ(::mkfifo((cli.folder / "fifo.fnt").c_str(), 0600), 0);
    const terminal::ProcessResult r = cli.run({"check", "fifo.fnt", "/dev/zero"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "glyphary: fifo.fnt: Not a regular file\n"
              "glyphary: /dev/zero: Not a regular file\n");
    EXPECT_EQ(cli.run({"list", "fifo.fnt"}).status, 1);
    EXPECT_EQ(cli.run({"extract", "fifo.fnt"}).status, 1);
}

TEST(Check, ReadsOnlyTheHeadersOfALargeLibrary) {
    if (terminal::runProcess({"strace", "-V"}).status != 0) GTEST_SKIP() << "strace is not here";
    Cli cli;
    clitest::writeLargeLibrary(cli.folder / "big.fnt");
    const terminal::ProcessResult traced =
        terminal::runProcess({"strace", "-f", "-e", "trace=read,pread64,readv,preadv", "-o",
                              (cli.tmp / "trace").string(), GLYPHARY_BINARY, "check", "big.fnt"},
                             cli.folder.path());
    // With -o the trace goes to its own file, so this is check's output alone. Without a sound
    // verdict the count of bytes below would say nothing.
    ASSERT_EQ(traced.out, "big.fnt: sound\n") << traced.err;
    // Every byte any read brought in, the program's own files included.
    std::ifstream trace(cli.tmp / "trace");
    uint64_t bytes = 0;
    for (std::string line; std::getline(trace, line);) {
        // Takes the last "= " in the line, since the data that strace quotes may hold one too:
        // read(3, "a = b", 4096) = 5 counts 5.
        const size_t equals = line.rfind("= ");
        if (equals != std::string::npos && line.find("read") != std::string::npos)
            bytes += std::strtoull(line.c_str() + equals + 2, nullptr, 10);
    }
    // The lower bound, 784 headers of 11 bytes or 8,624 bytes, guards the test itself: a trace
    // that was empty or misread would otherwise pass as very little reading.
    EXPECT_GT(bytes, 784u * 11);
    EXPECT_LT(bytes, 1024u * 1024);
}

}  // namespace
