// A small, strict JSON reader for the tests of the run summary: the grammar of RFC 8259 (no trailing commas,
// no leading zeros, no bare control characters in strings, no duplicate keys, UTF-8 text), and lookups that
// fail the test with the path of the missing value.
#ifndef TESSIRO_TEST_SUPPORT_JSON_H_
#define TESSIRO_TEST_SUPPORT_JSON_H_

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessiro_test {

// Turns a JSON text into a tree of values and answers lookups on it. parseJson() runs a
// recursive-descent Parser: parseValue() picks the branch from one character, and objects and
// arrays call back into it for what they hold. The parse functions share one read position, which
// moves forward as bytes are accepted. Numbers stay as written until an accessor converts them, so
// a 64-bit integer isn't rounded through a double. A malformed text throws and yields no partial
// tree.
struct Json
{
    enum Kind
    {
        Null,
        Bool,
        Number,
        String,
        Array,
        Object
    };

    Kind kind = Null;
    bool boolean = false;
    std::string text;  // a string's value, or a number as written
    std::vector<Json> items;
    std::vector<std::string> keys;  // of an object, in the order written
    // The map iterates in key order, so the order of the text survives only in keys; the parser
    // adds each key to both.
    std::map<std::string, Json> members;

    // Answers false for a value that is no object, where at() would throw.
    bool has(std::string const & key) const { return kind == Object && members.count(key) != 0; }

    // Function at(): a member of an object, or an error naming the key.
    Json const & at(std::string const & key) const
    {
        if (kind != Object)
            throw std::runtime_error("not an object where \"" + key + "\" is looked up");
        auto found = members.find(key);
        if (found == members.end())
            throw std::runtime_error("no key \"" + key + "\"");
        return found->second;
    }

    Json const & operator[](size_t k) const
    {
        // The kind is tested as well as the bound, so indexing an object or a string throws too.
        if (kind != Array || k >= items.size())
            throw std::runtime_error("no item " + std::to_string(k));
        return items[k];
    }

    // Function count(): a number that is a non-negative integer, exactly.
    uint64_t count() const
    {
        // Tests the written form, not the value: 12 passes, while 1.0, 1e3 and -0 are refused.
        // Digits beyond the range of 64 bits get through here, and std::stoull then throws
        // std::out_of_range, which is not a std::runtime_error.
        if (kind != Number || text.find_first_not_of("0123456789") != std::string::npos)
            throw std::runtime_error("not a count: " + text);
        return std::stoull(text);
    }

    int64_t integer() const
    {
        // Fractions and exponents are refused by their characters. The position of the minus needs
        // no test for parsed values, since parseNumber() accepts one only in front or inside an
        // exponent.
        if (kind != Number || text.find_first_not_of("-0123456789") != std::string::npos)
            throw std::runtime_error("not an integer: " + text);
        return std::stoll(text);
    }

    double number() const
    {
        if (kind != Number)
            throw std::runtime_error("not a number");
        return std::strtod(text.c_str(), nullptr);
    }

    std::string const & string() const
    {
        if (kind != String)
            throw std::runtime_error("not a string");
        return text;
    }
};

namespace json_detail {

// Each parse function starts at pos_ and leaves it just past what it read. Blanks after a value
// are left to the caller, which skips them before it looks for a comma, a bracket or the end.
class Parser
{
public:
    explicit Parser(std::string const & text) : text_(text) {}

    Json document()
    {
        Json value = parseValue();
        skipBlanks();
        // Without this test a valid beginning would be enough: for "1 2" the value 1 is read and
        // the 2 is reported here.
        if (pos_ != text_.size())
            fail("text after the value");
        return value;
    }

private:
    // The byte is the zero-based pos_ at the time of the call, so callers must not move past the
    // fault first.
    [[noreturn]] void fail(std::string const & what) const
    {
        throw std::runtime_error("JSON: " + what + " at byte " + std::to_string(pos_));
    }

    void skipBlanks()
    {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }

    // Gives '\0' at the end of the text, which matches no character the grammar looks for, so
    // callers need no bounds test of their own.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    void expect(char c)
    {
        if (peek() != c)
            fail(std::string("expected '") + c + "'");
        ++pos_;
    }

    // Compares byte by byte, so "trux" is reported at byte 3, where it departs from "true".
    void literal(char const * word)
    {
        for (char const * c = word; *c != '\0'; ++c)
            expect(*c);
    }

    Json parseValue()
    {
        skipBlanks();
        Json value;
        char const c = peek();
        if (c == '{')
            return parseObject();
        if (c == '[')
            return parseArray();
        if (c == '"')
        {
            value.kind = Json::String;
            value.text = parseString();
        }
        else if (c == 't' || c == 'f')
        {
            value.kind = Json::Bool;
            value.boolean = c == 't';
            literal(c == 't' ? "true" : "false");
        }
        else if (c == 'n')
        {
            // Only the word is checked, because a new Json already has the kind Null.
            literal("null");
        }
        else
        {
            // Whatever starts no other value lands here, so an empty text or a stray letter fails
            // in parseNumber() with "expected a digit".
            value.kind = Json::Number;
            value.text = parseNumber();
        }
        return value;
    }

    Json parseObject()
    {
        Json value;
        value.kind = Json::Object;
        expect('{');
        skipBlanks();
        if (peek() == '}')
        {
            ++pos_;
            return value;
        }
        while (true)
        {
            skipBlanks();
            std::string key = parseString();
            skipBlanks();
            expect(':');
            Json member = parseValue();
            if (!value.members.emplace(key, member).second)
                fail("duplicate key \"" + key + "\"");
            value.keys.push_back(key);
            skipBlanks();
            if (peek() == ',')
            {
                // The next round demands a string, so a closing brace right after the comma is
                // refused.
                ++pos_;
                continue;
            }
            expect('}');
            return value;
        }
    }

    Json parseArray()
    {
        Json value;
        value.kind = Json::Array;
        expect('[');
        skipBlanks();
        if (peek() == ']')
        {
            ++pos_;
            return value;
        }
        while (true)
        {
            // After a comma a closing bracket reaches parseNumber() and is refused, which rules
            // out trailing commas.
            value.items.push_back(parseValue());
            skipBlanks();
            if (peek() == ',')
            {
                ++pos_;
                continue;
            }
            expect(']');
            return value;
        }
    }

    std::string parseNumber()
    {
        size_t const begin = pos_;
        // Demands at least one digit, so "-", "1." and "1e" all fail.
        auto digits = [&]() {
            size_t const first = pos_;
            while (peek() >= '0' && peek() <= '9')
                ++pos_;
            if (pos_ == first)
                fail("expected a digit");
        };
        if (peek() == '-')
            ++pos_;
        // A leading zero ends the integer part. For "01" the number is "0", and the caller then
        // fails on the 1 that is left.
        if (peek() == '0')
            ++pos_;
        else
            digits();
        if (peek() == '.')
        {
            ++pos_;
            digits();
        }
        if (peek() == 'e' || peek() == 'E')
        {
            ++pos_;
            if (peek() == '+' || peek() == '-')
                ++pos_;
            digits();
        }
        return text_.substr(begin, pos_ - begin);
    }

    unsigned hexDigits()
    {
        unsigned value = 0;
        for (int k = 0; k < 4; ++k)
        {
            char const c = peek();
            // 16 marks a character that is no hex digit, as real digits end at 15.
            unsigned digit = c >= '0' && c <= '9'   ? c - '0'
                             : c >= 'a' && c <= 'f' ? c - 'a' + 10
                             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                    : 16;
            if (digit == 16)
                fail("expected a hex digit");
            value = value * 16 + digit;
            ++pos_;
        }
        return value;
    }

    // Splits the code into groups of six bits behind a lead byte that tells the length: 0xE9
    // becomes C3 A9.
    static void appendUtf8(std::string & out, unsigned code)
    {
        if (code < 0x80)
        {
            out += static_cast<char>(code);
        }
        else if (code < 0x800)
        {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Function utf8Length(): the bytes of the UTF-8 sequence that starts at pos_, or 0 when it is not one.
    size_t utf8Length() const
    {
        unsigned char const lead = static_cast<unsigned char>(text_[pos_]);
        size_t const n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
        // The length is tested before the following bytes are read, so a sequence cut off by the
        // end of the text gives 0.
        if (n == 0 || pos_ + n > text_.size())
            return 0;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text_[pos_ + k]) & 0xC0) != 0x80)
                return 0;
        return n;
    }

    std::string parseString()
    {
        expect('"');
        std::string out;
        while (true)
        {
            // Tests the position instead of peek(), so that a zero byte in the text is reported as
            // a control character and not as the end.
            if (pos_ >= text_.size())
                fail("unterminated string");
            // Unsigned, because with a signed char the bytes from 0x80 up would be negative and
            // fall under the control character test.
            unsigned char const c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"')
            {
                ++pos_;
                return out;
            }
            if (c < 0x20)
                fail("a control character inside a string");
            if (c >= 0x80)
            {
                size_t const n = utf8Length();
                if (n == 0)
                    fail("a byte that is not UTF-8");
                out.append(text_, pos_, n);
                pos_ += n;
                continue;
            }
            ++pos_;
            if (c != '\\')
            {
                out += static_cast<char>(c);
                continue;
            }
            char const e = peek();
            ++pos_;
            switch (e)
            {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u':
            {
                unsigned code = hexDigits();
                // A high surrogate is half a character and must be followed at once by an escaped
                // low one.
                if (code >= 0xD800 && code < 0xDC00)
                {
                    expect('\\');
                    expect('u');
                    unsigned const low = hexDigits();
                    if (low < 0xDC00 || low >= 0xE000)
                        fail("a lone surrogate");
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                    // 0x1F600.
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                else if (code >= 0xDC00 && code < 0xE000)
                {
                    fail("a lone surrogate");
                }
                appendUtf8(out, code);
                break;
            }
            // Steps back so that the error names the byte after the backslash.
            default: --pos_; fail("an unknown escape");
            }
        }
    }

    // A reference, so the text must outlive the parser.
    std::string const & text_;
    size_t pos_ = 0;
};

}  // namespace json_detail

// Function parseJson(): the value of a JSON text; throws std::runtime_error, naming the byte, when the text is not
// JSON.
inline Json parseJson(std::string const & text)
{
    return json_detail::Parser(text).document();
}

}  // namespace tessiro_test

#endif  // TESSIRO_TEST_SUPPORT_JSON_H_
