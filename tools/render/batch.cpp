// SPDX-License-Identifier: MIT
#include "render/batch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace mirador::render {

namespace {

// A JSON value as a job holds it: a number keeps the text it was written as.
struct Value {
    // Tells which member holds the value: flag for Bool, text for Number and String, items for
    // Array, none for Null. There is no kind for a nested object, which value() refuses.
    enum class Kind { Null, Bool, Number, String, Array } kind = Kind::Null;
    bool flag = false;
    std::string text;  // a number's text, a string's characters
    std::vector<Value> items;
};

// A recursive descent reader that goes through the line once, each method starting at at_ and
// leaving it just past what it read. The first error ends the reading with a JobError. It only
// views the text, which must outlive it, but the values it returns own their characters.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // The one object the line holds, as its keys and values in order.
    std::vector<std::pair<std::string, Value>> object_line()
    {
        blanks();
        expect('{', "a job is one JSON object, {...}");
        std::vector<std::pair<std::string, Value>> members;
        blanks();
        // An empty object is accepted and gives no members.
        if (peek() == '}') {
            ++at_;
        } else {
            for (;;) {
                blanks();
                if (peek() != '"') fail("expected a key in quotes");
                std::string key = string();
                blanks();
                expect(':', "expected ':' after the key");
                // A repeated key is kept here as a second member; job_arguments is what refuses
                // it.
                members.emplace_back(std::move(key), value());
                blanks();
                if (peek() == ',') {
                    ++at_;
                    // The next round insists on a key, so a trailing comma as in {"fit": true,} is
                    // an error.
                    continue;
                }
                expect('}', "expected ',' or '}'");
                break;
            }
        }
        blanks();
        // Anything but blanks after the closing brace is refused, so two objects on one line are
        // not a job.
        if (at_ != text_.size()) fail("text after the object");
        return members;
    }

private:
    // Positions are counted from 1: a failure with at_ at 0 reads "at byte 1".
    [[noreturn]] void fail(const std::string& what) const
    {
        throw JobError(what + " at byte " + std::to_string(at_ + 1));
    }
    // The end of the text reads as '\0', which starts no token, so callers can compare the next
    // character without a bounds check.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void expect(char c, const char* what)
    {
        if (peek() != c || at_ >= text_.size()) fail(what);
        ++at_;
    }
    void blanks()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n')) {
            ++at_;
        }
    }
    // Moves on only when the whole word matches. substr cuts at the end of the text, so a short
    // remainder simply fails to match, but it throws if at_ is beyond the end. What follows the
    // word is left to the caller: "truex" matches "true" and then fails on the "x".
    bool word(std::string_view w)
    {
        if (text_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }

    // depth is 0 for a key's value and 1 for an item of its array.
    Value value(int depth = 0)
    {
        blanks();
        // Starts as Null, which is all that the word null leaves behind. Every shape in
        // add_arguments then refuses it, so null is no way to leave a key out.
        Value v;
        const char c = peek();
        if (c == '"') {
            v.kind = Value::Kind::String;
            v.text = string();
        } else if (c == '[') {
            // Also keeps the recursion to one level, however many brackets the line holds.
            if (depth > 0) fail("an array inside an array");
            ++at_;
            v.kind = Value::Kind::Array;
            blanks();
            if (peek() == ']') {
                ++at_;
                return v;
            }
            for (;;) {
                // After a comma this needs another value, so [1, 2,] fails at the bracket.
                v.items.push_back(value(depth + 1));
                blanks();
                if (peek() == ',') {
                    ++at_;
                    continue;
                }
                expect(']', "expected ',' or ']'");
                break;
            }
        } else if (word("true")) {
            v.kind = Value::Kind::Bool;
            v.flag = true;
        } else if (word("false")) {
            v.kind = Value::Kind::Bool;
        } else if (word("null")) {
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            v.kind = Value::Kind::Number;
            v.text = number();
        } else {
            fail("expected a value");
        }
        return v;
    }

    // A number as JSON writes it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    std::string number()
    {
        // The characters are checked but not converted, so "1.50" reaches the option as "1.50",
        // with no rounding on the way.
        const std::size_t start = at_;
        // Skips a run of digits and tells whether there was at least one.
        const auto digits = [&] {
            const std::size_t first = at_;
            while (peek() >= '0' && peek() <= '9' && at_ < text_.size()) ++at_;
            return at_ > first;
        };
        if (peek() == '-') ++at_;
        // A leading zero stands alone: of "012" only "0" is read, and the caller then fails on the
        // "1" where it expects a comma or a closing bracket.
        if (peek() == '0') {
            ++at_;
        } else if (!digits()) {
            fail("a number needs digits");
        }
        if (peek() == '.') {
            ++at_;
            if (!digits()) fail("a number needs digits after '.'");
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-') ++at_;
            if (!digits()) fail("a number needs digits in its exponent");
        }
        return std::string(text_.substr(start, at_ - start));
    }

    // Reads exactly four digits, the first being the highest: "00e9" goes 0, 0, 14, 233. at_ moves
    // after each accepted digit, so an error names the byte of the bad one.
    unsigned hex4()
    {
        unsigned code = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = peek();
            unsigned digit = 0;
            if (c >= '0' && c <= '9') {
                digit = unsigned(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = unsigned(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = unsigned(c - 'A' + 10);
            } else {
                fail("expected four hexadecimal digits after \\u");
            }
            code = code * 16 + digit;
            ++at_;
        }
        return code;
    }

    // Expects a code point up to 0x10ffff that is no surrogate, which string() sees to. The first
    // byte carries the top bits and each later one six more: 0xe9 gives 0xc3 (0xc0 | 3) and 0xa9
    // (0x80 | 0x29).
    static void append_utf8(std::string& out, std::uint32_t code)
    {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xc0 | (code >> 6));
            out += char(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += char(0xe0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3f));
            out += char(0x80 | (code & 0x3f));
        } else {
            out += char(0xf0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3f));
            out += char(0x80 | ((code >> 6) & 0x3f));
            out += char(0x80 | (code & 0x3f));
        }
    }

    // The caller has already seen the opening quote, which is skipped without a check. Bytes of
    // 0x80 and above are copied as they are; only escapes are turned into UTF-8 here.
    std::string string()
    {
        ++at_;  // the opening quote
        std::string out;
        for (;;) {
            if (at_ >= text_.size()) fail("a string without its closing quote");
            const char c = text_[at_++];
            if (c == '"') return out;
            // Without the cast, where char is signed, the bytes of a non-ASCII character would be
            // negative and be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) fail("a control character in a string (write it \\u00XX)");
            if (c != '\\') {
                out += c;
                continue;
            }
            // peek() copes with a backslash at the very end of the line: it gives '\0', which
            // lands in the default case.
            const char e = peek();
            ++at_;
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::uint32_t code = hex4();
                if (code >= 0xd800 && code <= 0xdbff) {
                    if (!word("\\u")) fail("a high surrogate without its low one");
                    const std::uint32_t low = hex4();
                    if (low < 0xdc00 || low > 0xdfff) fail("a high surrogate without its low one");
                    code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                } else if (code >= 0xdc00 && code <= 0xdfff) {
                    fail("a low surrogate alone");
                }
                append_utf8(out, code);
                break;
            }
            // Steps back so that the error names the escape's letter, and so that at_ is not left
            // beyond the end when the line stopped at the backslash.
            default: --at_; fail("an unknown escape in a string");
            }
        }
    }

    std::string_view text_;
    // Index of the next unread byte, from 0.
    std::size_t at_ = 0;
};

