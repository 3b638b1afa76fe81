#include "EraseTestSupport.h"

using namespace saverkit;

namespace {

// Step 1 of squaretate on 100 x 100 (10 steps): triangle 1 is (0, 0), (100, 0), (0, 10), or its
// mirror image (100, 0), (0, 0), (100, 10) when flip is set.
TEST(Squaretate, FlipDrawsTheMirrorImage)
{
    for (int flip : {0, 1}) {
        SCOPED_TRACE(flip);
        Paper paper(100, 100);
        seedWhere([flip] { return random_pick(2) == flip; });
        ASSERT_EQ(squaretate(100, 100), 1);
        ASSERT_EQ(squaretate(100, 100), 1);
        // At y = 6 triangle 1 reaches x = 40 from its hinge; triangle 4 stays right of x = 90.
        const int hinged = flip ? 70 : 30;
        const int open = flip ? 30 : 70;
        EXPECT_TRUE(paper.isBlack(hinged, 6));
        EXPECT_TRUE(paper.isWhite(open, 6));
        EXPECT_TRUE(paper.isWhite(50, 50));
        ASSERT_GT(callsToFinish(squaretate, 100, 100), 0);
    }
}

// The sweeps that make no final fill: the view is still partly white before the last call, and
// the last piece alone closes it.
TEST(CurvedSweeps, LastPieceClosesTheViewWithoutAFill)
{
    for (int entry : {4, 5}) {
        SCOPED_TRACE(eraserNames[entry]);
        const EraserFunction sweep = erasers[entry];
        Paper paper(93, 62);
        srandom(8);
        int calls = 0;
        while (sweep(93, 62) != 0) {
            ++calls;
            ASSERT_LT(calls, 100);
        }
        EXPECT_TRUE(paper.allBlack());
        // Run again over white, stopping one call short.
        Paper again(93, 62);
        srandom(8);
        for (int k = 0; k < calls; ++k)
            ASSERT_EQ(sweep(93, 62), 1);
        EXPECT_GT(again.nonBlackCount(), 0);
        EXPECT_EQ(sweep(93, 62), 0);
        EXPECT_TRUE(again.allBlack());
    }
}

}  // namespace
