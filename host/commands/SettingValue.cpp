#include "SettingValue.h"

#include "HostError.h"
#include "daemon/HostSettings.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// How a message names what a type holds, and the flag that writes it.
const char* typeDescription(SettingType type)
{
    switch (type) {
    case SettingType::boolean: return "true or false (-bool)";
    case SettingType::integer: return "whole numbers (-int)";
    case SettingType::number: return "numbers (-float)";
    case SettingType::text: break;
    }
    return "text (-string)";
}

// What a value that does not parse is not ("a whole number that fits -int").
const char* expected(SettingType type)
{
    switch (type) {
    case SettingType::boolean: return "a -bool value (true, false, yes, no, 1 or 0)";
    case SettingType::integer: return "a whole number that fits -int";
    case SettingType::number: return "a finite -float number";
    case SettingType::text: break;
    }
    return "text";
}

bool hasBlanks(const std::string& text)
{
    return text.find_first_of(" \t\n") != std::string::npos;
}

// The store's text for `text` read as `type`, or nullopt when it is not a value of it.
std::optional<std::string> canonical(SettingType type, const std::string& text)
{
    if (type == SettingType::text)
        return text;
    if (type == SettingType::boolean) {
        if (hasBlanks(text))
            return std::nullopt;
        const std::optional<bool> value = parseBoolWord(text);
        if (!value)
            return std::nullopt;
        return *value ? "true" : "false";
    }
    if (text.empty() || hasBlanks(text))
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    if (type == SettingType::integer) {
        const long value = std::strtol(text.c_str(), &end, 10);
        if (*end != '\0' || errno != 0)
            return std::nullopt;
        return std::to_string(value);
    }
    const float value = std::strtof(text.c_str(), &end);
    if (*end != '\0' || errno != 0 || !std::isfinite(value))
        return std::nullopt;
    char shortest[64];
    const auto written = std::to_chars(shortest, shortest + sizeof shortest, value);
    return std::string(shortest, written.ptr);
}

// Whether a value given as `given` may be stored under a key read as `key`: text takes
// anything, a number takes a whole number.
bool fits(SettingType given, SettingType key)
{
    return given == key || key == SettingType::text || (key == SettingType::number && given == SettingType::integer);
}

}  // namespace

SettingType settingTypeOfFlag(const std::string& flag)
{
    if (flag == "-string")
        return SettingType::text;
    if (flag == "-bool")
        return SettingType::boolean;
    if (flag == "-int")
        return SettingType::integer;
    if (flag == "-float")
        return SettingType::number;
    throw UsageError("unknown type " + oneLine(flag) + " (use -string, -int, -float or -bool)");
}

std::string checkedSettingValue(const std::string& keyName, std::optional<SettingType> keyType,
                                const std::optional<std::string>& flag, const std::string& text)
{
    const std::optional<SettingType> given = flag ? std::optional(settingTypeOfFlag(*flag)) : std::nullopt;
    if (keyType && given && !fits(*given, *keyType))
        throw UsageError(keyName + " holds " + typeDescription(*keyType) + ", not " + *flag);
    const SettingType type = keyType && *keyType != SettingType::text ? *keyType : given.value_or(SettingType::text);
    // A value of the flag's type is checked as that type first, so that "-int 1.5" for a
    // number key is still refused as no whole number.
    if (given && !canonical(*given, text))
        throw UsageError(inQuotes(text) + " is not " + expected(*given));
    std::optional<std::string> stored = canonical(type, text);
    if (!stored)
        throw UsageError(keyName + " holds " + typeDescription(type) + ": " + inQuotes(text) + " is not one");
    return *stored;
}