// How a key's value becomes an option's arguments.
enum class Shape { Text, Numbers, Flag, Projection, Size };

// The option is empty for Projection, whose option is made from the value. The count matters to
// Numbers alone, and must be the number of arguments the option takes.
struct Key {
    std::string_view name;
    std::string_view option;
    Shape shape;
    std::size_t count;  // for Numbers
};

// In the order their arguments are given: the camera file first, so that the
// other camera keys override it.
constexpr std::array kKeys{
    Key{"camera", "--camera", Shape::Text, 1},
    Key{"projection", "", Shape::Projection, 0},
    Key{"vrp", "--vrp", Shape::Numbers, 3},
    Key{"vpn", "--vpn", Shape::Numbers, 3},
    Key{"vup", "--vup", Shape::Numbers, 3},
    Key{"prp", "--prp", Shape::Numbers, 3},
    Key{"window", "--window", Shape::Numbers, 4},
    Key{"front", "--front", Shape::Numbers, 1},
    Key{"back", "--back", Shape::Numbers, 1},
    Key{"scene", "--scene", Shape::Text, 1},
    Key{"fit", "--fit", Shape::Flag, 0},
    Key{"size", "--size", Shape::Size, 0},
    Key{"format", "--format", Shape::Text, 1},
    Key{"stage", "--stage", Shape::Text, 1},
    Key{"observer", "--observer", Shape::Numbers, 3},
    Key{"fit_step", "--fit-step", Shape::Flag, 0},
    Key{"no_labels", "--no-labels", Shape::Flag, 0},
    Key{"language", "--language", Shape::Text, 1},
    Key{"exact", "--exact", Shape::Flag, 0},
    Key{"output", "--output", Shape::Text, 1},
    Key{"save_camera", "--save-camera", Shape::Text, 1},
    // The moves, made in this order whatever the keys' order.
    Key{"preset", "--preset", Shape::Text, 1},
    Key{"orbit", "--orbit", Shape::Numbers, 2},
    Key{"zoom", "--zoom", Shape::Numbers, 1},
};

