#include <saverkit/host/IniFormat.h>

#include "settings/PlainIniReader.h"
#include "settings/QSettingsReader.h"

#include <QString>

namespace saverkit {

namespace IniFormat {
namespace {

// Text that comes back from QString unchanged: UTF-8 without NUL.
bool isUtf8Text(const std::string& bytes)
{
    return bytes.find('\0') == std::string::npos && QString::fromStdString(bytes).toStdString() == bytes;
}

// QSettings reads nearly any line as something; a settings file has only these.
bool everyLineIsSettings(const std::string& bytes)
{
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::size_t first = bytes.find_first_not_of(" \t\r", start);
        if (first < end) {
            const std::size_t last = bytes.find_last_not_of(" \t\r", end - 1);
            const char c = bytes[first];
            const bool section = c == '[' && bytes[last] == ']';
            const bool keyValue = bytes.find('=', first) < end;
            if (c != ';' && c != '#' && !section && !keyValue)
                return false;
        }
        start = end + 1;
    }
    return true;
}

bool isPlainKeyCharacter(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
        || c == '.';
}

// A key or section name: letters, digits and "_-." as they are, '/' as '\', everything else
// as %XX (up to U+00FF) or %UXXXX (each UTF-16 unit).
std::string escapedKey(const std::string& key)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string result;
    for (const char16_t c : QString::fromStdString(key).toStdU16String()) {
        if (c == '/') {
            result += '\\';
        } else if (isPlainKeyCharacter(c)) {
            result += char(c);
        } else if (c <= 0xFF) {
            result += {'%', hex[c >> 4], hex[c & 15]};
        } else {
            result += {'%', 'U', hex[c >> 12], hex[(c >> 8) & 15], hex[(c >> 4) & 15], hex[c & 15]};
        }
    }
    return result;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A value: C escapes for controls, quotes and backslashes; a hex digit right after a \x or \0
// escape is escaped too, so that it does not join it; the whole in double quotes when it holds
// ',', ';' or '=' or begins or ends with a blank; a leading '@' doubled.
std::string escapedValue(const std::string& value)
{
    static const char hex[] = "0123456789abcdef";
    std::string result = value.empty() || value[0] != '@' ? "" : "@";
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (const char c : value) {
        const unsigned char u = static_cast<unsigned char>(c);
        needsQuotes = needsQuotes || c == ',' || c == ';' || c == '=';
        if (escapeNextIfDigit && isHexDigit(c)) {
            result += {'\\', 'x', hex[u >> 4], hex[u & 15]};
            continue;
        }
        escapeNextIfDigit = false;
        switch (c) {
        case '\a': result += "\\a"; break;
        case '\b': result += "\\b"; break;
        case '\f': result += "\\f"; break;
        case '\n': result += "\\n"; break;
        case '\r': result += "\\r"; break;
        case '\t': result += "\\t"; break;
        case '\v': result += "\\v"; break;
        case '"': result += "\\\""; break;
        case '\\': result += "\\\\"; break;
        default:
            if (u <= 0x1F) {
                result += "\\x";
                if (u >= 16)
                    result += hex[u >> 4];
                result += hex[u & 15];
                escapeNextIfDigit = true;
            } else {
                result += c;  // UTF-8 bytes as they are
            }
        }
    }
    if (needsQuotes || (!result.empty() && (result.front() == ' ' || result.back() == ' ')))
        result = '"' + result + '"';
    return result;
}

}  // namespace

std::optional<File> parse(const std::string& text)
{
    // A byte-order mark some editors put first is no part of the settings.
    const std::string bom = "\xEF\xBB\xBF";
    const std::string bytes = text.compare(0, bom.size(), bom) == 0 ? text.substr(bom.size()) : text;
    if (std::optional<File> plain = readPlainIni(bytes))
        return plain;
    if (!isUtf8Text(bytes) || !everyLineIsSettings(bytes))
        return std::nullopt;
    return readWithQSettings(bytes);
}

namespace {
std::string composed(const std::map<std::string, std::string>& values,
                     const std::map<std::string, std::string>& written)
{
    // Section "" is [General]; it comes first, the others in the order of their names.
    std::map<std::string, std::string> sections;
    for (const auto& [key, value] : values) {
        const std::size_t slash = key.find('/');
        const std::string section = slash == std::string::npos ? "" : key.substr(0, slash);
        const std::string name = slash == std::string::npos ? key : key.substr(slash + 1);
        const auto kept = written.find(key);
        sections[section]
            += escapedKey(name) + "=" + (kept != written.end() ? kept->second : escapedValue(value)) + "\n";
    }
    std::string text;
    for (const auto& [section, lines] : sections) {
        std::string header = section.empty() ? "General" : escapedKey(section);
        if (!section.empty() && QString::fromStdString(header).compare(u"general", Qt::CaseInsensitive) == 0)
            header = "%General";  // a group of that name, not the section of top-level keys
        text += (text.empty() ? "[" : "\n[") + header + "]\n" + lines;
    }
    return text;
}
}  // namespace

std::string compose(const std::map<std::string, std::string>& values, const std::map<std::string, std::string>& written)
{
    if (written.empty())
        return composed(values, {});
    // Kept only when the file reads as the values with them: a text QSettings would read on
    // into the next line, say, is written afresh instead.
    std::string text = composed(values, written);
    const std::optional<File> check = parse(text);
    return check && check->values == values ? text : composed(values, {});
}

bool canStoreValue(const std::string& value)
{
    return isUtf8Text(value);
}

bool canStoreKey(const std::string& key)
{
    return !key.empty() && key.front() != '/' && key.back() != '/' && key.find("//") == std::string::npos
        && isUtf8Text(key);
}

}  // namespace IniFormat

}  // namespace saverkit
