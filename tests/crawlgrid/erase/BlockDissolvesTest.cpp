#include "EraseTestSupport.h"

#include <saverkit/testing/TestHooks.h>

#include <vector>

using namespace saverkit;

namespace {

// The skew tables hold one entry per 31-pixel block, partial blocks included.
TEST(Fizzle, BlockCountsFollowTheViewSize)
{
    struct Case {
        int width;
        std::size_t blocks;
    };
    for (const Case c : {Case{30, 1}, Case{31, 1}, Case{32, 2}, Case{62, 2}, Case{63, 3}}) {
        SCOPED_TRACE(c.width);
        Paper paper(c.width, 31);
        std::vector<std::size_t> requests;
        TestHooks::failAllocationWhen([&](std::size_t bytes) {
            requests.push_back(bytes);
            return false;
        });
        srandom(1);
        EXPECT_EQ(callsToFinish(fizzle, c.width, 31), 31);
        TestHooks::resetAllocationFailure();
        EXPECT_EQ(requests, std::vector<std::size_t>(2, c.blocks * sizeof(int)));
        EXPECT_TRUE(paper.allBlack());
    }
}

// Without skew tables, blocks 30 apart share their multipliers and so paint the same offsets
// at every step; the run still covers every pixel, and nothing is reported.
TEST(Fizzle, WithoutSkewsThePatternRepeatsEvery30Blocks)
{
    const int width = 31 * 31, height = 31;
    Paper paper(width, height);
    const int beeps = TestHooks::beepCount();
    AllocationsFail failing;
    srandom(2);
    for (int call = 1; call <= 30; ++call) {
        ASSERT_EQ(fizzle(width, height), 1);
        int differsFromNext = 0;
        // Columns and rows 0 .. 29 of a block get dots from that block alone (a dot at offset
        // 0 reaches into the block before).
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                ASSERT_EQ(paper.isBlack(x, y), paper.isBlack(x + 30 * 31, y)) << call << ": " << x << "," << y;
                differsFromNext += paper.isBlack(x, y) != paper.isBlack(x + 31, y);
            }
        }
        if (call < 10) {
            EXPECT_GT(differsFromNext, 0) << call;
        }
    }
    EXPECT_EQ(fizzle(width, height), 0);
    EXPECT_TRUE(paper.allBlack());
    EXPECT_EQ(TestHooks::beepCount(), beeps);
}

// When only one skew table can be had, it is given back and the run goes unskewed.
TEST(Fizzle, OneMissingSkewTableStillCoversTheView)
{
    for (int failing : {0, 1}) {
        SCOPED_TRACE(failing);
        Paper paper(100, 70);
        int request = 0;
        TestHooks::failAllocationWhen([&](std::size_t) { return request++ == failing; });
        srandom(3);
        EXPECT_EQ(callsToFinish(fizzle, 100, 70), 31);
        TestHooks::resetAllocationFailure();
        EXPECT_TRUE(paper.allBlack());
    }
}

TEST(RandomSquares, SmallerSideUnder16GivesSquaresOfOnePixel)
{
    // Side 1 whatever the draw: 101 columns and 11 rows, ten squares a call.
    Paper paper(100, 10);
    srandom(4);
    EXPECT_EQ(callsToFinish(random_squares, 100, 10), 112);
    EXPECT_TRUE(paper.allBlack());
}

// A transition that cannot get its table beeps, draws nothing and ends; the next call tries again.
TEST(EraseAllocation, MissingTableBeepsDrawsNothingAndEnds)
{
    for (int entry = 0; entry < eraserCount; ++entry) {
        if (erasers[entry] == fizzle)
            continue;  // goes on without its tables (above)
        std::vector<std::size_t> requests;
        TestHooks::failAllocationWhen([&](std::size_t bytes) {
            requests.push_back(bytes);
            return false;
        });
        {
            Paper probe(64, 48);
            srandom(6);
            ASSERT_GT(callsToFinish(erasers[entry], 64, 48), 0);
        }
        TestHooks::resetAllocationFailure();
        if (requests.empty())
            continue;  // the curved sweeps allocate nothing
        SCOPED_TRACE(eraserNames[entry]);
        Paper paper(64, 48);
        const int beeps = TestHooks::beepCount();
        {
            AllocationsFail failing;
            EXPECT_EQ(erasers[entry](64, 48), 0);
        }
        EXPECT_EQ(TestHooks::beepCount(), beeps + 1);
        EXPECT_TRUE(paper.allWhite());
        EXPECT_EQ(erasers[entry](64, 48), 1);
        EXPECT_GT(callsToFinish(erasers[entry], 64, 48), 0);
        EXPECT_TRUE(paper.allBlack());
    }
}

}  // namespace
