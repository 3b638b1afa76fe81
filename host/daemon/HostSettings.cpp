/*
 * Turns the text kept in the host's store into a HostSettings and back, and judges single values
 * by the same rules. Reading starts from the struct's defaults and overwrites a field only when
 * its text parses, so a bad value costs one problem line and leaves the other keys alone. The
 * delays share one table of ranges, which both the reader and the check of a single value go
 * through, so the two agree on what is valid.
 */
#include "HostSettings.h"

#include "HostError.h"
#include <saverkit/ScreenSaverDefaults.h>

#include <cerrno>
#include <cstdlib>
#include <strings.h>

using namespace saverkit;

namespace {

// A whole decimal number, blanks around it allowed, and nothing else.
bool parseWhole(const std::string& text, long& value)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    // strtol reports overflow only through errno and leaves it alone on success, so an old error
    // must be cleared first.
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str() + first, &end, 10);
    if (end == text.c_str() + first || errno != 0)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    // "12 " ends at the terminator and passes; "12s" and "1.5" stop earlier and fail.
    return *end == '\0';
}

struct DelayRange {
    const char* key;
    long minimum;
    long maximum;
};

// Both bounds are allowed values. blankDelay uses 0 for never, while lockDelay needs -1 for that,
// as 0 is a delay of its own.
constexpr DelayRange idleRange{"idleDelay", 1, maxIdleDelay};
constexpr DelayRange blankRange{"blankDelay", 0, maxDelay};
constexpr DelayRange lockRange{"lockDelay", -1, maxDelay};

bool parseDelay(const DelayRange& range, const std::string& text, long& value)
{
    // An out-of-range number is still written to `value`, so callers may use it only when this
    // returns true.
    return parseWhole(text, value) && value >= range.minimum && value <= range.maximum;
}

// The key and a space must come first: HostSettingsWatcher finds a key's problem by that prefix.
std::string delayProblem(const DelayRange& range, const std::string& text)
{
    return std::string(range.key) + " " + inQuotes(text) + " is not a whole number from "
        + std::to_string(range.minimum) + " to " + std::to_string(range.maximum);
}

// `value` comes in holding the default and keeps it on failure: idleDelay "0" leaves 600, and the
// problem ends in "; using 600".
void readDelay(const ScreenSaverDefaults& store, const DelayRange& range, int& value,
               std::vector<std::string>& problems)
{
    if (!store.hasKey(range.key))
        return;
    const std::string text = store.stringForKey(range.key);
    long parsed = 0;
    if (parseDelay(range, text, parsed))
        value = int(parsed);
    else
        problems.push_back(delayProblem(range, text) + "; using " + std::to_string(value));
}

constexpr const char* lockOnSleepKey = "lockOnSleep";

std::string boolProblem(const char* key, const std::string& text)
{
    return std::string(key) + " " + inQuotes(text) + " is not true or false";
}

}  // namespace

std::optional<bool> parseBoolWord(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    // For " Yes " the first and last letters are at 1 and 3, so 3 characters are kept. Blank text
    // gives an empty word, which matches neither list.
    const std::string word
        = first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t") + 1 - first);
    for (const char* yes : {"true", "yes", "on", "1"})
        if (strcasecmp(word.c_str(), yes) == 0)
            return true;
    for (const char* no : {"false", "no", "off", "0"})
        if (strcasecmp(word.c_str(), no) == 0)
            return false;
    return std::nullopt;
}

HostSettings readHostSettings(const ScreenSaverDefaults& store, std::vector<std::string>& problems)
{
    HostSettings settings;
    readDelay(store, idleRange, settings.idleDelay, problems);
    readDelay(store, blankRange, settings.blankDelay, problems);
    readDelay(store, lockRange, settings.lockDelay, problems);
    if (store.hasKey("module")) {
        const std::string module = store.stringForKey("module");
        // An empty module name keeps the default, without a problem line.
        if (!module.empty())
            settings.module = module;
    }
    settings.lockCommand = store.stringForKey("lockCommand");
    if (store.hasKey(lockOnSleepKey)) {
        const std::string text = store.stringForKey(lockOnSleepKey);
        // This tests whether the text parsed, not what it says, so "false" enters the branch too.
        // The fallback named below is fixed text and must match the default in HostSettings.
        if (const std::optional<bool> value = parseBoolWord(text))
            settings.lockOnSleep = *value;
        else
            problems.push_back(boolProblem(lockOnSleepKey, text) + "; using true");
    }
    return settings;
}

std::string hostSettingProblem(const std::string& key, const std::string& text)
{
    long parsed = 0;
    // The parsed number is dropped; only the verdict counts.
    for (const DelayRange* range : {&idleRange, &blankRange, &lockRange})
        if (key == range->key && !parseDelay(*range, text, parsed))
            return delayProblem(*range, text);
    if (key == lockOnSleepKey && !parseBoolWord(text))
        return boolProblem(lockOnSleepKey, text);
    return {};
}

SettingsProbe::Type hostSettingType(const std::string& key)
{
    if (key == "idleDelay" || key == "blankDelay" || key == "lockDelay")
        return SettingsProbe::Type::integer;
    if (key == lockOnSleepKey)
        return SettingsProbe::Type::boolean;
    return SettingsProbe::Type::text;
}

// Gives the value in force, not the stored text: after a bad idleDelay was read, this returns
// "600".
std::string hostSettingText(const HostSettings& settings, const std::string& key)
{
    if (key == "idleDelay")
        return std::to_string(settings.idleDelay);
    if (key == "blankDelay")
        return std::to_string(settings.blankDelay);
    if (key == "lockDelay")
        return std::to_string(settings.lockDelay);
    if (key == "module")
        return settings.module;
    if (key == "lockCommand")
        return settings.lockCommand;
    if (key == lockOnSleepKey)
        return settings.lockOnSleep ? "true" : "false";
    return {};
}
