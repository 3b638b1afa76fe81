/*
 * Reads settings text in one pass and gives up with nullopt at the first line it does not take, so
 * that parse() can hand the same bytes to QSettings. Each line is trimmed, then sorted into blank
 * or comment, section header, or key and value. The current section carries over from line to line
 * as a ready-made key prefix. The character tests decide what is accepted, so widening one changes
 * which files skip QSettings.
 */
#include "settings/PlainIniReader.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace saverkit {

namespace {

bool isKeyCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// Inside a value: what QSettings takes as it stands, so the value is the text as written.
bool isValueCharacter(char c)
{
    // Left out are '"', '\', ',', ';', '=', '@' and '#', so "a=1;2" makes the whole text fall
    // through.
    return std::isalnum(static_cast<unsigned char>(c))
        || std::string_view(" _-.+:/()!?*&$%<>|~^{}[]'`").find(c) != std::string_view::npos;
}

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

bool isName(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isKeyCharacter);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<IniFormat::File> readPlainIni(const std::string& bytes)
{
    IniFormat::File file;
    std::string section;  // "" for [General] and the keys before any section
    for (std::size_t start = 0; start < bytes.size();) {
        // A last line without '\n' ends at the size, and the next start then ends the loop.
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        const std::string_view line = trimmed(std::string_view(bytes).substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // "[Video]" has 7 characters, so 7 - 1 - 1 leaves the 5 of "Video"; a lone "[" gives
            // an empty name, refused below.
            const std::string_view name = line.substr(1, line.size() - 1 - (line.back() == ']'));
            if (line.back() != ']' || !isName(name))
                return std::nullopt;
            // Any other spelling of "general" is a question for QSettings.
            if (name != "General" && equalsIgnoringCase(name, "general"))
                return std::nullopt;
            // "size" under [Video] becomes "Video/size".
            section = name == "General" ? "" : std::string(name) + '/';
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view name = trimmed(line.substr(0, equals)), value = trimmed(line.substr(equals + 1));
        // An empty value passes, an empty name does not.
        if (!isName(name) || !std::all_of(value.begin(), value.end(), isValueCharacter))
            return std::nullopt;
        const std::string key = section + std::string(name);
        // emplace keeps the first value and reports a repeat, even from a section opened twice.
        if (!file.values.emplace(key, value).second)
            return std::nullopt;
        file.written.emplace(key, value);
    }
    return file;
}

}  // namespace saverkit
