#include "EraseTestSupport.h"

#include <set>

using namespace saverkit;

namespace {

// The first venetian call closes line 0 of band 0, then lines 0 and 1 of bands 1 and 0, and so
// on: sixteen single rows, higher bands first within a step.
TEST(LineWipePixels, FirstVenetianCallBlackensItsSixteenRows)
{
    Paper paper(64, 400);
    seedWhere([] { return random_pick(2) == 1 && random_pick(2) == 0; });  // rows, not reversed
    ASSERT_EQ(venetian(64, 400), 1);
    const std::set<int> rows = {0, 16, 1, 32, 17, 2, 48, 33, 18, 3, 64, 49, 34, 19, 4, 80};
    for (int y = 0; y < 400; ++y)
        for (int x : {0, 31, 63})
            EXPECT_EQ(paper.isBlack(x, y), rows.count(y) == 1) << x << "," << y;
    ASSERT_GT(callsToFinish(venetian, 64, 400), 0);
}

struct MirrorCase {
    int flipX, flipY;
};

// triple_wipe on 8 x 40 strokes columns 0, 2, 4, 6 and rows 0 .. 22 first; the flags mirror them.
TEST(LineWipePixels, TripleWipeMirrorsItsFirstStrokes)
{
    for (const MirrorCase c : {MirrorCase{0, 0}, MirrorCase{1, 0}, MirrorCase{0, 1}, MirrorCase{1, 1}}) {
        SCOPED_TRACE(testing::Message() << "flip_x " << c.flipX << " flip_y " << c.flipY);
        Paper paper(8, 40);
        seedWhere([c] { return random_pick(2) == c.flipX && random_pick(2) == c.flipY; });
        ASSERT_EQ(triple_wipe(8, 40), 1);
        const int firstColumn = c.flipX ? 7 : 0;
        const int otherEnd = c.flipX ? 0 : 7;
        EXPECT_TRUE(paper.isBlack(firstColumn, 30));
        EXPECT_TRUE(paper.isWhite(otherEnd, 30));
        const int firstRow = c.flipY ? 39 : 0;
        const int otherRow = c.flipY ? 0 : 39;
        // Column 2 - flip_x is never stroked in the first call.
        const int x = c.flipX ? 2 : 1;
        EXPECT_TRUE(paper.isBlack(x, firstRow));
        EXPECT_TRUE(paper.isWhite(x, otherRow));
        ASSERT_GT(callsToFinish(triple_wipe, 8, 40), 0);
        EXPECT_TRUE(paper.allBlack());
    }
}

// With flip_x set on a wide view, the first stroke is the right-most column, x = width - 0.5.
TEST(LineWipePixels, MirroredTripleWipeStartsOnTheRightmostColumn)
{
    Paper paper(1024, 768);
    seedWhere([] { return random_pick(2) == 1 && random_pick(2) == 0; });
    ASSERT_EQ(triple_wipe(1024, 768), 1);
    for (int column = 0; column < 1024; ++column) {
        const bool stroked = column >= 1024 - 32 && (1023 - column) % 2 == 0;
        EXPECT_EQ(paper.isBlack(column, 384), stroked) << column;
    }
    ASSERT_GT(callsToFinish(triple_wipe, 1024, 768), 0);
}

}  // namespace
