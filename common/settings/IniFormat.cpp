#include <saverkit/host/IniFormat.h>

#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <set>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>

#include <unistd.h>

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

std::string textOf(const QVariant& value)
{
    // An unquoted value with commas reads back as a list; its text is the line as written.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(',').toStdString();
    return value.toString().toStdString();
}

// QSettings reads only named files. It keeps what it read of a path and reuses it while the
// file's size and time look the same, so every parse gets a file time of its own. Calls `visit`
// with each key and its value; false when QSettings cannot read the bytes.
template<typename Visit> bool readWithQSettings(const std::string& bytes, Visit visit)
{
    static long parses = 0;
    const int fd = memfd_create("settings", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    const timespec times[2] = {{0, UTIME_OMIT}, {++parses, 0}};
    bool read = false;
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    // Without /proc QSettings would read nothing, and a save would drop every key of the file.
    if (write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && futimens(fd, times) == 0
        && access(name.c_str(), R_OK) == 0) {
        const QSettings settings(QString::fromStdString(name), QSettings::IniFormat);
        if (settings.status() == QSettings::NoError) {
            read = true;
            for (const QString& key : settings.allKeys())
                visit(key.toStdString(), settings.value(key));
        }
    }
    close(fd);
    return read;
}

struct Line {
    std::size_t start, end;  // the line's bytes, without its '\n'
};

std::vector<Line> linesOf(const std::string& bytes)
{
    std::vector<Line> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        lines.push_back({start, end});
        start = end + 1;
    }
    return lines;
}

// Where a "key=value" line has its '=', or npos for a section, a comment or a blank line.
std::size_t equalsOf(const std::string& bytes, Line line)
{
    const std::size_t first = bytes.find_first_not_of(" \t\r", line.start);
    if (first >= line.end || bytes[first] == ';' || bytes[first] == '#')
        return std::string::npos;
    const std::size_t last = bytes.find_last_not_of(" \t\r", line.end - 1);
    if (bytes[first] == '[' && bytes[last] == ']')
        return std::string::npos;
    const std::size_t equals = bytes.find('=', first);
    return equals < line.end ? equals : std::string::npos;
}

// Each key's value as the file writes it, found by QSettings itself: in a copy of the file
// whose every value is its line's number, a key reads as the number of the line it came from,
// with QSettings' own rules for sections, escaped keys and keys given twice. Empty when the
// copy does not have the file's keys, as when QSettings splits a line elsewhere.
std::map<std::string, std::string> writtenValues(const std::string& bytes, const std::set<std::string>& keys)
{
    const std::vector<Line> lines = linesOf(bytes);
    std::string numbered;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t equals = equalsOf(bytes, lines[i]);
        if (equals == std::string::npos)
            numbered.append(bytes, lines[i].start, lines[i].end - lines[i].start);
        else
            numbered.append(bytes, lines[i].start, equals + 1 - lines[i].start) += std::to_string(i);
        numbered += '\n';
    }
    std::map<std::string, std::string> written;
    bool sameKeys = true;
    readWithQSettings(numbered, [&](const std::string& key, const QVariant& number) {
        const std::size_t i = number.toString().toULong();
        sameKeys = sameKeys && keys.count(key) && i < lines.size();
        if (!sameKeys)
            return;
        const std::size_t from = bytes.find_first_not_of(" \t", equalsOf(bytes, lines[i]) + 1);
        const std::size_t to = bytes.find_last_not_of(" \t\r", lines[i].end - 1);
        written[key] = from < lines[i].end && to >= from ? bytes.substr(from, to + 1 - from) : "";
    });
    if (!sameKeys || written.size() != keys.size())
        return {};
    return written;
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
    if (!isUtf8Text(bytes) || !everyLineIsSettings(bytes))
        return std::nullopt;
    std::map<std::string, QVariant> read;
    if (!readWithQSettings(bytes, [&](const std::string& key, const QVariant& value) { read[key] = value; }))
        return std::nullopt;
    std::set<std::string> keys;
    for (const auto& [key, value] : read)
        keys.insert(key);
    File file;
    file.written = writtenValues(bytes, keys);
    // A value in one of the toolkit's typed forms (@Point(1 2), a list) is its text as written.
    for (const auto& [key, value] : read) {
        const auto written = file.written.find(key);
        const bool isString = value.typeId() == QMetaType::QString;
        file.values[key] = isString || written == file.written.end() ? textOf(value) : written->second;
    }
    return file;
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
