/*
 * Checks the conversions between setting values and their text, mostly with tables of input and
 * expected result. Reading accepts any text: it takes the number at the start, saturates on
 * overflow and falls back to 0 or false. Writing gives the shortest text that reads back as the
 * same value.
 */
#include "settings/SettingsText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace saverkit;

TEST(SettingsText, IntegersReadAsFarAsTheyGoAndSaturate)
{
    // Reading stops at the first character that cannot belong to an integer, so "12abc" gives 12
    // and "1e3" gives 1, not 1000. 9223372036854775808 is one more than a 64-bit long can hold and
    // stays at LONG_MAX, while its negative is exactly LONG_MIN.
    const std::pair<const char*, long> table[] = {
        {"5", 5},
        {"5.7", 5},
        {"-12", -12},
        {"+8", 8},
        {"  42 ", 42},
        {"12abc", 12},
        {"garbage", 0},
        {"", 0},
        {"-", 0},
        {"9223372036854775807", LONG_MAX},
        {"9223372036854775808", LONG_MAX},
        {"-9223372036854775808", LONG_MIN},
        {"99999999999999999999999", LONG_MAX},
        {"-99999999999999999999", LONG_MIN},
        {"1e3", 1},
        {"true", 0},
    };
    for (const auto& [text, value] : table)
        EXPECT_EQ(SettingsText::toInteger(text), value) << text;
}

TEST(SettingsText, FloatsReadNanInfinityAndGarbage)
{
    const std::pair<const char*, float> table[] = {
        {"0.3", 0.3f},
        {" -2.5", -2.5f},
        {"+4", 4.0f},
        {"5.7abc", 5.7f},
        {"1e999", INFINITY},
        {"-1e999", -INFINITY},
        {"1e-999", 0.0f},
        {"inf", INFINITY},
        {"garbage", 0.0f},
        {"", 0.0f},
        {"3.4028235e38", 3.4028235e38f},
    };
    for (const auto& [text, value] : table)
        EXPECT_EQ(SettingsText::toFloat(text), value) << text;
    EXPECT_TRUE(std::isnan(SettingsText::toFloat("nan")));
    EXPECT_TRUE(std::isnan(SettingsText::toFloat(" NaN")));
}

TEST(SettingsText, BoolsAcceptTheUsualSpellings)
{
    // Numbers count as true when they are not zero. "0.5" shows that the fraction is not cut off
    // first; "nan" is false all the same.
    for (const char* yes : {"true", "TRUE", "yes", "YES", "Y", "1", "2", "-1", "0.5", " true"})
        EXPECT_TRUE(SettingsText::toBool(yes)) << yes;
    for (const char* no : {"false", "FALSE", "no", "NO", "0", "0.0", "", "garbage", "nan"})
        EXPECT_FALSE(SettingsText::toBool(no)) << no;
}

TEST(SettingsText, WritesShortestRoundTripText)
{
    EXPECT_EQ(SettingsText::fromFloat(0.3f), "0.3");
    EXPECT_EQ(SettingsText::fromFloat(1.0f), "1");
    EXPECT_EQ(SettingsText::fromFloat(-0.05f), "-0.05");
    EXPECT_EQ(SettingsText::fromFloat(NAN), "nan");
    EXPECT_EQ(SettingsText::fromInteger(-42), "-42");
    EXPECT_EQ(SettingsText::fromBool(true), "true");
    EXPECT_EQ(SettingsText::fromBool(false), "false");
    // Steps through about 88 magnitudes, most with no short decimal form, and demands exact
    // equality.
    for (float f = 1e-6f; f < 1e6f; f *= 1.37f)
        EXPECT_EQ(SettingsText::toFloat(SettingsText::fromFloat(f)), f);
}
