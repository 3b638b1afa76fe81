#include "settings/QSettingsReader.h"

#include <QSettings>
#include <QStringList>

#include <map>
#include <set>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>

#include <unistd.h>

namespace saverkit {

namespace {

// A file time no parse of this process had before: one count for every caller of readFile.
long nextParseTime()
{
    static long parses = 0;
    return ++parses;
}

// QSettings reads only named files. It keeps what it read of a path and reuses it while the
// file's size and time look the same, so every parse gets a file time of its own. Calls `visit`
// with each key and its value; false when QSettings cannot read the bytes.
template<typename Visit> bool readFile(const std::string& bytes, Visit visit)
{
    const int fd = memfd_create("settings", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    const timespec times[2] = {{0, UTIME_OMIT}, {nextParseTime(), 0}};
    bool read = false;
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    // Without /proc QSettings would read nothing, and a save would drop every key of the file.
    if (write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && futimens(fd, times) == 0
        && access(name.c_str(), R_OK) == 0) {
        const QSettings settings(QString::fromStdString(name), QSettings::IniFormat);
        if (settings.status() == QSettings::NoError) {
            read = true;
            for (const QString& key : settings.allKeys())
                visit(key, settings.value(key));
        }
    }
    close(fd);
    return read;
}

// The bytes with every '@' as `standIn`, a character they do not hold, and so every escape
// that stands for an '@' (\x40, \100): QSettings sees no typed form, wherever its quotes, escapes
// and line ends put the start of a value.
class WithoutAtSigns {
public:
    explicit WithoutAtSigns(const std::string& bytes)
    {
        char16_t c = 0xE000;  // the private-use area: no text of ours holds it
        while (c < 0xF8FF && bytes.find(utf8(c)) != std::string::npos)
            ++c;
        standIn_ = QChar(c);
        const std::string replacement = utf8(standIn_.unicode());
        for (std::size_t i = 0; i < bytes.size();) {
            const std::size_t escape = escapeForAt(bytes, i);
            if (bytes[i] == '@' || escape) {
                bytes_ += replacement;
                i += escape ? escape : 1;
            } else {
                // A backslash and what it escapes go together: "\\x40" is no '@'.
                const std::size_t length = bytes[i] == '\\' && i + 1 < bytes.size() ? 2 : 1;
                bytes_.append(bytes, i, length);
                i += length;
            }
        }
    }

    const std::string& bytes() const { return bytes_; }

    // `text` as the file has it, with its '@' back.
    std::string restored(const QString& text) const
    {
        QString copy = text;
        return copy.replace(standIn_, QChar('@')).toStdString();
    }

    // A value as text: a string as QSettings decodes it; a typed form (it starts with a single
    // '@') and a list as written, when that is known.
    std::string value(const QVariant& value, const std::string* written) const
    {
        if (value.typeId() == QMetaType::QStringList)
            return written ? *written : restored(value.toStringList().join(','));
        const QString text = value.toString();
        if (text.startsWith(QString(2, standIn_)))
            return restored(text.mid(1));  // "@@": one '@' of the text
        if (text.startsWith(standIn_) && written)
            return *written;
        return restored(text);
    }

private:
    static std::string utf8(char16_t c) { return QString(QChar(c)).toStdString(); }

    // The length of an escape at `i` that QSettings reads as an '@', or 0.
    static std::size_t escapeForAt(const std::string& bytes, std::size_t i)
    {
        if (bytes[i] != '\\' || i + 1 >= bytes.size())
            return 0;
        const bool hex = bytes[i + 1] == 'x';
        const int base = hex ? 16 : 8;
        std::size_t end = i + (hex ? 2 : 1);
        long value = 0;
        for (; end < bytes.size() && value <= 0x10FFFF; ++end) {
            const char c = bytes[end];
            const int digit = c >= '0' && c <= '7'              ? c - '0'
                : hex && c >= '8' && c <= '9'                   ? c - '0'
                : hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                                : -1;
            if (digit < 0)
                break;
            value = value * base + digit;
        }
        return end > i + (hex ? 2 : 1) && value == '@' ? end - i : 0;
    }

    QChar standIn_;
    std::string bytes_;
};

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
    const WithoutAtSigns safe(numbered);
    std::map<std::string, std::string> written;
    bool sameKeys = true;
    readFile(safe.bytes(), [&](const QString& name, const QVariant& number) {
        const std::string key = safe.restored(name);
        const std::size_t i = number.toString().toULong();
        sameKeys = sameKeys && keys.count(key) && i < lines.size() && equalsOf(bytes, lines[i]) != std::string::npos;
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

}  // namespace

std::optional<IniFormat::File> readWithQSettings(const std::string& bytes)
{
    const WithoutAtSigns safe(bytes);
    std::map<std::string, QVariant> read;
    if (!readFile(safe.bytes(), [&](const QString& key, const QVariant& value) { read[safe.restored(key)] = value; }))
        return std::nullopt;
    std::set<std::string> keys;
    for (const auto& [key, value] : read)
        keys.insert(key);
    IniFormat::File file;
    file.written = writtenValues(bytes, keys);
    for (const auto& [key, value] : read) {
        const auto written = file.written.find(key);
        file.values[key] = safe.value(value, written == file.written.end() ? nullptr : &written->second);
    }
    return file;
}

}  // namespace saverkit
