/*
 * Reads a text-form property list in one forward pass by recursive descent, without a separate
 * tokenising step. readDictionary hands the document to a Reader, whose methods share a single
 * position in the text and move it past what they accept. Nested dictionaries, arrays and data are
 * checked for syntax but their contents are dropped, so the result holds just the top-level keys.
 * A syntax error at any depth travels up as false or nullopt and discards the whole result,
 * including entries already read.
 */
#include "version/TextPropertyList.h"

#include <cstring>

namespace saverkit::TextPropertyList {

namespace {

// Dictionaries and arrays inside one another; far more than any database, few enough that the
// reader's recursion stays small.
constexpr int maxDepth = 32;

// The characters of a string written without quotes.
bool isBareCharacter(char c)
{
    // strchr also finds the terminating NUL of its set, so without the test for '\0' a NUL byte
    // would count as a bare character.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || (c != '\0' && std::strchr("_$+/:.-", c));
}

// Gives -1 for anything that is not a hex digit, including the '\0' that peek() returns at the
// end, so callers need no separate end check.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Three bytes are the longest form needed, since four hex digits reach at most 0xFFFF. For
// example, 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& text, unsigned code)
{
    if (code < 0x80) {
        text += char(code);
    } else if (code < 0x800) {
        text += char(0xC0 | (code >> 6));
        text += char(0x80 | (code & 0x3F));
    } else {
        text += char(0xE0 | (code >> 12));
        text += char(0x80 | ((code >> 6) & 0x3F));
        text += char(0x80 | (code & 0x3F));
    }
}

// Good for one pass: position_ is not reset, so document() is meant to be called once per Reader.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<std::map<std::string, std::optional<std::string>>> document()
    {
        skipBlanks();
        if (!take('{'))
            return std::nullopt;
        std::map<std::string, std::optional<std::string>> entries;
        if (!dictionaryBody(1, &entries))
            return std::nullopt;
        skipBlanks();
        // Only blanks and comments may follow the closing brace; any other trailing text rejects
        // the document.
        if (position_ != text_.size())
            return std::nullopt;
        return entries;
    }

private:
    bool atEnd() const { return position_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[position_]; }

    bool take(char c)
    {
        if (peek() != c || atEnd())
            return false;
        ++position_;
        return true;
    }

    void skipBlanks()
    {
        while (!atEnd()) {
            const char c = text_[position_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++position_;
            } else if (text_.substr(position_, 2) == "//") {
                const std::size_t end = text_.find('\n', position_);
                position_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else if (text_.substr(position_, 2) == "/*") {
                const std::size_t end = text_.find("*/", position_ + 2);
                if (end == std::string_view::npos)
                    return;  // an unclosed comment: the next read fails
                position_ = end + 2;
            } else {
                return;
            }
        }
    }

    // The entries after '{', up to and including '}'; into `entries` when given (the top
    // level), else read and dropped.
    bool dictionaryBody(int depth, std::map<std::string, std::optional<std::string>>* entries)
    {
        for (;;) {
            skipBlanks();
            if (take('}'))
                return true;
            std::optional<std::string> key = string();
            if (!key)
                return false;
            skipBlanks();
            if (!take('='))
                return false;
            std::optional<std::string> value;
            if (!this->value(depth, value))
                return false;
            skipBlanks();
            // Every entry ends with ';', the last one included.
            if (!take(';'))
                return false;
            // A repeated key keeps its last value, even when that one is not a string and so
            // replaces an earlier string with nullopt.
            if (entries)
                (*entries)[*key] = std::move(value);
        }
    }

    bool arrayBody(int depth)
    {
        skipBlanks();
        if (take(')'))
            return true;
        for (;;) {
            std::optional<std::string> ignored;
            if (!value(depth, ignored))
                return false;
            skipBlanks();
            if (take(')'))
                return true;
            if (!take(','))
                return false;
            skipBlanks();
            if (take(')'))  // a comma after the last element
                return true;
        }
    }

    bool dataBody()
    {
        int digits = 0;
        for (;;) {
            skipBlanks();
            if (take('>'))
                return digits % 2 == 0;
            // Running out of text before '>' ends here too, because peek() then gives '\0'.
            if (hexValue(peek()) < 0)
                return false;
            ++position_;
            ++digits;
        }
    }

    // A value: `string` is set when it is one.
    bool value(int depth, std::optional<std::string>& string)
    {
        skipBlanks();
        // The top-level body has depth 1 and each container adds one. A container at depth 32 can
        // therefore open, but it must be empty: even a plain string inside it is refused here.
        if (depth >= maxDepth)
            return false;
        if (take('{'))
            return dictionaryBody(depth + 1, nullptr);
        if (take('('))
            return arrayBody(depth + 1);
        if (take('<'))
            return dataBody();
        // The parameter hides the method of the same name, hence this->. For containers and data
        // the parameter is left unset, which the caller stores as nullopt.
        string = this->string();
        return string.has_value();
    }

    std::optional<std::string> string()
    {
        if (take('"'))
            return quotedBody();
        const std::size_t start = position_;
        while (!atEnd() && isBareCharacter(text_[position_]))
            ++position_;
        // An empty string has to be written as "", which quotedBody() returns as an empty value
        // and not as a failure.
        if (position_ == start)
            return std::nullopt;
        return std::string(text_.substr(start, position_ - start));
    }

    std::optional<std::string> quotedBody()
    {
        std::string text;
        while (!atEnd()) {
            const char c = text_[position_++];
            if (c == '"')
                return text;
            if (c != '\\') {
                text += c;
                continue;
            }
            if (atEnd())
                return std::nullopt;
            const char escaped = text_[position_++];
            switch (escaped) {
            case 'a': text += '\a'; break;
            case 'b': text += '\b'; break;
            case 'f': text += '\f'; break;
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case 'v': text += '\v'; break;
            case 'U': {
                unsigned code = 0;
                // Exactly four digits are required; a fifth one is ordinary text.
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexValue(peek());
                    if (digit < 0)
                        return std::nullopt;
                    code = code * 16 + unsigned(digit);
                    ++position_;
                }
                appendUtf8(text, code);
                break;
            }
            default:
                if (escaped >= '0' && escaped <= '7') {
                    unsigned code = unsigned(escaped - '0');
                    // One to three octal digits give a single byte: \101 is 65, 'A'. Three digits
                    // can exceed a byte, so \777 (511) is cut to 255.
                    for (int i = 0; i < 2 && peek() >= '0' && peek() <= '7'; ++i)
                        code = code * 8 + unsigned(text_[position_++] - '0');
                    text += char(code & 0xFF);
                } else {
                    text += escaped;  // \" \\ and any other character as itself
                }
            }
        }
        return std::nullopt;  // the closing quote is missing
    }

    // A view, not a copy: the document must outlive the Reader. The keys and values returned are
    // strings of their own.
    std::string_view text_;
    std::size_t position_ = 0;
};

}  // namespace

std::optional<std::map<std::string, std::optional<std::string>>> readDictionary(std::string_view document)
{
    return Reader(document).document();
}

}  // namespace saverkit::TextPropertyList
