// "glyphary help keys" and the manual page's KEYS section, both the key table's: every window
// and every row of it, and nothing else.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "CliRun.h"
#include "library/Keys.h"

namespace {

using clitest::Cli;

// Text as roff shows it as it stands.
std::string roff(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// `text` in lines of at most 80 characters, as the manual page keeps its lines.
std::string lines(const std::string& text) {
    std::string out;
    size_t length = 0;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (length > 0 && length + 1 + word.size() > 80) {
            out += '\n';
            length = 0;
        } else if (length > 0) {
            out += ' ';
            ++length;
        }
        out += word;
        length += word.size();
    }
    return out + "\n";
}

// The KEYS section as the key table makes it.
std::string keysSection() {
    std::string out = ".SH KEYS\n" + lines(roff(library::kKeysIntroduction));
    for (const library::WindowKeys& window : library::kKeyTable) {
        out += ".SS " + roff(window.window) + "\n";
        for (const library::KeyUse& use : window.uses)
            out += ".TP\n.B " + roff(use.keys) + "\n" + lines(roff(use.does));
    }
    return out;
}

TEST(HelpKeys, TellsEveryWindowAndEveryRowOfTheKeyTable) {
    Cli cli;
    const terminal::ProcessResult r = cli.run({"help", "keys"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Rows wrap, so the text is compared with its blanks and line ends as one.
    std::string flat;
    std::istringstream words(r.out);
    for (std::string word; words >> word;)
        flat += word + " ";
    auto told = [&flat](std::string_view text) {
        std::string wanted;
        std::istringstream in{std::string(text)};
        for (std::string word; in >> word;)
            wanted += word + " ";
        return flat.find(wanted) != std::string::npos;
    };
    EXPECT_TRUE(told(library::kKeysIntroduction)) << r.out;
    for (const library::WindowKeys& window : library::kKeyTable) {
        EXPECT_TRUE(told(window.window)) << window.window;
        for (const library::KeyUse& use : window.uses)
            EXPECT_TRUE(told(std::string(use.keys) + " " + std::string(use.does)))
                << window.window << ": " << use.keys;
    }
    EXPECT_NE(cli.run({"help"}).out.find("\n  keys "), std::string::npos);  // the overview's topic
}

TEST(HelpKeys, TheManualPageHoldsTheKeyTable) {
    std::ifstream in(GLYPHARY_MANUAL);
    std::stringstream read;
    read << in.rdbuf();
    const std::string page = read.str();
    const size_t start = page.find(".SH KEYS\n");
    ASSERT_NE(start, std::string::npos) << "no KEYS section; it should be:\n" << keysSection();
    const size_t end = page.find("\n.SH ", start);
    EXPECT_EQ(page.substr(start, end + 1 - start), keysSection());
}

}  // namespace
