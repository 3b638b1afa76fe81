/*
 * Reads and writes a field's text through its widget and takes numbers from the start of that
 * text. Blanks and a sign are skipped, digits are read as far as they go, and the rest is ignored:
 * "12 px" gives 12, and text without a number gives 0.
 */
#include <saverkit/TextField.h>

#include "sheet/SheetImpl.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace saverkit {

namespace {

// Blanks, then an optional sign: where the number of a text starts.
const char* skipToNumber(const std::string& text, bool& negative)
{
    const char* p = text.c_str();
    // The terminating zero ends this loop, so empty or blank text needs no length check.
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    return p;
}

}  // namespace

int TextNumber::leadingInt(const std::string& text)
{
    bool negative = false;
    const char* p = skipToNumber(text, negative);
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Stops once the value exceeds 2147483648, the magnitude of INT_MIN, long before long long
        // could overflow. "99999999999" stops after ten digits and ends as INT_MAX, while
        // "-2147483648" is still read exactly.
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

float TextNumber::leadingFloat(const std::string& text)
{
    bool negative = false;
    const char* p = skipToNumber(text, negative);
    const char* end = text.c_str() + text.size();
    float value = 0;
    // from_chars takes no leading plus, which is why the sign was skipped beforehand. It also
    // ignores the locale, so the decimal mark is always a point.
    auto [rest, error] = std::from_chars(p, end, value, std::chars_format::general);
    // from_chars accepts "inf" and "nan" as numbers; the finite check turns them into 0.
    if (rest == p || !std::isfinite(value))
        return error == std::errc::result_out_of_range ? (negative ? -HUGE_VALF : HUGE_VALF) : 0.0f;
    return negative ? -value : value;
}

void TextField::setStringValue(const std::string& value)
{
    impl_->setText(value);
}

std::string TextField::stringValue() const
{
    return impl_->text();
}

int TextField::intValue() const
{
    return TextNumber::leadingInt(stringValue());
}

float TextField::floatValue() const
{
    return TextNumber::leadingFloat(stringValue());
}

}  // namespace saverkit
