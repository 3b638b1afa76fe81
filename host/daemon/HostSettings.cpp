#include "HostSettings.h"

#include "HostError.h"
#include "common/ScreenSaverDefaults.h"

#include <cerrno>
#include <cstdlib>

namespace {

// The server counts its idle time-out in a signed 16-bit number of seconds; the other delays
// are bounded at a day, which no one waits for at a locked screen.
constexpr long maxIdleDelay = 32767;
constexpr long maxDelay = 86400;

// A whole decimal number, blanks around it allowed, and nothing else.
bool parseWhole(const std::string& text, long& value)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str() + first, &end, 10);
    if (end == text.c_str() + first || errno != 0)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    return *end == '\0';
}

void readDelay(const ScreenSaverDefaults& store, const char* key, long minimum, long maximum, int& value,
               std::vector<std::string>& problems)
{
    if (!store.hasKey(key))
        return;
    const std::string text = store.stringForKey(key);
    long parsed = 0;
    if (parseWhole(text, parsed) && parsed >= minimum && parsed <= maximum) {
        value = int(parsed);
        return;
    }
    problems.push_back(std::string(key) + " " + inQuotes(text) + " is not a whole number from " + std::to_string(minimum)
                       + " to " + std::to_string(maximum) + "; using " + std::to_string(value));
}

}  // namespace

HostSettings readHostSettings(const ScreenSaverDefaults& store, std::vector<std::string>& problems)
{
    HostSettings settings;
    readDelay(store, "idleDelay", 1, maxIdleDelay, settings.idleDelay, problems);
    readDelay(store, "blankDelay", 0, maxDelay, settings.blankDelay, problems);
    readDelay(store, "lockDelay", -1, maxDelay, settings.lockDelay, problems);
    if (store.hasKey("module")) {
        const std::string module = store.stringForKey("module");
        if (!module.empty())
            settings.module = module;
    }
    settings.lockCommand = store.stringForKey("lockCommand");
    return settings;
}
