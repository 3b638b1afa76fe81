#include "colors/ColorMaps.h"
#include "colors/RandomRule.h"

#include <saverkit/testing/TestHooks.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace saverkit;

// Exact comparison and readable failures for colour entries (global, so gtest finds them).
bool operator==(const HSBColor& a, const HSBColor& b)
{
    return a.hue == b.hue && a.saturation == b.saturation && a.brightness == b.brightness;
}

void PrintTo(const HSBColor& c, std::ostream* out)
{
    *out << "(" << c.hue << ", " << c.saturation << ", " << c.brightness << ")";
}

namespace {

HSBColor hsb(float h, float s, float b)
{
    return HSBColor{h, s, b};
}

// A table with a marker after the requested entries, to see that nothing writes past them.
struct Table {
    // The value lies outside the 0 to 1 range of the colours used here, so it can't be mistaken
    // for a computed entry or a cleared one.
    static constexpr HSBColor marker{7, 7, 7};
    // The 300 entries leave room to read the one after the largest request, 256.
    std::vector<HSBColor> entries = std::vector<HSBColor>(300, marker);
};

// Collects log lines for one test. The test framework builds a new fixture for each test, so the
// list starts empty.
class LogLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHooks::captureLogWith([this](const std::string& line) { lines.push_back(line); });
    }
    // The capture holds a pointer to this fixture and must be removed before the fixture is
    // destroyed.
    void TearDown() override { TestHooks::captureLogWith({}); }
    std::vector<std::string> lines;
};

// The step is the distance divided by the count, here 1 / 4, so the last entry is one step short
// of the end colour. Quarters are exact in binary, which allows the exact comparison.
TEST(ColorRamp, OpenRampStepsTowardsTheEndWithoutReachingIt)
{
    Table t;
    int count = 4;
    make_color_ramp(hsb(0, 0, 0), hsb(1, 1, 1), t.entries.data(), &count, false);
    EXPECT_EQ(count, 4);
    const float expected[] = {0, 0.25f, 0.5f, 0.75f};
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(t.entries[j], hsb(expected[j], expected[j], expected[j])) << j;
    EXPECT_EQ(t.entries[4], Table::marker);
}

// The rising entries of a closed ramp, then the mirrored way back.
TEST(ColorRamp, ClosedRampFallsBackInMirrorOrder)
{
    struct Case {
        int count;
        // For each entry, the number of steps it lies from the start colour.
        std::vector<int> order;
    };
    const Case cases[] = {
        {8, {0, 1, 2, 3, 4, 3, 2, 1}},
        {7, {0, 1, 2, 3, 3, 2, 1}},
        {2, {0, 1}},
        {1, {0}},
    };
    for (const Case& c : cases) {
        Table t;
        int count = c.count;
        const HSBColor a = hsb(0.1f, 0.2f, 0.3f), b = hsb(0.9f, 1, 0.8f);
        make_color_ramp(a, b, t.entries.data(), &count, true);
        EXPECT_EQ(count, c.count);
        // The divisor is also the number of rising entries, so the end colour is not reached. A
        // count of 8 gives 5: steps 0 to 4 rise by fifths, then 3, 2, 1 lead back. The start is
        // not repeated at the end, since the cycle continues with entry 0.
        const int rising = c.count / 2 + 1;
        for (int k = 0; k < c.count; ++k) {
            const int j = c.order[k];
            // The step is divided in float, multiplied in double and rounded back to float. The
            // comparison is exact, so another order of roundings could fail in the last bit.
            const HSBColor want{
                static_cast<float>(a.hue + j * static_cast<double>((b.hue - a.hue) / rising)),
                static_cast<float>(a.saturation + j * static_cast<double>((b.saturation - a.saturation) / rising)),
                static_cast<float>(a.brightness + j * static_cast<double>((b.brightness - a.brightness) / rising))};
            EXPECT_EQ(t.entries[k], want) << "count " << c.count << " entry " << k;
        }
        EXPECT_EQ(t.entries[c.count], Table::marker) << c.count;
    }
}

// A ramp doesn't take the short way round the hue circle as a path does: from 0.9 to 0.1 in 8
// steps of -0.1, entry 4 is 0.5.
TEST(ColorRamp, HueGoesStraightThroughTheMiddle)
{
    Table t;
    int count = 8;
    make_color_ramp(hsb(0.9f, 1, 1), hsb(0.1f, 1, 1), t.entries.data(), &count, false);
    EXPECT_NEAR(t.entries[4].hue, 0.5f, 1e-6);
}

