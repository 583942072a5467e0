// A small JSON reader for tests that parse what a program printed: the whole of RFC 8259 but
// numbers beyond 64-bit integers and \u escapes beyond U+00FF, which it refuses.
//
//   support::Json doc = support::parseJson(text).value();
//   EXPECT_EQ(doc[0]["fonts"][1]["name"].text, "Swiss");
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace support {

struct Json {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    int64_t number = 0;
    std::string text;  // a string's characters, each U+0000..U+00FF as one byte
    std::vector<Json> items;
    std::map<std::string, Json> members;

    bool isNull() const { return kind == Kind::Null; }
    // An array's item; a test that asks past the end fails in the lookup, as at() does.
    const Json& operator[](size_t index) const { return items.at(index); }
    const Json& operator[](const std::string& key) const { return members.at(key); }
    bool operator==(const Json&) const = default;
};

// The document, or nothing when `text` is not exactly one JSON value (blanks around it aside).
std::optional<Json> parseJson(std::string_view text);

}  // namespace support
