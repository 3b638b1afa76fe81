#include "Arguments.h"

#include "HostError.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool isOption(const std::string& word) { return word.size() > 2 && word.compare(0, 2, "--") == 0; }

// Decimal integer with nothing else around it.
bool parseLong(const std::string& text, long& value)
{
    if (text.empty() || (text[0] != '-' && (text[0] < '0' || text[0] > '9')))
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

}  // namespace

Arguments::Arguments(std::vector<std::string> words, int& argc, char** argv) : qtArgc(argc), qtArgv(argv)
{
    bool afterSeparator = false;
    for (std::string& word : words) {
        if (!afterSeparator && word == "--")
            afterSeparator = true;
        else if (afterSeparator)
            positionals_.push_back(std::move(word));
        else
            options_.push_back(std::move(word));
    }
}

std::optional<std::string> Arguments::takeOption(const std::string& name)
{
    for (auto it = options_.begin(); it != options_.end(); ++it) {
        if (*it == name) {
            if (it + 1 == options_.end())
                throw UsageError(name + " needs a value");
            std::string value = *(it + 1);
            options_.erase(it, it + 2);
            return value;
        }
        if (it->compare(0, name.size() + 1, name + "=") == 0) {
            std::string value = it->substr(name.size() + 1);
            options_.erase(it);
            return value;
        }
    }
    return std::nullopt;
}

bool Arguments::takeFlag(const std::string& name)
{
    for (auto it = options_.begin(); it != options_.end(); ++it)
        if (*it == name) {
            options_.erase(it);
            return true;
        }
    return false;
}

std::optional<std::string> Arguments::takeLeadingWord()
{
    if (!options_.empty() && !isOption(options_.front())) {
        std::string word = options_.front();
        options_.erase(options_.begin());
        return word;
    }
    return std::nullopt;
}

std::optional<std::string> Arguments::takeOptionalPositional()
{
    for (auto it = options_.begin(); it != options_.end(); ++it)
        if (!isOption(*it)) {
            std::string word = *it;
            options_.erase(it);
            return word;
        }
    if (positionals_.empty())
        return std::nullopt;
    std::string word = positionals_.front();
    positionals_.erase(positionals_.begin());
    return word;
}

std::string Arguments::takePositional(const std::string& what)
{
    std::optional<std::string> word = takeOptionalPositional();
    if (!word)
        throw UsageError("missing " + what);
    return *word;
}

void Arguments::expectEnd() const
{
    for (const std::string& word : options_)
        throw UsageError(isOption(word) ? "unknown option " + oneLine(word) : "unexpected argument " + inQuotes(word));
    for (const std::string& word : positionals_)
        throw UsageError("unexpected argument " + inQuotes(word));
}

PixelSize parseSize(const std::string& option, const std::string& text)
{
    // Larger pictures than this are a typing mistake, not a wish: 16384 per side and 2^26
    // pixels (a 256 MiB canvas; 8K UHD is a half of it).
    constexpr long maxSide = 16384;
    constexpr long maxPixels = 1L << 26;
    const std::size_t x = text.find('x');
    long width = 0, height = 0;
    if (x == std::string::npos || !parseLong(text.substr(0, x), width) || !parseLong(text.substr(x + 1), height)
        || text[0] == '-' || text[x + 1] == '-')
        throw UsageError(option + " wants WIDTHxHEIGHT in pixels, like 640x400, not " + inQuotes(text));
    if (width < 1 || height < 1)
        throw UsageError(option + " " + oneLine(text) + ": width and height must be at least 1");
    if (width > maxSide || height > maxSide || width * height > maxPixels)
        throw UsageError(option + " " + oneLine(text) + " is too large (at most 16384 per side and 67108864 pixels)");
    return {int(width), int(height)};
}

long parseCount(const std::string& option, const std::string& text, long minimum, long maximum)
{
    long value = 0;
    if (!parseLong(text, value))
        throw UsageError(option + " wants a whole number, not " + inQuotes(text));
    if (value < minimum || value > maximum)
        throw UsageError(option + " " + oneLine(text) + " is out of range (" + std::to_string(minimum) + " to "
                         + std::to_string(maximum) + ")");
    return value;
}

double parseRate(const std::string& option, const std::string& text)
{
    constexpr double maxRate = 1000;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value))
        throw UsageError(option + " wants frames per second, like 30, not " + inQuotes(text));
    if (value <= 0 || value > maxRate)
        throw UsageError(option + " " + oneLine(text) + " is out of range (above 0, at most 1000)");
    return value;
}

unsigned parseSeed(const std::string& option, const std::string& text)
{
    return unsigned(parseCount(option, text, 0, std::numeric_limits<unsigned>::max()));
}
