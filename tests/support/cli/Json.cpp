/*
 * Parses JSON by recursive descent over one shared position, at_, that only moves forward. value()
 * picks a method by the first character, and array() and object() call value() again for what they
 * hold. A failure at any depth is an empty optional that each caller passes up, so a half-read
 * document never comes out.
 */
#include "cli/Json.h"

#include <cctype>

namespace support {

namespace {

// Good for one document() call, since at_ is not set back. It holds a view, so the text must
// outlive the reader.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<Json> document() {
        std::optional<Json> value = this->value();
        skipBlanks();
        // Text left after the value refuses the whole: "1 2" stops with at_ at 2 of 3.
        if (!value || at_ != text_.size()) return std::nullopt;
        return value;
    }

  private:
    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    bool take(char c) {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool word(std::string_view w) {
        // substr clips at the end of the text, so a short remainder simply compares unequal. at_
        // moves only on a match, which lets value() try one word after another.
        if (text_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }

    std::optional<Json> value() {
        skipBlanks();
        if (at_ >= text_.size()) return std::nullopt;
        Json v;
        const char c = text_[at_];
        if (c == '{') return object();
        if (c == '[') return array();
        if (c == '"') {
            std::optional<std::string> s = string();
            if (!s) return std::nullopt;
            v.kind = Json::Kind::String;
            v.text = *s;
            return v;
        }
        // A fresh Json already has the kind Null.
        if (word("null")) return v;
        if (word("true") || word("false")) {
            v.kind = Json::Kind::Boolean;
            // at_ is now past the word: four back is 't' in "true" but 'a' in "false".
            v.boolean = text_[at_ - 1] == 'e' && text_[at_ - 4] == 't';
            return v;
        }
        return number();
    }

    std::optional<Json> number() {
        Json v;
        v.kind = Json::Kind::Number;
        const bool negative = at_ < text_.size() && text_[at_] == '-';
        if (negative) ++at_;
        const size_t start = at_;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            // Tested before the digit is added, so the sum cannot overflow: the largest number let
            // through, 922337203685477579, becomes at most 9223372036854775799.
            if (v.number > (INT64_MAX - 9) / 10) return std::nullopt;
            v.number = v.number * 10 + (text_[at_++] - '0');
        }
        // Refuses a bare "-" and leading zeros such as "01", while "0" alone passes.
        if (at_ == start || (text_[start] == '0' && at_ - start > 1)) return std::nullopt;
        if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E'))
            return std::nullopt;  // no fractions in what the tests read
        if (negative) v.number = -v.number;
        return v;
    }

    std::optional<std::string> string() {
        std::string s;
        ++at_;  // the opening quote
        while (at_ < text_.size() && text_[at_] != '"') {
            const char c = text_[at_++];
            // Raw control characters must be escaped in JSON. Without the cast, bytes from 0x80 up
            // would be negative where char is signed, and be refused too.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                s += c;
                continue;
            }
            if (at_ >= text_.size()) return std::nullopt;
            const char e = text_[at_++];
            const std::string_view simple = "\"\\/bfnrt";
            const std::string_view meant = "\"\\/\b\f\n\r\t";
            // Both strings share their order: 'n' is at 5 in simple, and the newline at 5 in
            // meant.
            if (size_t k = simple.find(e); k != std::string_view::npos) {
                s += meant[k];
            } else if (e == 'u' && at_ + 4 <= text_.size()) {
                unsigned code = 0;
                for (int i = 0; i < 4; ++i) {
                    const char h = text_[at_++];
                    if (!std::isxdigit(static_cast<unsigned char>(h))) return std::nullopt;
                    const int digit = std::isdigit(static_cast<unsigned char>(h))
                                          ? h - '0'
                                          : std::tolower(static_cast<unsigned char>(h)) - 'a' + 10;
                    code = code * 16 + static_cast<unsigned>(digit);
                }
                if (code > 0xFF) return std::nullopt;
                s += static_cast<char>(code);
            } else {
                return std::nullopt;
            }
        }
        if (at_ >= text_.size()) return std::nullopt;
        ++at_;  // the closing quote
        return s;
    }

    std::optional<Json> array() {
        Json v;
        v.kind = Json::Kind::Array;
        ++at_;
        // The empty array is settled here because the loop demands a value each time round; that
        // also refuses "[1,]".
        if (take(']')) return v;
        do {
            std::optional<Json> item = value();
            if (!item) return std::nullopt;
            v.items.push_back(std::move(*item));
        } while (take(','));
        if (!take(']')) return std::nullopt;
        return v;
    }

    std::optional<Json> object() {
        Json v;
        v.kind = Json::Kind::Object;
        ++at_;
        if (take('}')) return v;
        do {
            // string() steps over the current character as the quote without looking, so at_ must
            // be on one first.
            skipBlanks();
            if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
            std::optional<std::string> key = string();
            if (!key || !take(':')) return std::nullopt;
            std::optional<Json> member = value();
            // emplace does not insert a key it already has, so {"a":1,"a":2} is refused.
            if (!member || !v.members.emplace(*key, std::move(*member)).second) return std::nullopt;
        } while (take(','));
        if (!take('}')) return std::nullopt;
        return v;
    }

    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace

std::optional<Json> parseJson(std::string_view text) {
    return Reader(text).document();
}

}  // namespace support
