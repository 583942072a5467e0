/*
 * Checks the rules for 8.3 names with tables of inputs and expected results. Wildcard matching
 * comes first, then three ways to get a DOS name: shortNameOf refuses a host name that does not
 * fit, canonicalName cuts long parts but refuses bad characters, and makeAlias turns a host name
 * into a numbered name. The last test feeds aliases back to shortNameOf, so the two must agree on
 * which characters and lengths are valid.
 */
#include "dos/Names.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase {
    const char* name;
    const char* pattern;
    bool matches;
};

TEST(Names, WildcardMatchFollowsDosRules) {
    const MatchCase cases[] = {
        {"TEST.EXE", "*.*", true},
        {"TEST", "*.*", true},
        {"ARIAL.FNT", "*.FNT", true},
        {"ARIAL.FNT", "*.fnt", true},
        {"arial.fnt", "*.FNT", true},
        {"ARIAL.FNX", "*.FNT", false},
        {"ARIAL", "*.FNT", false},
        {"FONTS", "*.", true},
        {"OLD.FNT", "*.", false},
        {".", "*.", true},
        {"..", "*.", true},
        {".", "*.FNT", false},
        {"..", "*.*", true},
        {"A.FNT", "?.FNT", true},
        {"AB.FNT", "?.FNT", false},
        {"AB.FNT", "??????.FNT", true},  // "?" also matches the padding
        {"ABC.F", "ABC.F??", true},
        {"ABCDEFGH.FNT", "ABC*.FNT", true},
        {"ABX.FNT", "ABC*.FNT", false},
        {"ABCZZ.FNT", "ABC*Q.FNT", true},  // what follows "*" in its part is not looked at
        {"ABC", "ABC", true},
        {"ABC", "ABCD", false},
        {"ABC.TXT", "ABC", false},
        {"LONGFILE.TXT", "LONGFILENAME.TXT", true},  // cut to 8.3 like the names
        {"A", "", false},
        {"NOEXT", "*", true},
        {"HAS.EXT", "*", false},
    };
    for (const MatchCase& k : cases)
        EXPECT_EQ(dos::matchesPattern(k.name, k.pattern), k.matches)
            << k.name << " ~ " << k.pattern;
}

TEST(Names, ShortNamesOfHostNames) {
    // A name passes only if upper case is the one change it needs. Nine characters before the dot,
    // four after it, a second dot, a dot at the end, a blank or a byte outside ASCII each give no
    // value.
    const std::pair<const char*, const char*> cases[] = {
        {"ARIAL.FNT", "ARIAL.FNT"},
        {"Arial.fnt", "ARIAL.FNT"},
        {"README", "README"},
        {"A~1.X", "A~1.X"},
        {"12345678.123", "12345678.123"},
        // Every punctuation mark a DOS name may hold keeps a host name its own short name.
        {"A!B.FNT", "A!B.FNT"},
        {"a#b.fnt", "A#B.FNT"},
        {"A$B.FNT", "A$B.FNT"},
        {"A%B.FNT", "A%B.FNT"},
        {"A&B.FNT", "A&B.FNT"},
        {"A'B.FNT", "A'B.FNT"},
        {"A(B).FNT", "A(B).FNT"},
        {"sans-12.fnt", "SANS-12.FNT"},
        {"A@B.FNT", "A@B.FNT"},
        {"A^B.FNT", "A^B.FNT"},
        {"A_B.FNT", "A_B.FNT"},
        {"A`B.FNT", "A`B.FNT"},
        {"A{B}.FNT", "A{B}.FNT"},
        {"A~B.FNT", "A~B.FNT"},
        {"ROMAN.F-1", "ROMAN.F-1"},
        {"123456789", nullptr},
        {"A.FNTX", nullptr},
        {"A.B.C", nullptr},
        {"x.", nullptr},
        {"Long Name.fnt", nullptr},
        {"a+b.txt", nullptr},
        {"\xC3\xA4.fnt", nullptr},
        {"", nullptr},
    };
    for (auto [host, expected] : cases) {
        auto got = dos::shortNameOf(host);
        // The null is sorted out first because a std::string must not be built from a null
        // pointer.
        if (expected)
            EXPECT_EQ(got, std::optional<std::string>(expected)) << host;
        else
            EXPECT_EQ(got, std::nullopt) << host;
    }
}

TEST(Names, CanonicalNamesAreCutAndUpperCase) {
    // Length is forgiven here, unlike in shortNameOf: LONGFILENAME.TEXT keeps 8 and 3 letters, and
    // a dot at the end is dropped. Wildcards, the dot entries and an empty part before the dot
    // have no canonical form.
    const std::pair<const char*, const char*> cases[] = {
        {"fonts.fnt", "FONTS.FNT"},
        {"LONGFILENAME.TEXT", "LONGFILE.TEX"},
        {"abc.", "ABC"},
        {"", nullptr},
        {".", nullptr},
        {"..", nullptr},
        {".fnt", nullptr},
        {"*.FNT", nullptr},
        {"A?.FNT", nullptr},
        {"A B", nullptr},
        {"A.B.C", nullptr},
        {"A\x01", nullptr},
        {"A:B", nullptr},
    };
    for (auto [in, expected] : cases) {
        auto got = dos::canonicalName(in);
        if (expected)
            EXPECT_EQ(got, std::optional<std::string>(expected)) << in;
        else
            EXPECT_EQ(got, std::nullopt) << in;
    }
}

TEST(Names, AliasesTakeTheFirstLetters) {
    EXPECT_EQ(dos::makeAlias("Long Name.fnt", 1), "LONGNA~1.FNT");
    EXPECT_EQ(dos::makeAlias("verylongname.fontfile", 2), "VERYLO~2.FON");
    // The letters make room for the number: "~12" takes three of the eight places, so five letters
    // stay where "~2" leaves six.
    EXPECT_EQ(dos::makeAlias("verylongname", 12), "VERYL~12");
    // Only the last dot starts the extension; earlier ones are dropped, as blanks are.
    EXPECT_EQ(dos::makeAlias("a.b.c", 1), "AB~1.C");
    // Characters that DOS does not allow become underscores, one for each byte.
    EXPECT_EQ(dos::makeAlias("a+b[1].txt", 1), "A_B_1_~1.TXT");
    EXPECT_EQ(dos::makeAlias("sans-serif.fnt", 1), "SANS-S~1.FNT");
    EXPECT_EQ(dos::makeAlias("x.", 1), "X~1");
    EXPECT_EQ(dos::makeAlias("\xC3\xA4.fnt", 1), "__~1.FNT");
    // Every alias is itself a valid 8.3 name.
    for (const char* host : {"Long Name.fnt", "a.b.c", "...x", "  .  ", "\xFF\xFE"})
        for (unsigned n : {1u, 9u, 10u, 12345u})
            EXPECT_TRUE(dos::shortNameOf(dos::makeAlias(host, n)).has_value()) << host << n;
}

}  // namespace