TEST(ColorRamp, CountOfZeroOrLessWritesNothing)
{
    for (int n : {0, -5}) {
        for (bool closed : {false, true}) {
            Table t;
            int count = n;
            make_color_ramp(hsb(0, 0, 0), hsb(1, 1, 1), t.entries.data(), &count, closed);
            EXPECT_EQ(count, n);
            EXPECT_EQ(t.entries[0], Table::marker);
        }
    }
}

// Each segment gets 256 / 3 = 85.33 colours, cut to 85, so the segments start at 0, 85 and 170 and
// the count falls to 255. The third one closes the path back to the first point.
TEST_F(LogLines, ThreeEqualSegmentsOf256ColoursMake255AndLeaveTheLastZero)
{
    Table t;
    int count = 256;
    const HSBColor points[] = {hsb(0, 1, 1), hsb(1 / 3.0f, 1, 1), hsb(2 / 3.0f, 1, 1)};
    make_color_path(3, points, t.entries.data(), &count);
    EXPECT_EQ(count, 255);
    EXPECT_EQ(t.entries[0], points[0]);
    EXPECT_EQ(t.entries[85], points[1]);
    EXPECT_EQ(t.entries[170], points[2]);
    // The requested range is cleared, so the entry lost to rounding is zero and not the marker.
    EXPECT_EQ(t.entries[255], hsb(0, 0, 0));
    EXPECT_EQ(t.entries[256], Table::marker);
    EXPECT_TRUE(lines.empty());
}

TEST_F(LogLines, PathCrossesFromNinetyToTenPercentThroughRed)
{
    Table t;
    int count = 256;
    const HSBColor points[] = {hsb(0.9f, 1, 1), hsb(0.1f, 1, 1), hsb(0.5f, 1, 1)};
    make_color_path(3, points, t.entries.data(), &count);
    // The first segment (0.2 of hue) gets 0.2 / 1.0 of the colours and runs upwards through 1.0.
    const int first = static_cast<int>(256 * 0.2);
    for (int k = 0; k < first; ++k) {
        const float h = t.entries[k].hue;
        EXPECT_TRUE(h >= 0.9f - 1e-6f || h <= 0.1f) << k << " hue " << h;
    }
    // The last of the 51 entries is 50 steps of 0.2 / 51 past 0.9, about 1.096, which wraps to
    // 0.096, just short of the next point.
    EXPECT_GT(t.entries[first - 1].hue, 0.0f);
    EXPECT_LT(t.entries[first - 1].hue, 0.1f);
}

// A short path worked out by hand. Points (hue, saturation, brightness) P0 (0.9, 0.2, 1),
// P1 (0.2, 0.6, 1), P2 (0.9, 0.6, 1):
//   P0 -> P1: hue distance 0.7, the short way 0.3, upwards through 1.0; saturation +0.4;
//             length sqrt(0.09 + 0.16) = 0.5
//   P1 -> P2: hue distance 0.7, the short way 0.3, downwards through 0.0; length 0.3
//   P2 -> P0: saturation -0.4; length 0.4
// Total 1.2; of 10 colours the segments get 10 * 0.5 / 1.2 = 4.17 -> 4, 2.5 -> 2 and 3.33 -> 3,
// 9 in all, so the count falls to 9 and entry 9 stays zero. Steps: hue 0.3 / 4 = 0.075 and
// saturation 0.1; hue 0.3 / 2 = 0.15 down; saturation -0.4 / 3.
TEST_F(LogLines, ShortPathWorkedOutByHand)
{
    Table t;
    int count = 10;
    const HSBColor points[] = {hsb(0.9f, 0.2f, 1), hsb(0.2f, 0.6f, 1), hsb(0.9f, 0.6f, 1)};
    make_color_path(3, points, t.entries.data(), &count);
    EXPECT_EQ(count, 9);
    const HSBColor expected[] = {
        hsb(0.9f, 0.2f, 1),
        hsb(0.975f, 0.3f, 1),
        hsb(0.05f, 0.4f, 1),
        hsb(0.125f, 0.5f, 1),  // 1.05 and 1.125 wrap
        hsb(0.2f, 0.6f, 1),
        hsb(0.05f, 0.6f, 1),
        hsb(0.9f, 0.6f, 1),
        hsb(0.9f, 0.6f - 0.4f / 3, 1),
        hsb(0.9f, 0.6f - 0.8f / 3, 1),
        hsb(0, 0, 0),
    };
    // Runs to the requested ten, not the returned nine, so the cleared entry is compared too. The
    // tolerance absorbs float rounding in the steps and the wrap.
    for (int k = 0; k < 10; ++k) {
        EXPECT_NEAR(t.entries[k].hue, expected[k].hue, 1e-6) << k;
        EXPECT_NEAR(t.entries[k].saturation, expected[k].saturation, 1e-6) << k;
        EXPECT_NEAR(t.entries[k].brightness, expected[k].brightness, 1e-6) << k;
    }
    EXPECT_EQ(t.entries[10], Table::marker);
    EXPECT_TRUE(lines.empty());
}