std::string quoted_key(std::string_view key) { return "'" + std::string(key) + "'"; }

// A number as an argument: a JSON number's text, or a string as written.
std::string number_argument(const Key& key, const Value& v)
{
    // Strings pass as well and are not checked to be numbers here; their text is handed on as it
    // stands.
    if (v.kind != Value::Kind::Number && v.kind != Value::Kind::String) {
        throw JobError(quoted_key(key.name) + " takes numbers");
    }
    return v.text;
}

// Appends the option and its arguments to args, or throws JobError for a value of the wrong kind.
// An array's items are checked while they are appended, so args may be half filled after a throw;
// job_arguments gives it up then.
void add_arguments(const Key& key, const Value& v, std::vector<std::string>& args)
{
    const std::string name = quoted_key(key.name);
    switch (key.shape) {
    case Shape::Text:
        if (v.kind != Value::Kind::String) throw JobError(name + " takes a string");
        args.emplace_back(key.option);
        args.push_back(v.text);
        return;
    case Shape::Numbers:
        // A key of one number takes it bare or in an array of one: "zoom": 2 and "zoom": [2] both
        // give --zoom 2.
        if (key.count == 1 && v.kind != Value::Kind::Array) {
            args.emplace_back(key.option);
            args.push_back(number_argument(key, v));
            return;
        }
        if (v.kind != Value::Kind::Array || v.items.size() != key.count) {
            throw JobError(name + " takes an array of " + std::to_string(key.count) + " numbers");
        }
        // The option comes once, then each number as an argument of its own: "window": [-10, 10,
        // -5, 35] adds five arguments.
        args.emplace_back(key.option);
        for (const Value& item : v.items) args.push_back(number_argument(key, item));
        return;
    case Shape::Flag:
        if (v.kind != Value::Kind::Bool) throw JobError(name + " takes true or false");
        // false is a valid value that adds nothing, the same as leaving the key out.
        if (v.flag) args.emplace_back(key.option);
        return;
    case Shape::Projection:
        if (v.kind != Value::Kind::String || (v.text != "parallel" && v.text != "perspective")) {
            throw JobError(name + " takes \"parallel\" or \"perspective\"");
        }
        // The value itself names the option: "parallel" becomes --parallel.
        args.push_back("--" + v.text);
        return;
    case Shape::Size:
        if (v.kind == Value::Kind::String) {
            args.emplace_back(key.option);
            args.push_back(v.text);
            return;
        }
        // Unlike the Numbers keys, the array form takes no strings as items.
        if (v.kind != Value::Kind::Array || v.items.size() != 2 || v.items[0].kind != Value::Kind::Number ||
            v.items[1].kind != Value::Kind::Number) {
            throw JobError(name + " takes \"WxH\" or [W, H]");
        }
        args.emplace_back(key.option);
        // Both numbers go into one argument: [640, 480] becomes "640x480".
        args.push_back(v.items[0].text + "x" + v.items[1].text);
        return;
    }
}

}  // namespace

// Works in two passes: the first matches the line's keys to the table and refuses unknown and
// repeated ones, the second writes the arguments in the table's order. An empty object gives no
// arguments.
std::vector<std::string> job_arguments(std::string_view line)
{
    // Must stay alive and unchanged to the end, since given points to the values inside it.
    const auto members = Reader(line).object_line();
    // Runs parallel to kKeys: entry k is the value given for key k, or null when the line does not
    // have it.
    std::array<const Value*, kKeys.size()> given{};
    for (const auto& [key, value] : members) {
        std::size_t k = 0;
        while (k < kKeys.size() && kKeys[k].name != key) ++k;
        if (k == kKeys.size()) throw JobError("unknown key " + quoted_key(key));
        if (given[k] != nullptr) throw JobError(quoted_key(key) + " given twice");
        given[k] = &value;
    }
    std::vector<std::string> args;
    // Following the table rather than the line is what lets the camera file come first: {"zoom":
    // 2, "camera": "a.cam"} gives --camera a.cam --zoom 2.
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
        if (given[k] != nullptr) add_arguments(kKeys[k], *given[k], args);
    }
    return args;
}

// Escapes the quote, the backslash and the control characters, and copies every other byte. No raw
// newline can remain, so a text with line breaks still fits on one line of JSON Lines.
std::string json_quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            constexpr char kDigits[] = "0123456789abcdef";
            out += "\\u00";
            out += kDigits[(c >> 4) & 0xf];
            out += kDigits[c & 0xf];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace mirador::render
