/*
 * Converts between stored text and bool, long and float without reporting errors: text that is no
 * number gives zero, and whatever follows a number is ignored. The readers share skipBlanks, and
 * toBool falls back on toFloat for text that does not begin with y or t.
 */
#include "settings/SettingsText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace saverkit {

namespace {
const char* skipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    return p;
}

// True when the exponent of a number that did not fit is negative (so it was too small).
bool hasNegativeExponent(const char* start, const char* end)
{
    for (const char* p = start; p + 1 < end; ++p)
        if ((*p == 'e' || *p == 'E') && p[1] == '-')
            return true;
    return false;
}
}  // namespace

namespace SettingsText {
long toInteger(const std::string& text)
{
    const char* p = skipBlanks(text.c_str());
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    unsigned long magnitude = 0;
    const unsigned long limit = negative ? 0UL + LONG_MAX + 1 : LONG_MAX;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        // The limit is tested before multiplying, so magnitude cannot overflow. With a 64-bit long
        // and 922337203685477580 read so far, a 7 gives exactly LONG_MAX, while an 8 returns
        // LONG_MAX at once.
        if (magnitude > (limit - digit) / 10)
            return negative ? LONG_MIN : LONG_MAX;
        magnitude = magnitude * 10 + digit;
    }
    return negative ? static_cast<long>(0UL - magnitude) : static_cast<long>(magnitude);
}

float toFloat(const std::string& text)
{
    const char* p = skipBlanks(text.c_str());
    const char* end = text.c_str() + text.size();
    const bool negative = *p == '-';
    // from_chars accepts a minus but no plus.
    if (*p == '+')
        ++p;
    float value = 0;
    const auto [stop, error] = std::from_chars(p, end, value);
    if (error == std::errc::result_out_of_range) {
        // 1e-60 gives 0 and 1e60 gives infinity.
        if (hasNegativeExponent(p, stop))
            return negative ? -0.0f : 0.0f;
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    return error == std::errc() ? value : 0.0f;
}

bool toBool(const std::string& text)
{
    const char* p = skipBlanks(text.c_str());
    // strchr also finds the terminating NUL, so empty text needs the second test.
    if (std::strchr("YyTt", *p) && *p)
        return true;
    const float value = toFloat(text);
    return value != 0 && !std::isnan(value);
}

std::string fromInteger(long value)
{
    return std::to_string(value);
}

std::string fromFloat(float value)
{
    char text[64];
    // to_chars writes no terminator; result.ptr marks the end.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string fromBool(bool value)
{
    return value ? "true" : "false";
}
}  // namespace SettingsText

}  // namespace saverkit
