// The manifest form: what the writer writes reads back byte for byte whatever the name or path,
// what a person writes by hand reads as they meant, and a line that is no entry is told with
// its number.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/Manifest.h"

namespace {

using cli::ManifestEntry;
using cli::ManifestReader;

// Equality over six fields; a field added to ManifestEntry has to be added here too, or the tests
// would pass with it wrong. The tests wrap it in EXPECT_TRUE because EXPECT_EQ, whose templates
// look for operators in the operand's own namespace, would not find one declared in this file's
// unnamed namespace.
bool operator==(const ManifestEntry& a, const ManifestEntry& b) {
    return a.file == b.file && a.name == b.name && a.sizeIndex == b.sizeIndex &&
           a.styleIndex == b.styleIndex && a.printFlag == b.printFlag &&
           a.proportional == b.proportional;
}

// Reads until the text ends or the first fault, and returns the entries read up to then. A caller
// that passes `fault` expects one, so reaching the end without it fails the test. A caller that
// passes none gets a shortened list on a bad line, which its own check of the size must catch.
std::vector<ManifestEntry> readAll(const std::string& text, std::string* fault = nullptr,
                                   size_t* line = nullptr) {
    std::istringstream in(text);
    ManifestReader reader(in);
    std::vector<ManifestEntry> entries;
    for (;;) {
        // Three outcomes: not ok is a fault, ok without a value is the end of the text, ok with a
        // value is an entry.
        const cli::Result<std::optional<ManifestEntry>> next = reader.next();
        if (!next.ok()) {
            if (fault != nullptr) *fault = *next.why;
            // Asked right after the failed next(), while the reader still stands at the faulty
            // line.
            if (line != nullptr) *line = reader.line();
            return entries;
        }
        if (!next.value) break;
        entries.push_back(*next.value);
    }
    EXPECT_TRUE(fault == nullptr) << "no fault in:\n" << text;
    return entries;
}

TEST(Manifest, WhatIsWrittenReadsBackByteForByte) {
    // Starts at 1 because a name may hold no NUL. Names take at most 20 characters, so the 255
    // bytes are cut into 13 entries, the last name having 15; each path runs on to the end of the
    // string, the first one holding all 255.
    std::string everyByte;
    for (int b = 1; b < 256; ++b)
        everyByte += static_cast<char>(b);
    // The awkward cases: a path starting with # that must not be taken for a comment, tabs and
    // line feeds that would split an entry, bytes that are not UTF-8, a trailing blank, an empty
    // name and an absent size.
    std::vector<ManifestEntry> entries = {
        {"out/Roman-12-normal.fnt", "Roman", 3, 0, 7, std::nullopt},
        {"#1.fnt", "Gothic #2", 0, 7, 8, true},
        {"a\tb\nc\\d\r.fnt", "tab\there\nnl \"q\" \\", 13, 5, 0, false},
        {"\xc3\xa9t\xe9.fnt", "\x82\xff\x01 trailing ", 6, 3, 3, std::nullopt},
        {"x.fnt", "", std::nullopt, 0, 255, std::nullopt},
    };
    // Every byte but NUL, twenty at a time, in names and paths.
    for (size_t at = 0; at < everyByte.size(); at += 20)
        entries.push_back({everyByte.substr(at), everyByte.substr(at, 20), 1, 1, 0, true});
    std::string text(cli::kManifestHeading);
    for (const ManifestEntry& e : entries) {
        const std::string line = cli::manifestLine(e);
        ASSERT_EQ(line.back(), '\n');
        // Whether char is signed or not, bytes from 0x80 up fail this test: negative ones are
        // below 0x20, the others not below 0x7F.
        for (char c : line.substr(0, line.size() - 1))
            EXPECT_TRUE(c == '\t' || (c >= 0x20 && c < 0x7F)) << "a raw byte in " << line;
        text += line;
    }
    const std::vector<ManifestEntry> read = readAll(text);
    ASSERT_EQ(read.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_TRUE(read[i] == entries[i]) << "entry " << i;
}

TEST(Manifest, LinesAsAPersonWritesThem) {
    const std::string text =
        "# fonts for the new library\n"
        "\n"
        "roman.fnt\tRoman\t12\n"                        // the least a line holds
        "swiss.fnt\tSwiss\t10\titalic+bold\tyes\tno\n"  // every answer
        "script.fnt\tScript\t\t\t\t\n"                  // answers left open
        "r\xe9.fnt\tR\\xAb\\\\x\t96\tunderline\t8\n"    // raw bytes, escapes of any case
        "last.fnt\tLast\t8";                            // no line feed at the end
    const std::vector<ManifestEntry> read = readAll(text);
    // The size is kept as its place in the list of sizes, so 12 gives 3 and 96 gives 13. Styles
    // add up in either order: italic+bold gives 3. For print, yes gives 7 and an open answer 0,
    // while an open size or proportional answer stays without a value.
    const std::vector<ManifestEntry> expected = {
        {"roman.fnt", "Roman", 3, 0, 0, std::nullopt},
        {"swiss.fnt", "Swiss", 2, 3, 7, false},
        {"script.fnt", "Script", std::nullopt, 0, 0, std::nullopt},
        {"r\xe9.fnt", "R\xab\\x", 13, 4, 8, std::nullopt},
        {"last.fnt", "Last", 0, 0, 0, std::nullopt},
    };
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_TRUE(read[i] == expected[i]) << "entry " << i;
    EXPECT_TRUE(readAll("").empty());
    EXPECT_TRUE(readAll("# nothing\n\n").empty());
}

TEST(Manifest, ALineThatIsNoEntryIsToldWithItsNumber) {
    struct Case {
        std::string line;
        std::string fault;
    };
    // Edges worth keeping: a line of blanks and a tab is not skipped as an empty one is, the long
    // name has 21 letters, 256 is one past the print range, and a carriage return before the line
    // feed counts as part of the last field.
    const std::vector<Case> cases = {
        {"roman.fnt\tRoman",
         "a line holds FILE, NAME and SIZE, then perhaps STYLE, PRINT and "
         "PROPORTIONAL, separated by tabs"},
        {"a\tb\t8\tnormal\tyes\tyes\textra",
         "a line holds FILE, NAME and SIZE, then perhaps "
         "STYLE, PRINT and PROPORTIONAL, separated by tabs"},
        {" \t",
         "a line holds FILE, NAME and SIZE, then perhaps STYLE, PRINT and PROPORTIONAL, "
         "separated by tabs"},
        {"\tRoman\t8", "no source FILE"},
        {"r.fnt\tABCDEFGHIJKLMNOPQRSTU\t8", "the name takes at most 20 characters"},
        {"r.fnt\tA\\x00B\t8", "a name holds no NUL byte"},
        {"r.fnt\tRoman\t11",
         "the size takes one of 8, 9, 10, 12, 14, 16, 18, 24, 30, 36, 48, 60, 72, 96"},
        {"r.fnt\tRoman\t12\tbold+bold",
         "the style takes normal or bold, italic and underline joined by +"},
        {"r.fnt\tRoman\t12\tnormal\t256",
         "the print answer takes yes, no, unanswered or a number from 0 to 255"},
        {"r.fnt\tRoman\t12\tnormal\tyes\r",
         "the print answer takes yes, no, unanswered or a "
         "number from 0 to 255"},
        {"r.fnt\tRoman\t12\tnormal\tyes\tmaybe", "the proportional answer takes yes or no"},
        {"r\\q.fnt\tRoman\t12", "a backslash starts \\\\, \\t, \\n, \\r or \\xNN"},
        {"r.fnt\tRoman\\\t12", "a backslash starts \\\\, \\t, \\n, \\r or \\xNN"},
        {"r.fnt\tRo\\x4\t12", "\\x is followed by two hexadecimal digits"},
        {std::string(ManifestReader::kLongestLine + 1, 'a'), "a line of more than 32768 bytes"},
    };
    for (const Case& c : cases) {
        // Cut short because the last case is a line of over 32768 bytes.
        SCOPED_TRACE(c.line.substr(0, 60));
        std::string fault;
        size_t line = 0;
        // The heading, the good entry and the empty line come first, so the bad line is number 4:
        // comments and empty lines count. Only good.fnt is returned, as readAll stops before
        // next.fnt.
        const std::vector<ManifestEntry> read = readAll(
            "# heading\ngood.fnt\tGood\t8\n\n" + c.line + "\nnext.fnt\tNext\t8\n", &fault, &line);
        EXPECT_EQ(read.size(), 1u);
        EXPECT_EQ(line, 4u);
        EXPECT_EQ(fault, c.fault);
    }
}

}  // namespace