// Each segment's share is 2 / 3, cut to 0. The count becomes 0, but both requested entries have
// been cleared.
TEST_F(LogLines, TwoEqualThirdsOfTwoColoursGiveNothingAndBringTheCountToZero)
{
    Table t;
    int count = 2;
    const HSBColor points[] = {hsb(0, 1, 1), hsb(1 / 3.0f, 1, 1), hsb(2 / 3.0f, 1, 1)};
    make_color_path(3, points, t.entries.data(), &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(t.entries[0], hsb(0, 0, 0));
    EXPECT_EQ(t.entries[1], hsb(0, 0, 0));
    EXPECT_EQ(t.entries[2], Table::marker);
}

// With two points there is no loss to rounding by segment: the 9 colours stay 9. The comparison
// includes entry 9, where both tables must still hold the marker.
TEST_F(LogLines, TwoPointPathIsAClosedRampAndKeepsItsCount)
{
    Table t, ramp;
    int count = 9, rampCount = 9;
    const HSBColor points[] = {hsb(0.2f, 0.5f, 1), hsb(0.6f, 1, 0.4f)};
    make_color_path(2, points, t.entries.data(), &count);
    make_color_ramp(points[0], points[1], ramp.entries.data(), &rampCount, true);
    EXPECT_EQ(count, 9);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(t.entries[k], ramp.entries[k]) << k;
}

// If later points counted, they would change the total length and with it each segment's share of
// the colours, so the two tables would differ.
TEST_F(LogLines, PathUsesOnlyTheFirst49Points)
{
    std::vector<HSBColor> points(60);
    for (int i = 0; i < 60; ++i)
        points[i] = hsb(static_cast<float>(i % 7) / 7, static_cast<float>(i % 3) / 3, 1);
    Table sixty, fortyNine;
    int count60 = 256, count49 = 256;
    make_color_path(60, points.data(), sixty.entries.data(), &count60);
    make_color_path(49, points.data(), fortyNine.entries.data(), &count49);
    EXPECT_EQ(count60, count49);
    for (int k = 0; k < 257; ++k)
        EXPECT_EQ(sixty.entries[k], fortyNine.entries[k]) << k;
}

// A single point, or several equal ones, has length zero and so no way to share out colours by
// length. The table is still cleared up to the requested count.
TEST_F(LogLines, DegeneratePathsLogTheirLengthAndMakeNoColours)
{
    const HSBColor same = hsb(0.3f, 0.3f, 0.3f);
    const HSBColor points[] = {same, same, same};
    for (int p : {1, 3}) {
        // Each pass expects exactly one line, so the line from the pass before has to go.
        lines.clear();
        Table t;
        int count = 16;
        make_color_path(p, points, t.entries.data(), &count);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(t.entries[15], hsb(0, 0, 0));
        EXPECT_EQ(t.entries[16], Table::marker);
        ASSERT_EQ(lines.size(), 1u) << p;
        EXPECT_EQ(lines[0], "Circum = 0.000000");
    }
}

// The segments are 0.00002, 0.00002 and 0.00004 long, 0.00008 in all. That is short enough to be
// logged but not zero, so the 4 colours are shared out as 1, 1 and 2, and entry 2 starts the third
// segment.
TEST_F(LogLines, TinyPathLogsItsLengthAndStillMakesColours)
{
    Table t;
    int count = 4;
    const HSBColor points[] = {hsb(0, 0, 0), hsb(0, 0, 0.00002f), hsb(0, 0, 0.00004f)};
    make_color_path(3, points, t.entries.data(), &count);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Circum = 0.000080");
    EXPECT_EQ(count, 4);
    EXPECT_EQ(t.entries[2], points[2]);
}

// Here even the clearing is skipped, unlike a positive count that ends at 0.
TEST_F(LogLines, PathWithACountOfZeroOrLessWritesNothing)
{
    const HSBColor points[] = {hsb(0, 1, 1), hsb(0.3f, 1, 1), hsb(0.6f, 1, 1)};
    for (int n : {0, -1}) {
        Table t;
        int count = n;
        make_color_path(3, points, t.entries.data(), &count);
        EXPECT_EQ(count, n);
        EXPECT_EQ(t.entries[0], Table::marker);
    }
}

TEST(UniformColormap, OneTurnOfTheHueAtOneRandomSaturationAndBrightness)
{
    srandom(7);
    Table t;
    int count = 256;
    make_uniform_colormap(t.entries.data(), &count);
    EXPECT_EQ(count, 256);
    for (int j = 0; j < 256; ++j) {
        EXPECT_FLOAT_EQ(t.entries[j].hue, j / 256.0f);
        EXPECT_EQ(t.entries[j].saturation, t.entries[0].saturation);
        EXPECT_EQ(t.entries[j].brightness, t.entries[0].brightness);
    }
    EXPECT_GE(t.entries[0].saturation, 0.6f);
    EXPECT_LE(t.entries[0].saturation, 1.0f);
    EXPECT_GE(t.entries[0].brightness, 0.6f);
    EXPECT_LE(t.entries[0].brightness, 1.0f);
    EXPECT_EQ(t.entries[256], Table::marker);

    // Saturation and brightness are drawn even when no colour is wanted.
    srandom(7);
    // After the same seed, the value following the empty call must be the third of the sequence,
    // which shows that two draws were used up. Moving those draws behind a count check would shift
    // later random results.
    int none = 0;
    make_uniform_colormap(t.entries.data(), &none);
    const long next = random();
    srandom(7);
    random();
    random();
    EXPECT_EQ(random(), next);
}

// The number of colours made may be lower than asked, so it is only bounded. Comparing up to and
// including entry n covers cleared entries and the marker.
TEST(SmoothColormap, SameSeedSameMapAndNothingPastTheCount)
{
    for (int n : {1, 2, 5, 256}) {
        Table a, b;
        int countA = n, countB = n;
        srandom(static_cast<unsigned>(n));
        make_smooth_colormap(a.entries.data(), &countA);
        srandom(static_cast<unsigned>(n));
        make_smooth_colormap(b.entries.data(), &countB);
        EXPECT_EQ(countA, countB);
        EXPECT_LE(countA, n);
        EXPECT_GE(countA, 0);
        for (int k = 0; k <= n; ++k)
            EXPECT_EQ(a.entries[k], b.entries[k]);
        EXPECT_EQ(a.entries[n], Table::marker) << n;
    }
}

// Unlike the uniform map, this one leaves the random sequence untouched when no colour is wanted.
TEST(SmoothColormap, NoCountNoDraw)
{
    Table t;
    int count = 0;
    srandom(3);
    const long first = random();
    srandom(3);
    make_smooth_colormap(t.entries.data(), &count);
    EXPECT_EQ(random(), first);
    EXPECT_EQ(t.entries[0], Table::marker);
}

TEST(RandomColormap, BrightColoursStayInTheirRanges)
{
    srandom(11);
    Table t;
    int count = 200;
    make_random_colormap(t.entries.data(), &count, true);
    EXPECT_EQ(count, 200);
    for (int j = 0; j < 200; ++j) {
        EXPECT_GE(t.entries[j].saturation, 0.3f);
        EXPECT_GE(t.entries[j].brightness, 0.6f);
    }
    EXPECT_EQ(t.entries[200], Table::marker);

    // Three draws per entry, in the order hue, saturation, brightness.
    srandom(11);
    int one = 1;
    make_random_colormap(t.entries.data(), &one, false);
    srandom(11);
    // Separate initializers run from left to right. As arguments of one call the three draws could
    // happen in any order, and the components could be swapped.
    const float hue = unit_random(), saturation = unit_random(), brightness = unit_random();
    EXPECT_EQ(t.entries[0], hsb(hue, saturation, brightness));
}

struct Bounds {
    float low, high;
};

struct RangeCase {
    const char* what;
    std::function<void(HSBColor*, int*)> make;
    Bounds hue, saturation, brightness;
};

// Over many seeds every entry of a map lies within its components' ranges, and the entries
// come near both ends of each: a range shifted or narrowed shows on one side or the other.
TEST(ColorMapRanges, EntriesFillTheirRangesAndStayInside)
{
    const RangeCase cases[] = {
        {"uniform", make_uniform_colormap, {0, 1}, {0.6f, 1}, {0.6f, 1}},
        {"smooth", make_smooth_colormap, {0, 1}, {0, 1}, {0.2f, 1}},
        {"random", [](HSBColor* c, int* n) { make_random_colormap(c, n, false); }, {0, 1}, {0, 1}, {0, 1}},
        {"random bright", [](HSBColor* c, int* n) { make_random_colormap(c, n, true); }, {0, 1}, {0.3f, 1}, {0.6f, 1}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        float lowest[3] = {2, 2, 2}, highest[3] = {-1, -1, -1};
        const Bounds bounds[3] = {c.hue, c.saturation, c.brightness};
        for (unsigned seed = 1; seed <= 500; ++seed) {
            Table t;
            int count = 64;
            srandom(seed);
            c.make(t.entries.data(), &count);
            for (int j = 0; j < count; ++j) {
                const float values[3] = {t.entries[j].hue, t.entries[j].saturation, t.entries[j].brightness};
                for (int k = 0; k < 3; ++k) {
                    ASSERT_GE(values[k], bounds[k].low) << "seed " << seed << " entry " << j << " component " << k;
                    ASSERT_LE(values[k], bounds[k].high) << "seed " << seed << " entry " << j << " component " << k;
                    lowest[k] = std::min(lowest[k], values[k]);
                    highest[k] = std::max(highest[k], values[k]);
                }
            }
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_LT(lowest[k], bounds[k].low + 0.02f) << "component " << k;
            EXPECT_GT(highest[k], bounds[k].high - 0.02f) << "component " << k;
        }
    }
}

// The hue distance the short way round the circle, with the saturation and brightness ones.
double distance(HSBColor a, HSBColor b)
{
    double h = std::abs(a.hue - b.hue);
    if (h > 0.5)
        h = 1 - h;
    const double s = a.saturation - b.saturation, v = a.brightness - b.brightness;
    return std::sqrt(h * h + s * s + v * v);
}

// The points of a smooth map, drawn by its rules: how many from a pick below 20; each point's
// hue, saturation and 0.2 + 0.8 u brightness, drawn again while it lies within 0.2 of the point
// before it (the last one: of the first); all drawn again while they are dull on average.
// `redraws` counts the points and the attempts drawn again.
std::vector<HSBColor> smoothPoints(int& redraws)
{
    const int pick = random_pick(20);
    const int count = pick <= 5 ? 2 : pick <= 15 ? 3 : pick <= 18 ? 4 : 5;
    std::vector<HSBColor> points(static_cast<std::size_t>(count));
    redraws = 0;
    for (;;) {
        float saturation = 0, brightness = 0;
        for (int i = 0; i < count; ++i) {
            HSBColor& p = points[std::size_t(i)];
            for (;;) {
                p.hue = unit_random();
                p.saturation = unit_random();
                p.brightness = 0.2f + 0.8f * unit_random();
                if (i == 0 || distance(p, points[std::size_t(i == count - 1 ? 0 : i - 1)]) >= 0.2)
                    break;
                ++redraws;
            }
            saturation += p.saturation;
            brightness += p.brightness;
        }
        if (saturation / count >= 0.2f && brightness / count >= 0.3f)
            return points;
        ++redraws;
    }
}

// A seeded smooth map, entry by entry, is the path through the points its rules draw, with
// three points or more and a point drawn again among them.
TEST(SmoothColormap, IsThePathThroughThePointsItsRulesDraw)
{
    unsigned seed = 1;
    for (int redraws = 0;; ++seed) {
        srandom(seed);
        if (smoothPoints(redraws).size() >= 3 && redraws > 0)
            break;
    }
    srandom(seed);
    int redraws = 0;
    const std::vector<HSBColor> points = smoothPoints(redraws);
    Table expected, made;
    int expectedCount = 256, madeCount = 256;
    make_color_path(int(points.size()), points.data(), expected.entries.data(), &expectedCount);
    srandom(seed);
    make_smooth_colormap(made.entries.data(), &madeCount);
    EXPECT_EQ(madeCount, expectedCount);
    for (int j = 0; j < 257; ++j)
        EXPECT_EQ(made.entries[j], expected.entries[j]) << "seed " << seed << " entry " << j;
}

// Seeded uniform and bright random maps, entry by entry, from their draws.
TEST(ColorMapRanges, SeededMapsAreTheirDrawsEntryByEntry)
{
    Table uniform, bright;
    int count = 200;
    srandom(21);
    make_uniform_colormap(uniform.entries.data(), &count);
    srandom(21);
    const float saturation = 0.6f + 0.4f * unit_random(), brightness = 0.6f + 0.4f * unit_random();
    const float step = 1.0f / 200;
    for (int j = 0; j < 200; ++j)
        EXPECT_EQ(uniform.entries[j], hsb(static_cast<float>(j * static_cast<double>(step)), saturation, brightness))
            << j;

    srandom(22);
    make_random_colormap(bright.entries.data(), &count, true);
    srandom(22);
    for (int j = 0; j < 200; ++j) {
        const float hue = unit_random(), s = 0.3f + 0.7f * unit_random(), v = 0.6f + 0.4f * unit_random();
        EXPECT_EQ(bright.entries[j], hsb(hue, s, v)) << j;
    }
}

// An entry moves up by the shift, modulo the count: a shift of 5 on 4 entries equals 1, and -8
// equals 0. Entries beyond the count stay in place, as the counts of 1 and 0 show.
TEST(RotateColors, ShiftsCyclically)
{
    const HSBColor a = hsb(0.1f, 0, 0), b = hsb(0.2f, 0, 0), c = hsb(0.3f, 0, 0), d = hsb(0.4f, 0, 0);
    struct Case {
        int count, shift;
        std::vector<HSBColor> result;
    };
    const Case cases[] = {
        {4, 1, {d, a, b, c}},  {4, -1, {b, c, d, a}}, {4, 5, {d, a, b, c}}, {4, 0, {a, b, c, d}},
        {4, -8, {a, b, c, d}}, {1, 3, {a, b, c, d}},  {0, 3, {a, b, c, d}},
    };
    for (const Case& k : cases) {
        std::vector<HSBColor> colors = {a, b, c, d};
        rotate_colors(colors.data(), k.count, k.shift);
        EXPECT_EQ(colors, k.result) << "count " << k.count << " shift " << k.shift;
    }
}

// A limit of zero or less leaves no valid index, and the pick is then 0.
TEST(RandomRule, PicksStayBelowTheirLimit)
{
    srandom(5);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_LT(random_pick(10), 10);
        // In single precision this limit rounds up to 2^31, which an int can't hold, so the check
        // is for a result that turned negative.
        const int big = random_pick(2147483647);
        EXPECT_GE(big, 0);
    }
    EXPECT_EQ(random_pick(0), 0);
    EXPECT_EQ(random_pick(-4), 0);
}

TEST(RandomRule, UnitDrawOfOneFoldsOnlyALimitItself)
{
    // After this seed the first random() is 2^31 - 12, which single precision rounds to 2^31:
    // the unit draw is exactly 1 and the product is the limit as a float.
    constexpr unsigned seed = 22100322;
    srandom(seed);
    // The seed fits one particular random() sequence. On a C library with another generator this
    // stops the test, because the cases below mean nothing unless the draw is exactly 1.
    ASSERT_EQ(unit_random(), 1.0f);
    struct Case {
        int limit, pick;
    };
    const Case cases[] = {
        {10, 0},
        {16777215, 0},         // the limit itself: folded to 0
        {16777217, 16777216},  // the float rounds the limit down to a valid index: kept
        {16777219, 0},         // rounded up past the limit: out of range, folded to 0
        {2147483647, 0},       // 2^31 does not fit an int
    };
    for (const Case& c : cases) {
        // Each pick uses up the draw, so the seed is set again to give every case the same 1.
        srandom(seed);
        EXPECT_EQ(random_pick(c.limit), c.pick) << c.limit;
    }
}

}  // namespace
