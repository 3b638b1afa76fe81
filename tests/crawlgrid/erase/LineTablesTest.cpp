/*
 * Checks the tables that tell the line wipes which row or column to stroke next, without drawing
 * anything. Each test lets a table function fill a vector of its own, then compares it with a
 * sequence worked out here, or sorts it and expects 0, 1, 2 and so on, which proves that no line
 * is missing or repeated. Where a table mixes rows and columns, a row is stored as y and a column
 * as height + x.
 */
#include "EraseTestSupport.h"

#include "erase/LineWipe.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

using namespace saverkit;

namespace {

std::vector<int> sorted(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// A negative step counts down: range(1791, 512, -2) gives 1791, 1789 .. 769.
std::vector<int> range(int from, int count, int step = 1)
{
    std::vector<int> v;
    for (int k = 0; k < count; ++k)
        v.push_back(from + k * step);
    return v;
}

std::vector<int> identity(int n)
{
    return range(0, n);
}

TEST(LineTables, RandomLinesShufflesEveryLineOnce)
{
    // The fixed seed repeats the same shuffle, so the check that the lines moved can't fail by
    // chance.
    srandom(7);
    std::vector<int> lines(1080);
    random_lines_table(lines.data(), 1080);
    EXPECT_EQ(sorted(lines), identity(1080));
    EXPECT_NE(lines, identity(1080));
}

TEST(LineTables, VenetianHoldsEveryLineOnceFrom232Lines)
{
    std::vector<int> lines(1080);
    venetian_table(lines.data(), 1080, false);
    EXPECT_EQ(sorted(lines), identity(1080));
    // Bands are 16 lines high. Each step opens one more band and moves one line on in the open
    // ones: 0, then 16 and 1, then 32, 17 and 2.
    EXPECT_EQ(std::vector<int>(lines.begin(), lines.begin() + 6), (std::vector<int>{0, 16, 1, 32, 17, 2}));

    venetian_table(lines.data(), 1080, true);
    EXPECT_EQ(sorted(lines), identity(1080));
    // Reversed, each entry is 1079 minus the plain one: 16 becomes 1063.
    EXPECT_EQ(std::vector<int>(lines.begin(), lines.begin() + 6),
              (std::vector<int>{1079, 1063, 1078, 1047, 1062, 1077}));

    for (int max : {232, 233, 500}) {
        std::vector<int> table(max);
        venetian_table(table.data(), max, false);
        EXPECT_EQ(sorted(table), identity(max)) << max;
    }
}

TEST(LineTables, VenetianBelow232LinesMissesUpperLinesAndEndsOnZeros)
{
    std::vector<int> lines(184);
    venetian_table(lines.data(), 184, false);
    // These 178 entries differ and reach up to 183, so six lines below that are left out.
    const std::set<int> distinct(lines.begin(), lines.begin() + 178);
    EXPECT_EQ(distinct.size(), 178u);
    EXPECT_EQ(*distinct.rbegin(), 183);
    EXPECT_EQ(std::vector<int>(lines.begin() + 178, lines.end()), std::vector<int>(6, 0));
}

TEST(LineTables, TripleWipeOn1024By768)
{
    // 512 even columns, 384 even rows and 512 odd columns make 1408.
    ASSERT_EQ(triple_wipe_entries(1024, 768), 1408);
    std::vector<int> lines(1408);
    triple_wipe_table(lines.data(), 1024, 768);
    std::vector<int> expected = range(768 + 0, 512, 2);              // even columns from x = 0
    const std::vector<int> rows = range(0, 384, 2);                  // even rows from y = 0
    const std::vector<int> oddColumns = range(768 + 1023, 512, -2);  // odd columns 1023 .. 1
    expected.insert(expected.end(), rows.begin(), rows.end());
    expected.insert(expected.end(), oddColumns.begin(), oddColumns.end());
    EXPECT_EQ(lines, expected);
}

TEST(LineTables, QuadWipeOn512By512)
{
    ASSERT_EQ(quad_wipe_entries(512, 512), 1024);
    std::vector<int> lines(1024);
    quad_wipe_table(lines.data(), 512, 512);
    // Entries go in fours: a row from 0 up, a row from 511 down, then a column from each side,
    // shifted by the height of 512.
    EXPECT_EQ(std::vector<int>(lines.begin(), lines.begin() + 8),
              (std::vector<int>{0, 511, 512, 1023, 2, 509, 514, 1021}));
    // The four sweeps meet exactly: every row and every column once.
    EXPECT_EQ(sorted(lines), identity(1024));
}

// On odd sizes the reversed sweeps take the lines of the other parity, from the far side.
TEST(LineTables, ReversedSweepsOnOddSizesHoldTheOtherParity)
{
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{31, 31}, Case{63, 62}, Case{62, 63}, Case{3, 3}}) {
        std::vector<int> triple(triple_wipe_entries(c.width, c.height));
        triple_wipe_table(triple.data(), c.width, c.height);
        const int w2 = c.width / 2, h2 = c.height / 2;
        for (int k = 0; k < w2; ++k) {
            // The third sweep starts after w2 columns and h2 rows. At 31 x 31 that is entry 30,
            // and its columns run 29, 27 .. 1.
            const int column = triple[w2 + h2 + k] - c.height;
            EXPECT_EQ(column % 2, 1) << c.width << "x" << c.height;
            EXPECT_EQ(column, 2 * w2 - 1 - 2 * k);
        }

        std::vector<int> quad(quad_wipe_entries(c.width, c.height));
        quad_wipe_table(quad.data(), c.width, c.height);
        if (c.width == c.height) {
            // Square: the row sweeps hold distinct rows and the column sweeps distinct columns.
            const int steps = (c.width + c.height) / 4;
            // A repeated line would leave a set too small: at 31 x 31, 15 steps must give 30 rows
            // and 30 columns.
            std::set<int> rows, columns;
            for (int k = 0; k < steps; ++k) {
                rows.insert(quad[4 * k]);
                rows.insert(quad[4 * k + 1]);
                columns.insert(quad[4 * k + 2]);
                columns.insert(quad[4 * k + 3]);
            }
            EXPECT_EQ(rows.size(), 2u * steps) << c.width;
            EXPECT_EQ(columns.size(), 2u * steps) << c.width;
            EXPECT_EQ(quad[1], 2 * (c.height / 2) - 1);
        }
    }
}

}  // namespace
