// add, remove and remove-all against the interactive program: the same library and the same
// answers, one given on the command line and one by a key script, must leave the same bytes
// behind, and a refusal must say what the program's message box says and write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "cli/Cli.h"
#include "dos/FaultPlan.h"
#include "dos/Hook.h"
#include "library/LibraryBuilder.h"
#include "library/Messages.h"

namespace {

using clitest::AddAnswers;
using clitest::Cli;
using clitest::fonts;
using support::LibraryBuilder;

// The interactive program's library, relative to the host folder that serves as its drive C:.
constexpr std::string_view kLibrary = "QUENDAL/FONTS.FNT";

// The options that give the command line the answers of the key script; with `kindLeftOut`
// the proportional answer is left for the library's kind to give.
std::vector<std::string> addOptions(const AddAnswers& a, bool kindLeftOut = false) {
    // Indexed by sizeIndex, the same number addKeys turns into a click on the size grid, so the
    // order must follow that grid: index 3 is 12 points here, and there the click at row 7, column
    // 42.
    static const char* kSizes[] = {"8",  "9",  "10", "12", "14", "16", "18",
                                   "24", "30", "36", "48", "60", "72", "96"};
    // The index is a sum of bits, 1 bold, 2 italic and 4 underline, as addKeys reads them: 5 is 4
    // + 1, bold+underline.
    static const char* kStyles[] = {
        "normal",    "bold",           "italic",           "bold+italic",
        "underline", "bold+underline", "italic+underline", "bold+italic+underline"};
    // --name is passed even when the name is empty, so that the case without a name reaches the
    // command as an empty argument. A size left open drops --size altogether.
    std::vector<std::string> options = {"add", "lib.fnt", "src.fnt", "--name", a.name};
    if (a.sizeIndex >= 0) options.insert(options.end(), {"--size", kSizes[a.sizeIndex]});
    options.insert(options.end(), {"--style", kStyles[a.styleIndex]});
    if (a.proportional != 0 && !kindLeftOut)
        options.insert(options.end(), {"--proportional", a.proportional == 1 ? "yes" : "no"});
    if (a.print != 0) options.insert(options.end(), {"--print", a.print == 7 ? "yes" : "no"});
    return options;
}

// Runs one change both ways and compares what each left; `refusal` is the row the command line
// must refuse with (and the library then stays as it was), kNoMessage for none.
void expectBothWays(const std::vector<uint8_t>& library, const std::vector<uint8_t>& source,
                    const std::string& keys, const std::vector<std::string>& options,
                    library::Message refusal) {
    // The interactive program goes first and its result becomes the expected value for the
    // command. Both start from the same bytes but in separate folders, so neither can see the
    // other's files. The ASSERT below leaves just this function, so a caller's loop goes on to its
    // next case.
    support::TempFolder drive;
    drive.write(kLibrary, library);
    drive.write("SRC.FNT", source);
    // The status must be 0 for a refused add too: the script's closing Esc keys leave the message
    // box and then the program.
    ASSERT_EQ(clitest::runInteractive(drive, keys), 0) << keys;
    const std::vector<uint8_t> interactive = drive.read(kLibrary);

    Cli cli;
    cli.folder.write("lib.fnt", library);
    cli.folder.write("src.fnt", source);
    const terminal::ProcessResult r = cli.run(options);
    // Compared before the branch, so it holds for a refusal as well; there, together with the
    // check that `interactive` equals `library`, it shows that neither way changed the file.
    EXPECT_EQ(cli.folder.read("lib.fnt"), interactive) << r.err;
    if (refusal == library::kNoMessage) {
        // Without this, a key script that missed its clicks and a command that did nothing would
        // agree with each other and pass.
        EXPECT_NE(interactive, library) << "the key script added nothing";
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(interactive, library);
        // The message names the file at fault, which is the source when that is what was not found
        // and the library otherwise.
        const std::string file = refusal == library::kFontFileNotFound ? "src.fnt" : "lib.fnt";
        EXPECT_EQ(r.err,
                  "glyphary: " + file + ": " + std::string(library::kMessageTable[refusal]) + "\n");
    }
    EXPECT_EQ(r.out, "");
    // Nothing of the command's own is left beside the library or in TMPDIR.
    EXPECT_EQ(cli.folder.list(), (std::vector<std::string>{"lib.fnt", "src.fnt"}));
    EXPECT_FALSE(cli.leftovers());
}

// Leaves question, font and formOpens at their defaults, which fit a library without fonts: no
// question comes and the form opens. For a library that holds fonts, pass the result through `of`
// below, or the key script will be one answer short.
AddAnswers answers(std::string name, int size, uint8_t style, uint8_t proportional,
                   uint8_t print = 0) {
    AddAnswers a;
    a.name = std::move(name);
    a.sizeIndex = size;
    a.styleIndex = style;
    a.proportional = proportional;
    a.print = print;
    return a;
}

TEST(AddLikeTheProgram, EveryCaseLeavesTheSameLibrary) {
    struct Case {
        std::string name;
        std::vector<uint8_t> library;
        uint32_t sourceLength;
        AddAnswers answers;
        library::Message refusal = library::kNoMessage;
        bool kindLeftOut = false;  // no --proportional: the library's kind is the answer
    };
    // Roman holds 12-point normal (size index 3, style 0) and Swiss 10-point bold (index 2, style
    // 1). The cases below count on this: adding Roman at index 3, style 0 replaces a block, while
    // index 4, style 3 is new.
    LibraryBuilder roman;
    roman.font("Roman").block(1, 3, 0, 120, 7).font("Swiss").block(2, 2, 1, 60);
    // Marks the library as holding fonts, so that the key script answers the new-size question:
    // font 0 takes New Font, and a number from 1 takes New Size/Style of that font. formOpens is
    // false where the program refuses straight after this answer, before there is a form to click
    // in.
    auto of = [](AddAnswers a, uint16_t font, bool formOpens = true) {
        a.question = true;
        a.font = font;
        a.formOpens = formOpens;
        return a;
    };
    // One byte short of what the library's directory accounts for, which is enough for both ways
    // to call it damaged.
    std::vector<uint8_t> damaged = roman.bytes();
    damaged.pop_back();
    // Proportional is 1 for yes and 2 for no, and must fit the library's kind: "MLC" is
    // proportional, "A&C" monospaced. With kindLeftOut the key script still clicks the answer
    // while the command gets no --proportional, so the two agree only if the command takes the
    // kind from the library. The 70,000-byte source is longer than a 16-bit length (65,535) can
    // tell.
    const std::vector<Case> cases = {
        {"a new font in an empty library", LibraryBuilder().bytes(), 300,
         answers("Times", 3, 0, 1, 7)},
        {"a new size and style of a font", roman.bytes(), 200, of(answers("Roman", 4, 3, 1, 8), 1)},
        {"a new font after two", roman.bytes(), 90, of(answers("Gothic", 13, 7, 1), 0)},
        {"a size and style the font holds, replaced", roman.bytes(), 77,
         of(answers("Roman", 3, 0, 1, 8), 1)},
        {"the 7th font", fonts(6).bytes(), 40, of(answers("F7", 0, 4, 1, 7), 0)},
        {"an 8th font, refused", fonts(7).bytes(), 40, of(answers("F8", 0, 4, 1), 0, false),
         library::kFontFileHoldsSevenFonts},
        {"a new size in a library of 7 fonts, refused", fonts(7).bytes(), 40,
         of(answers("F2", 5, 0, 1), 2, false), library::kFontFileHoldsSevenFonts},
        {"not proportional, to a proportional library", roman.bytes(), 50,
         of(answers("Roman", 5, 0, 2), 1), library::kIncorrectFontFormat},
        {"proportional, to a monospaced library", fonts(1, "A&C").bytes(), 50,
         of(answers("Mono", 5, 0, 1), 0), library::kIncorrectFontFormat},
        {"not proportional, to a monospaced library", fonts(1, "A&C").bytes(), 50,
         of(answers("Mono", 5, 0, 2), 0)},
        {"any font, to an empty file",
         {},
         50,
         answers("Times", 5, 0, 1),
         library::kIncorrectFontFormat},
        {"a block of 70,000 bytes", roman.bytes(), 70000, of(answers("Big", 12, 5, 1, 7), 0)},
        {"no name", roman.bytes(), 50, of(answers("", 5, 0, 1), 0), library::kFontNameNotSpecified},
        {"no size", roman.bytes(), 50, of(answers("Times", -1, 0, 1), 0),
         library::kPointSizeNotSpecified},
        {"no --proportional, a proportional library", roman.bytes(), 50,
         of(answers("Times", 5, 0, 1), 0), library::kNoMessage, true},
        {"no --proportional, a monospaced library", fonts(2, "A&C").bytes(), 50,
         of(answers("F2", 6, 2, 2, 8), 2), library::kNoMessage, true},
        {"no --proportional, an empty file",
         {},
         50,
         answers("Times", 5, 0, 1),
         library::kIncorrectFontFormat,
         true},
        {"no --proportional, a library of another signature", fonts(1, "XYZ").bytes(), 50,
         of(answers("Times", 5, 0, 1), 0), library::kIncorrectFontFormat, true},
        {"a damaged library", damaged, 50, answers("Times", 5, 0, 1), library::kFontFileDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddAnswers a = c.answers;
        // The program refuses a damaged library before its form opens, so the keys must stop
        // there. Only this copy is changed; the command's options are still made from c.answers,
        // so it is refused although all its answers are given.
        if (c.refusal == library::kFontFileDamaged) a.formOpens = false;
        expectBothWays(c.library, support::patternData(c.sourceLength, 5), clitest::addKeys(a),
                       addOptions(c.answers, c.kindLeftOut), c.refusal);
    }
}

// The options are complete and fit the empty library, so the missing source is the one thing left
// to refuse. The message is spelled out here, where the other tests take it from the message
// table.
TEST(AddLikeTheProgram, ASourceThatCannotBeReadIsNotFound) {
    Cli cli;
    const std::vector<uint8_t> library = LibraryBuilder().bytes();
    cli.folder.write("lib.fnt", library);
    const terminal::ProcessResult r = cli.run(
        {"add", "lib.fnt", "missing.fnt", "--name", "X", "--size", "8", "--proportional", "yes"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "glyphary: missing.fnt: *** Error: Font File Not Found ***\n");
    EXPECT_EQ(cli.folder.read("lib.fnt"), library);
}

// An add that is refused for what the header and the directory say copies no block anywhere
// first: nothing at all is written, however large the library.
TEST(AddLikeTheProgram, ARefusalComesBeforeAnyBlockIsCopied) {
    // Blocks of 300,000 bytes put 2,100,000 bytes of data in this library, so even one block
    // copied ahead of the check would show plainly in the count of bytes written.
    LibraryBuilder seven;
    for (uint16_t f = 1; f <= 7; ++f)
        seven.font("F" + std::to_string(f)).block(f, 3, 0, 300000);
    LibraryBuilder two;
    two.font("Roman").block(1, 3, 0, 300000).font("Swiss").block(2, 3, 0, 300000);
    std::vector<uint8_t> damaged = two.bytes();
    damaged.pop_back();
    struct Case {
        std::string name;
        std::vector<uint8_t> library;
        std::vector<std::string> options;
        library::Message refusal;
    };
    const std::vector<Case> cases = {
        {"seven fonts, a new font",
         seven.bytes(),
         {"--name", "F8"},
         library::kFontFileHoldsSevenFonts},
        {"seven fonts, a new size",
         seven.bytes(),
         {"--name", "F1", "--size", "8"},
         library::kFontFileHoldsSevenFonts},
        {"the wrong kind", two.bytes(), {"--proportional", "no"}, library::kIncorrectFontFormat},
        {"a damaged library", damaged, {}, library::kFontFileDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempFolder folder;
        folder.write("lib.fnt", c.library);
        folder.write("src.fnt", support::patternData(100, 1));
        // The case's options come after these, so --name or --size can appear twice; the expected
        // refusals rely on the command accepting a repeated option.
        std::vector<std::string> arguments = {"add",
                                              (folder / "lib.fnt").string(),
                                              (folder / "src.fnt").string(),
                                              "--name",
                                              "Gothic",
                                              "--size",
                                              "12"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        // The views point into the strings of `arguments`, which must therefore stay unchanged
        // until runCommand returns.
        const std::vector<std::string_view> views(arguments.begin(), arguments.end());
        // The command runs inside the test process here, not through Cli, because the plan has to
        // be handed to it to count what it writes. An unchanged library alone would not do: a
        // temporary file written and then deleted leaves the same bytes behind.
        support::FaultPlan plan;
        std::ostringstream out, err;
        EXPECT_EQ(cli::runCommand(views, out, err, &plan), 1);
        EXPECT_EQ(err.str(), "glyphary: " + (folder / "lib.fnt").string() + ": " +
                                 std::string(library::kMessageTable[c.refusal]) + "\n");
        EXPECT_EQ(plan.bytesWritten(), 0u);
        EXPECT_EQ(folder.read("lib.fnt"), c.library);
    }
}

TEST(RemoveLikeTheProgram, EveryCaseLeavesTheSameLibrary) {
    // Each case names one block twice: font and size for the command, fontNumber and k for the key
    // script. Both numbers count from 1, and k counts the sizes the font holds, not all sizes.
    // Roman's 12 points has k 4, so removeKeys clicks row 7 + 2 * (3 / 2) = 9 and, 3 being odd,
    // column 45.
    struct Case {
        std::string name;
        LibraryBuilder library;
        std::string font;
        uint16_t fontNumber;
        std::string size;
        uint8_t k;  // the size's place among the font's sizes
    };
    LibraryBuilder one;
    one.font("Only").block(1, 0, 0, 30);
    LibraryBuilder three = support::threeFontSample();
    LibraryBuilder big;
    // Big's block is added between Small's two, so the blocks are not in font order. Size index 13
    // is 96 points and style 5 is bold+underline, the values its case asks for.
    big.font("Big").font("Small").block(2, 1, 0, 20).block(1, 13, 5, 70000).block(2, 2, 0, 10);
    // Script's one block is its first style shown (Bold Italic); Swiss's 10 points shows Bold.
    const std::vector<Case> cases = {
        {"the only block of the only font", one, "Only", 1, "8", 1},
        {"one size of a font with more", three, "Roman", 1, "12", 4},
        {"a font's last block, before another font", three, "Swiss", 2, "10", 1},
        {"the last font's one block", three, "Script", 3, "14", 1},
        {"a block of 70,000 bytes", big, "Big", 1, "96", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempFolder drive;
        drive.write(kLibrary, c.library.bytes());
        ASSERT_EQ(clitest::runInteractive(drive, clitest::removeKeys(c.fontNumber, c.k)), 0);
        // The key script must have removed something; otherwise a command that also did nothing
        // would pass the comparison below.
        ASSERT_NE(drive.read(kLibrary), c.library.bytes());

        Cli cli;
        cli.folder.write("lib.fnt", c.library.bytes());
        // The style the list shows first, as the key script takes it.
        const std::string style = c.font == "Script"  ? "bold+italic"
                                  : c.font == "Swiss" ? "bold"
                                  : c.font == "Big"   ? "bold+underline"
                                                      : "normal";
        const terminal::ProcessResult r =
            cli.run({"remove", "lib.fnt", "--font", c.font, "--size", c.size, "--style", style});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(cli.folder.read("lib.fnt"), drive.read(kLibrary));
        EXPECT_EQ(cli.folder.list(), std::vector<std::string>{"lib.fnt"});
        EXPECT_FALSE(cli.leftovers());
    }
}

// The damage is one byte too many this time. Unlike remove, which refuses a damaged library,
// remove-all must accept it and leave what the program leaves. The second library is monospaced,
// so comparing the bytes also shows that the signature is kept.
TEST(RemoveAllLikeTheProgram, SevenFontsAndADamagedLibrary) {
    std::vector<uint8_t> damaged = fonts(3, "A&C").bytes();
    damaged.push_back(1);
    for (const std::vector<uint8_t>& library : {fonts(7).bytes(), damaged}) {
        support::TempFolder drive;
        drive.write(kLibrary, library);
        ASSERT_EQ(clitest::runInteractive(drive, clitest::removeAllKeys()), 0);
        // Ten bytes are the header alone: the directory's entries begin at offset 10, and none is
        // left.
        ASSERT_EQ(drive.read(kLibrary).size(), 10u);

        Cli cli;
        cli.folder.write("lib.fnt", library);
        const terminal::ProcessResult r = cli.run({"remove-all", "lib.fnt"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(cli.folder.read("lib.fnt"), drive.read(kLibrary));
        EXPECT_FALSE(cli.leftovers());
    }
}

// Without --size the whole font goes, with --style all every style of the size: the library is
// what removing those blocks one by one leaves, written in one rewrite.
TEST(Remove, AWholeFontOrEveryStyleOfASizeInOneRewrite) {
    // Big becomes font 4, and its two blocks are added with a block of Roman's between them, so
    // taking out the whole font must pick blocks that were not added side by side.
    LibraryBuilder sample = support::threeFontSample();
    sample.font("Big").block(4, 13, 5, 70000).block(1, 6, 2, 15).block(4, 0, 0, 9);
    // font and sizeIndex say again what the options say, for working out the expected library:
    // size index 0 is 8 points, 2 is 10 and 13 is 96.
    struct Case {
        std::vector<std::string> options;
        uint16_t font;
        int sizeIndex;  // -1: every size
    };
    const std::vector<Case> cases = {
        {{"--font", "Roman"}, 1, -1},
        {{"--font", "Swiss", "--size", "10", "--style", "all"}, 2, 2},
        {{"--font", "Roman", "--size", "8", "--style", "all"}, 1, 0},
        {{"--font", "Script"}, 3, -1},
        {{"--font", "Big"}, 4, -1},
        {{"--font", "Big", "--size", "96", "--style", "all"}, 4, 13},
    };
    for (const Case& c : cases) {
        // options[1] is the font's name and options[3] the size, so the options must keep this
        // order. The size is read only when the case has one; a whole-font case has just two
        // strings.
        SCOPED_TRACE(c.options[1] + (c.sizeIndex < 0 ? "" : " " + c.options[3]));
        LibraryBuilder expected = sample;
        // Counts down so that taking out block i leaves the places of the blocks before it as they
        // are in `sample`, where i is looked up. Going up, the first removal would shift the later
        // ones. Testing i before lowering it ends the loop at 0 without wrapping.
        for (size_t i = sample.blocks().size(); i-- > 0;) {
            const support::BuiltBlock& b = sample.blocks()[i];
            if (b.font == c.font && (c.sizeIndex < 0 || b.sizeIndex == c.sizeIndex))
                expected = expected.withoutBlock(i);
        }
        support::TempFolder folder;
        folder.write("lib.fnt", sample.bytes());
        std::vector<std::string> arguments = {"remove", (folder / "lib.fnt").string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const std::vector<std::string_view> views(arguments.begin(), arguments.end());
        support::FaultPlan plan;
        std::ostringstream out, err;
        EXPECT_EQ(cli::runCommand(views, out, err, &plan), 0) << err.str();
        EXPECT_EQ(folder.read("lib.fnt"), expected.bytes());
        // The finished library is put in place by a rename, so the renames count the rewrites.
        // Big's two blocks taken out one at a time would give two.
        EXPECT_EQ(std::count_if(plan.steps().begin(), plan.steps().end(),
                                [](const dos::DurableStep& step) {
                                    return step.kind == dos::DurableStep::Kind::Rename;
                                }),
                  1);
        EXPECT_EQ(folder.list(), std::vector<std::string>{"lib.fnt"});
    }
    Cli cli;
    cli.folder.write("lib.fnt", sample.bytes());
    // Roman has no 14-point block. With --style all the message names no style, where a single
    // style would read "14-point normal block". The library was never changed by the loop above,
    // which worked on copies.
    const terminal::ProcessResult r =
        cli.run({"remove", "lib.fnt", "--font", "Roman", "--size", "14", "--style", "all"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "glyphary: lib.fnt: font \"Roman\" holds no 14-point block\n");
    EXPECT_EQ(cli.folder.read("lib.fnt"), sample.bytes());
    EXPECT_FALSE(cli.leftovers());
}

// A size that holds every style, each of another length, beside the same styles of another
// size and of another font: --style takes out that style's block and no other, style by style.
TEST(Remove, EachStyleOfASizeThatHoldsEveryStyleTakesOutItsOwnBlock) {
    // The place in the array is the style index, with bold 1, italic 2 and underline 4, so
    // styles[6] is italic+underline.
    const std::array<std::string, 8> styles = {
        "normal",    "bold",           "italic",           "bold+italic",
        "underline", "bold+underline", "italic+underline", "bold+italic+underline"};
    LibraryBuilder b;
    b.font("Roman").font("Swiss");
    // Near misses: Roman's 8 points in bold and normal, and Swiss's 12 points in bold, with its
    // normal added last. A command that overlooked the font or the size would find one of these
    // for style 0 or 1.
    b.block(1, 0, 1, 5).block(2, 3, 1, 6).block(1, 0, 0, 7);
    // The styles are added out of order so that a style's number is not its place among the
    // blocks, and the lengths run from 10 to 17, all different, so that taking out the wrong one
    // changes the bytes.
    for (const uint8_t style : std::array<uint8_t, 8>{5, 0, 7, 2, 1, 6, 3, 4})
        b.block(1, 3, style, 10u + style);
    b.block(2, 3, 0, 8);
    Cli cli;
    for (uint8_t style = 0; style < 8; ++style) {
        SCOPED_TRACE(styles[style]);
        size_t index = 0;
        // Has no end test: it relies on the loop above having added all eight styles. Three blocks
        // come before them, so style 5 is found at index 3 and style 0 at index 4.
        while (!(b.blocks()[index].font == 1 && b.blocks()[index].sizeIndex == 3 &&
                 b.blocks()[index].styleIndex == style))
            ++index;
        // Written afresh for each style, so every removal starts from the full library and not
        // from what the last one left.
        cli.folder.write("lib.fnt", b.bytes());
        const terminal::ProcessResult r = cli.run(
            {"remove", "lib.fnt", "--font", "Roman", "--size", "12", "--style", styles[style]});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(cli.folder.read("lib.fnt"), b.withoutBlock(index).bytes());
    }
    EXPECT_FALSE(cli.leftovers());
}

// The command has no question to ask, so it cuts only a library: any other file is left whole.
TEST(RemoveAll, AFileThatIsNoLibraryIsLeftWhole) {
    // The lengths are given where a string holds zero bytes, since the literal would otherwise end
    // at the first one. short.fnt has a known signature but 9 bytes, one less than the 10-byte
    // header; other.fnt is long enough at 490 bytes but its signature is neither MLC nor A&C.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"notes.txt", "Shopping: bread, milk, font files\n"},
        {"empty.fnt", ""},
        {"short.fnt", std::string("MLC\0\0\0\0\0\0", 9)},
        {"other.fnt", std::string("XYZ\0\0\0\0\0\0\0", 10) + std::string(480, 'x')},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        Cli cli;
        cli.folder.write(name, bytes);
        const terminal::ProcessResult r = cli.run({"remove-all", name});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "glyphary: " + name + ": not a library\n");
        EXPECT_EQ(cli.folder.read(name), std::vector<uint8_t>(bytes.begin(), bytes.end()));
        EXPECT_EQ(cli.folder.list(), std::vector<std::string>{name});
        EXPECT_FALSE(cli.leftovers());
    }
}

TEST(Remove, WhatTheLibraryDoesNotHoldIsRefused) {
    const std::vector<uint8_t> library = support::threeFontSample().bytes();
    std::vector<uint8_t> damaged = library;
    damaged.pop_back();
    // `err` is the whole of the expected error output, so a second line would fail the case too. A
    // case without --style expects "normal" in its message, which is the style the command falls
    // back on.
    struct Case {
        std::string name;
        std::vector<uint8_t> library;
        std::vector<std::string> options;
        std::string err;
    };
    // A library without fonts gets a message of its own and not "holds no font named". The damaged
    // case asks for a block the intact library does hold, so nothing but the damage can be the
    // reason.
    const std::vector<Case> cases = {
        {"no such font",
         library,
         {"--font", "Gothic", "--size", "8"},
         "glyphary: lib.fnt: holds no font named \"Gothic\"\n"},
        {"a name matched exactly, not by case",
         library,
         {"--font", "roman", "--size", "8"},
         "glyphary: lib.fnt: holds no font named \"roman\"\n"},
        {"no such size",
         library,
         {"--font", "Roman", "--size", "14"},
         "glyphary: lib.fnt: font \"Roman\" holds no 14-point normal block\n"},
        {"no such style",
         library,
         {"--font", "Swiss", "--size", "10", "--style", "italic"},
         "glyphary: lib.fnt: font \"Swiss\" holds no 10-point italic block\n"},
        {"no fonts",
         LibraryBuilder().bytes(),
         {"--font", "Roman", "--size", "8"},
         "glyphary: lib.fnt: Your Font File has NO fonts in it!\n"},
        {"damaged",
         damaged,
         {"--font", "Roman", "--size", "8"},
         "glyphary: lib.fnt: *** Error: Font File Damaged ***\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cli cli;
        cli.folder.write("lib.fnt", c.library);
        std::vector<std::string> arguments = {"remove", "lib.fnt"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const terminal::ProcessResult r = cli.run(arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(cli.folder.read("lib.fnt"), c.library);
        EXPECT_FALSE(cli.leftovers());
    }
}

// Another run's commit lands just after the command has read the library's directory and let
// it go. The library is laid out so that the block named then moves off its place and the
// font's next block, of the same length, moves onto it: the command must take out the block it
// was asked for, or write nothing and say so, never the one that now lies there.
TEST(Remove, ALibraryChangedSinceItWasReadLosesNoOtherBlock) {
    LibraryBuilder b;
    b.font("Roman").font("Swiss");
    // All four blocks are 40 bytes. Once block 0 is gone, Swiss's 8-point normal lies where
    // Roman's was and Swiss's 8-point bold where the normal was, so neither the old position nor
    // the length gives the change away. Roman's second block keeps it in the directory, and Swiss
    // stays font 2.
    b.block(1, 0, 0, 40).block(2, 0, 0, 40).block(2, 0, 1, 40).block(1, 2, 0, 40);
    const LibraryBuilder other = b.withoutBlock(0);  // Roman keeps its entry
    support::TempFolder folder;
    folder.write("lib.fnt", b.bytes());
    const std::filesystem::path file = folder / "lib.fnt";

    // At the first close, which lets the read go, the other run's library takes the old one's
    // place as a commit does.
    struct OtherCommit : dos::Hook {
        // Both members are references, so the folder and the bytes must outlive the hook; that is
        // why `otherBytes` is a variable of its own and not a temporary.
        const support::TempFolder& folder;
        const std::vector<uint8_t>& bytes;
        bool done = false;
        OtherCommit(const support::TempFolder& f, const std::vector<uint8_t>& b)
            : folder(f), bytes(b) {}
        // Acts at the first close only and then lets the call go ahead, so the command gets no
        // error and must notice the change by itself. The rename puts a different file under the
        // old name instead of writing into the one the command had open.
        dos::Error enter(dos::Call kind) override {
            if (kind == dos::Call::Close && !done) {
                done = true;
                folder.write("other.fnt", bytes);
                std::filesystem::rename(folder / "other.fnt", folder / "lib.fnt");
            }
            return dos::kOk;
        }
    };
    const std::vector<uint8_t> otherBytes = other.bytes();
    OtherCommit hook(folder, otherBytes);
    const std::vector<std::string> arguments = {"remove", file.string(), "--font",
                                                "Swiss",  "--size",      "8"};
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    std::ostringstream out, err;
    const int status = cli::runCommand(views, out, err, &hook);
    // If no close had been seen, the other commit would never have happened and the checks below
    // would prove nothing.
    ASSERT_TRUE(hook.done);

    const std::vector<uint8_t> now = folder.read("lib.fnt");
    // Either outcome is right. On success both changes must be there: Swiss's block 1 and the
    // other run's block 0. Block 1 is taken out first so that index 0 still means the same block.
    if (status == 0) {
        EXPECT_EQ(now, b.withoutBlock(1).withoutBlock(0).bytes()) << "another block went";
    } else {
        // Not the 1 that the other refusals here end with, so a caller can tell a library that
        // changed meanwhile from a request that was wrong.
        EXPECT_EQ(status, 75);
        EXPECT_EQ(err.str(), "glyphary: " + file.string() + ": " +
                                 std::string(library::kMessageTable[library::kFontFileNotWritten]) +
                                 ": changed by another program since it was read\n");
        EXPECT_EQ(now, otherBytes);
    }
    EXPECT_EQ(folder.list(), std::vector<std::string>{"lib.fnt"});
}

TEST(Create, AnEmptyLibraryOfEitherKindAndNeverOverAFile) {
    Cli cli;
    EXPECT_EQ(cli.run({"create", "Proportional Fonts.fnt", "--proportional"}).status, 0);
    EXPECT_EQ(cli.run({"create", "--monospaced", "mono.fnt"}).status, 0);
    EXPECT_EQ(cli.folder.read("Proportional Fonts.fnt"), LibraryBuilder("MLC").bytes());
    EXPECT_EQ(cli.folder.read("mono.fnt"), LibraryBuilder("A&C").bytes());

    cli.folder.write("taken.fnt", "keep");
    // The link's target does not exist. A test for existence that follows links would find nothing
    // there, and opening the path to create it would make "elsewhere" through the link; the check
    // after the loop makes sure that it was not made.
    std::filesystem::create_symlink(cli.folder / "elsewhere", cli.folder / "link.fnt");
    // mono.fnt was made by the command itself, and is asked for again as the other kind: it must
    // still be refused and keep its monospaced signature.
    for (const std::string name : {"taken.fnt", "link.fnt", "mono.fnt"}) {
        SCOPED_TRACE(name);
        const terminal::ProcessResult r = cli.run({"create", name, "--proportional"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "glyphary: " + name + ": File exists\n");
    }
    EXPECT_EQ(cli.folder.read("taken.fnt"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(cli.folder.exists("elsewhere"));
    EXPECT_EQ(cli.folder.read("mono.fnt"), LibraryBuilder("A&C").bytes());
    EXPECT_FALSE(cli.leftovers());
}

}  // namespace
