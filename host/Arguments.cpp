/*
 * Splits a command line at the first "--" and lets a command take it apart piece by piece. Each
 * take call removes what it returns, so whatever is left when expectEnd() runs was asked for by
 * nobody and is refused. Words before the separator stay in one list, options and plain words
 * mixed, so the order matters: leading word, then options and flags, then positionals, then
 * expectEnd(). The parse functions below keep no state and turn the text taken into checked
 * numbers.
 */
#include "Arguments.h"

#include "DidYouMean.h"
#include "HostError.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// A lone "--" and single-dash words such as "-5" count as plain words.
bool isOption(const std::string& word)
{
    return word.size() > 2 && word.compare(0, 2, "--") == 0;
}

bool isOptionNamed(const std::string& word, const std::string& name)
{
    // Comparing through the "=" keeps "--sizes=3" from matching "--size".
    return word == name || word.compare(0, name.size() + 1, name + "=") == 0;
}

// Decimal integer with nothing else around it.
bool parseLong(const std::string& text, long& value)
{
    // strtol would skip leading blanks and accept a "+", so the first character is checked here.
    if (text.empty() || (text[0] != '-' && (text[0] < '0' || text[0] > '9')))
        return false;
    // strtol shows overflow only through errno and never clears it, so an old value would look
    // like a failure.
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    // A lone "-" converts nothing and leaves end on the dash, so it fails here too.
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
    // Recorded even when the option is absent, since expectEnd() draws its suggestions from this
    // list.
    known_.push_back(name);
    const auto it
        = std::find_if(options_.begin(), options_.end(), [&](const std::string& w) { return isOptionNamed(w, name); });
    if (it == options_.end())
        return std::nullopt;
    std::string value;
    if (*it == name) {
        if (it + 1 == options_.end())
            throw UsageError(name + " needs a value");
        value = *(it + 1);
        options_.erase(it, it + 2);
    } else {
        value = it->substr(name.size() + 1);
        options_.erase(it);
    }
    // The first occurrence is already erased, so any match left is a second one, in either
    // spelling.
    if (std::any_of(options_.begin(), options_.end(), [&](const std::string& w) { return isOptionNamed(w, name); }))
        throw UsageError(name + " given twice");
    return value;
}

bool Arguments::takeFlag(const std::string& name)
{
    known_.push_back(name);
    // Only the bare word matches: "--name=x" stays in options_ and expectEnd() refuses it.
    const auto end = std::remove(options_.begin(), options_.end(), name);
    const auto count = options_.end() - end;
    options_.erase(end, options_.end());
    if (count > 1)
        throw UsageError(name + " given twice");
    return count == 1;
}

std::optional<std::string> Arguments::takeLeadingWord()
{
    // Looks at the front word only; a plain word after an option is left for the positional calls.
    if (!options_.empty() && !isOption(options_.front())) {
        command_ = options_.front();
        options_.erase(options_.begin());
        return command_;
    }
    return std::nullopt;
}

std::optional<std::string> Arguments::takeOptionalPositional()
{
    // Plain words before "--" go first; those after it follow in order, even when they begin with
    // dashes.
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

std::vector<std::string> Arguments::takeWordsAfterSeparator()
{
    // Leaves the list empty, so expectEnd() finds nothing to object to.
    return std::exchange(positionals_, {});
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
    for (const std::string& word : options_) {
        if (!isOption(word))
            throw UsageError("unexpected argument " + inQuotes(word));
        // "--colour=red" is reported and compared as "--colour"; without "=", the whole word is
        // kept.
        const std::string name = word.substr(0, word.find('='));
        const std::string help = command_.empty() ? "saverhost --help" : "saverhost " + command_ + " --help";
        throw UsageError("unknown option " + oneLine(name) + didYouMean(name, known_) + " (" + help
                         + " lists the options)");
    }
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
    // The missing "x" must be tested first, as the substr calls rely on its position. Signs are
    // refused here, so of the numbers below 1 only zero reaches the next check.
    if (x == std::string::npos || !parseLong(text.substr(0, x), width) || !parseLong(text.substr(x + 1), height)
        || text[0] == '-' || text[x + 1] == '-')
        throw UsageError(option + " wants WIDTHxHEIGHT in pixels, like 640x400, not " + inQuotes(text));
    if (width < 1 || height < 1)
        throw UsageError(option + " " + oneLine(text) + ": width and height must be at least 1");
    // With both sides bounded first, the product is at most 2^28 and cannot overflow. 16384x4096
    // is exactly 2^26 and passes; 16384x4097 does not.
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
    // Slower than one frame in ten seconds is a still picture; faster than 1000 no timer keeps.
    constexpr double minRate = 0.1, maxRate = 1000;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod skips leading blanks and stops at once on empty text, so neither shows in *end and
    // both need their own test.
    if (text.empty() || *end != '\0' || std::isnan(value) || std::isspace(static_cast<unsigned char>(text[0])))
        throw UsageError(option + " wants frames per second, like 30, not " + inQuotes(text));
    // Too small or too large for a double (1e-300, 1e999) is out of range as well.
    if (!(value >= minRate && value <= maxRate))
        throw UsageError(option + " " + oneLine(text) + " is out of range (0.1 to 1000)");
    return value;
}

unsigned parseSeed(const std::string& option, const std::string& text)
{
    // parseCount() has already bounded the value, so the cast cannot wrap.
    return unsigned(parseCount(option, text, 0, std::numeric_limits<unsigned>::max()));
}
