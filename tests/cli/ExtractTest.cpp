// extract through the real binary: what it writes and names, what it never replaces, and the
// round trip back through create and add.
#include <gtest/gtest.h>

#include "CliRun.h"
#include "cli/Json.h"
#include "library/LibraryBuilder.h"

namespace {

using clitest::Cli;
using support::LibraryBuilder;

LibraryBuilder sample() {
    LibraryBuilder b = support::threeFontSample();
    b.font("Times New-Roman").block(4, 12, 3, 70000, 7).block(4, 0, 0, 0, 8);
    return b;
}

TEST(Extract, EveryBlockAsItWasAddedUnderANameMadeSafe) {
    Cli cli;
    const LibraryBuilder b = sample();
    cli.folder.write("lib.fnt", b.bytes());
    cli.folder.makeFolder("out");
    const terminal::ProcessResult r = cli.run({"extract", "lib.fnt", "--into", "out"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> names = cli.folder.list("out");
    EXPECT_EQ(names.size(), b.blocks().size());
    EXPECT_EQ(cli.folder.read("out/Roman-8-bold.fnt"), b.blocks()[1].data);
    EXPECT_EQ(cli.folder.read("out/Script-14-bold-italic.fnt"), b.blocks()[10].data);
    EXPECT_EQ(cli.folder.read("out/Times_New_Roman-72-bold-italic.fnt"), b.blocks()[11].data);
    EXPECT_TRUE(cli.folder.read("out/Times_New_Roman-8-normal.fnt").empty());
    EXPECT_NE(r.out.find("out/Swiss-10-italic-underline.fnt\n"), std::string::npos);
    EXPECT_FALSE(cli.leftovers());
}

TEST(Extract, FiltersChooseAndAFileOfThatNameIsNeverReplaced) {
    Cli cli;
    const LibraryBuilder b = sample();
    cli.folder.write("lib.fnt", b.bytes());
    terminal::ProcessResult r = cli.run({"extract", "lib.fnt", "--font", "Roman", "--size", "8"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "Roman-8-normal.fnt\nRoman-8-bold.fnt\nRoman-8-italic.fnt\nRoman-8-underline.fnt\n");
    r = cli.run({"extract", "lib.fnt", "--style", "bold"});
    EXPECT_EQ(r.status, 1);  // Roman-8-bold.fnt is there
    EXPECT_EQ(r.out, "Swiss-10-bold.fnt\n");
    EXPECT_EQ(r.err, "glyphary: Roman-8-bold.fnt: File exists\n");

    // Neither a file nor a link of that name is written into or over.
    cli.folder.write("Script-14-bold-italic.fnt", "keep");
    std::filesystem::create_symlink(cli.folder / "target", cli.folder / "Roman-96-normal.fnt");
    r = cli.run({"extract", "lib.fnt", "--font", "Script"});
    EXPECT_EQ(r.status, 1);
    r = cli.run({"extract", "lib.fnt", "--font", "Roman", "--size", "96"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(cli.folder.read("Script-14-bold-italic.fnt"),
              (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(cli.folder.exists("target"));

    // A font is matched by its whole name as stored: not by its start, its case or more.
    for (const std::string font : {"Gothic", "Rom", "roman", "Roman "}) {
        SCOPED_TRACE(font);
        r = cli.run({"extract", "lib.fnt", "--font", font, "--into", "nowhere"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "glyphary: lib.fnt: holds no block of that font, size and style\n");
    }
    std::vector<uint8_t> damaged = b.bytes();
    damaged.pop_back();
    cli.folder.write("bad.fnt", damaged);
    r = cli.run({"extract", "bad.fnt", "--into", "nowhere"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("glyphary: bad.fnt: damaged: ", 0), 0u) << r.err;
    EXPECT_FALSE(cli.leftovers());
}

TEST(Extract, AMissingFolderIsOneFaultAndForceReplacesByARename) {
    Cli cli;
    const LibraryBuilder b = sample();
    cli.folder.write("lib.fnt", b.bytes());
    terminal::ProcessResult r = cli.run({"extract", "lib.fnt", "--into", "nowhere"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "glyphary: nowhere: No such file or directory\n");

    // A file and a link of a name extract writes; the link's target is never written.
    cli.folder.makeFolder("out");
    cli.folder.write("out/Roman-8-bold.fnt", "old");
    cli.folder.write("target", "target");
    std::filesystem::create_symlink(cli.folder / "target", cli.folder / "out/Roman-8-normal.fnt");
    const std::vector<std::string> roman8 = {"extract", "lib.fnt", "--into", "out",
                                             "--font",  "Roman",   "--size", "8"};
    r = cli.run(roman8);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "glyphary: out/Roman-8-normal.fnt: File exists\n"
              "glyphary: out/Roman-8-bold.fnt: File exists\n");
    EXPECT_EQ(cli.folder.read("out/Roman-8-bold.fnt"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    std::vector<std::string> forced = roman8;
    forced.push_back("--force");
    r = cli.run(forced);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "out/Roman-8-normal.fnt\nout/Roman-8-bold.fnt\nout/Roman-8-italic.fnt\n"
              "out/Roman-8-underline.fnt\n");
    EXPECT_EQ(cli.folder.read("out/Roman-8-bold.fnt"), b.blocks()[1].data);
    EXPECT_FALSE(std::filesystem::is_symlink(cli.folder / "out/Roman-8-normal.fnt"));
    EXPECT_EQ(cli.folder.read("out/Roman-8-normal.fnt"), b.blocks()[0].data);
    EXPECT_EQ(cli.folder.read("target"), (std::vector<uint8_t>{'t', 'a', 'r', 'g', 'e', 't'}));
    // A folder of that name is not replaced.
    cli.folder.makeFolder("out/Swiss-10-bold.fnt");
    r = cli.run({"extract", "lib.fnt", "--into", "out", "--font", "Swiss", "--force"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("glyphary: out/Swiss-10-bold.fnt: "), std::string::npos) << r.err;
    // Nothing hidden is left beside them.
    for (const std::string& name : cli.folder.list("out"))
        EXPECT_NE(name[0], '.') << name;
    EXPECT_FALSE(cli.leftovers());
}

// Names made safe that come out alike are kept apart; more blocks than descriptors are free
// are written in turns.
TEST(Extract, NamesAlikeAreKeptApartAndTheDescriptorLimitIsKept) {
    Cli cli;
    LibraryBuilder b;
    b.font("A B").font("A/B").font("Many");
    b.block(1, 0, 0, 5).block(2, 0, 0, 6);
    for (uint8_t p = 0; p < 14; ++p)
        for (uint8_t s = 0; s < 8; ++s)
            b.block(3, p, s, 20u + p + s);
    cli.folder.write("lib.fnt", b.bytes());
    cli.folder.makeFolder("out");
    const terminal::ProcessResult r = terminal::runProcess(
        {"sh", "-c", "ulimit -n 40 && exec env TMPDIR=\"$1\" \"$0\" extract lib.fnt --into out",
         GLYPHARY_BINARY, cli.tmp.path().string()},
        cli.folder.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(cli.folder.list("out").size(), b.blocks().size());
    EXPECT_EQ(cli.folder.read("out/A_B-8-normal.fnt"), b.blocks()[0].data);
    EXPECT_EQ(cli.folder.read("out/A_B-8-normal-2.fnt"), b.blocks()[1].data);
    EXPECT_EQ(cli.folder.read("out/Many-96-bold-italic-underline.fnt"), b.blocks().back().data);
}

// The round trip: every block extracted, then each file added with its font, size and style,
// in the order the blocks lay in, to a library made anew, gives a library that lists exactly as
// the first one does.
TEST(Extract, AddedBackTheBlocksListAsBefore) {
    Cli cli;
    const LibraryBuilder b = sample();
    cli.folder.write("lib.fnt", b.bytes());
    cli.folder.makeFolder("out");
    ASSERT_EQ(cli.run({"extract", "lib.fnt", "--into", "out"}).status, 0);
    const cli::Json before = cli::Json::parse(cli.run({"list", "--json", "lib.fnt"}).out);

    struct Added {
        int64_t offset;
        std::vector<std::string> options;
    };
    std::vector<Added> adds;
    for (const cli::Json& font : before.at(0).at("fonts"))
        for (const cli::Json& size : font.at("sizes"))
            for (const cli::Json& style : size.at("styles")) {
                // The file name by extract's rule.
                const std::string name = cli::jsonBytes(font.at("name")).value();
                std::string fileFont = name, fileStyle = style.at("style");
                std::replace(fileFont.begin(), fileFont.end(), ' ', '_');
                std::replace(fileFont.begin(), fileFont.end(), '-', '_');
                std::replace(fileStyle.begin(), fileStyle.end(), '+', '-');
                const std::string points = std::to_string(size.at("points").get<int>());
                Added add{
                    style.at("offset"),
                    {"add", "new.fnt", "out/" + fileFont + "-" + points + "-" + fileStyle + ".fnt",
                     "--name", name, "--size", points, "--style", style.at("style"),
                     "--proportional", "yes"}};
                if (!style.at("print").is_null())
                    add.options.insert(add.options.end(),
                                       {"--print", style.at("print").get<bool>() ? "yes" : "no"});
                adds.push_back(add);
            }
    std::sort(adds.begin(), adds.end(),
              [](const Added& x, const Added& y) { return x.offset < y.offset; });
    ASSERT_EQ(cli.run({"create", "new.fnt", "--proportional"}).status, 0);
    for (const Added& add : adds) {
        const terminal::ProcessResult added = cli.run(add.options);
        ASSERT_EQ(added.status, 0) << add.options[2] << ": " << added.err;
    }
    cli::Json after = cli::Json::parse(cli.run({"list", "--json", "new.fnt"}).out);
    after.at(0).at("path") = "lib.fnt";
    EXPECT_EQ(after, before);
    EXPECT_EQ(cli.folder.read("new.fnt"), b.bytes());
}

// The round trip of a manifest: extract --manifest, create, add --batch, and the new library
// lists as the old one does, offsets aside, whatever its names and print flags.
cli::Json withoutOffsets(cli::Json listed) {
    listed.at(0).at("path") = "";
    listed.at(0).at("bytes") = 0;
    for (cli::Json& font : listed.at(0).at("fonts"))
        for (cli::Json& size : font.at("sizes"))
            for (cli::Json& style : size.at("styles"))
                style.at("offset") = 0;
    return listed;
}

TEST(Extract, TheManifestRebuildsTheLibraryThroughAddBatch) {
    // Names with blanks, "#", "/", quotes, backslashes, tabs and bytes above 127, two that come
    // out as one file name, and every print flag from 0 to 255. (Six fonts: a library that holds
    // seven takes no further add, so only one block of a seventh font could come back.)
    const std::vector<std::string> names = {"Gothic #2", "#first",           "a/b \"q\"",
                                            "a b 'q'",   "Caf\xe9 \xff\x80", " back\\sl\tash  "};
    for (const std::string_view signature : {"MLC", "A&C"}) {
        SCOPED_TRACE(signature);
        Cli cli;
        LibraryBuilder b(signature);
        for (const std::string& name : names)
            b.font(name);
        unsigned flag = 0;
        for (uint16_t f = 1; f <= names.size(); ++f)
            for (unsigned k = 0; k < (f <= 3 ? 80u : 6u); ++k) {
                b.block(f, static_cast<uint8_t>(k % 14), static_cast<uint8_t>((k / 14 + f) % 8),
                        (flag * 7) % 50, static_cast<uint8_t>(flag % 256));
                ++flag;
            }
        ASSERT_GE(flag, 256u);
        cli.folder.write("lib.fnt", b.bytes());
        cli.folder.makeFolder("out");
        terminal::ProcessResult r =
            cli.run({"extract", "lib.fnt", "--into", "out", "--manifest", "lib.tsv"});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(cli.folder.list("out").size(), b.blocks().size());
        r = cli.run({"create", "new.fnt", signature == "MLC" ? "--proportional" : "--monospaced"});
        ASSERT_EQ(r.status, 0) << r.err;
        r = cli.run({"add", "new.fnt", "--batch", "lib.tsv"});
        ASSERT_EQ(r.status, 0) << r.err;
        const cli::Json before = cli::Json::parse(cli.run({"list", "--json", "lib.fnt"}).out);
        const cli::Json after = cli::Json::parse(cli.run({"list", "--json", "new.fnt"}).out);
        EXPECT_EQ(withoutOffsets(after), withoutOffsets(before));
        EXPECT_EQ(cli.folder.read("new.fnt").size(), b.bytes().size());
        // A manifest of that name is not replaced without --force.
        r = cli.run({"extract", "lib.fnt", "--into", "out", "--manifest", "lib.tsv"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "glyphary: lib.tsv: File exists\n");
        EXPECT_FALSE(cli.leftovers());
    }
}

}  // namespace
