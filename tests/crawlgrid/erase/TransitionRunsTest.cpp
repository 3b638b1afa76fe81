/*
 * Checks how the screen erasers behave as runs: each is a plain function called with a view size
 * again and again until it returns 0, and it keeps its progress between calls. Two table tests pin
 * exact call counts and exact random() draws for chosen set-ups, while the others walk the erasers
 * table and check the final black view, the graphics state, resuming and restarting. The tests
 * share the random() generator, the erasers' kept progress and the default line width, so a Paper
 * is made and the generator seeded before a run starts, and started runs are called through to
 * their end.
 */
#include "EraseTestSupport.h"

#include <vector>

using namespace saverkit;

namespace {

// Accepts whichever seed is tried first, without drawing, for cases whose expected numbers hold
// for every set-up.
bool anyDraws()
{
    return true;
}
// Makes a draw of its own, so it has to be asked on a freshly seeded generator, where it sees the
// same value as the eraser's first draw.
bool coin(int side)
{
    return random_pick(2) == side;
}

struct RunCase {
    const char* what;
    EraserFunction eraser;
    int width, height;
    std::function<bool()> draws;  // the set-up draws the case needs
    int calls;
};

// Calls per run, and a view left fully black by the last one.
TEST(TransitionRuns, CallsPerRunAndFinalState)
{
    // The line counts agree with 16 lines a call: 1920 / 16 = 120 columns, 1080 / 16 = 67.5
    // rounded up to 68 rows, and 184 / 16 = 11.5 rounded up to 12. An empty view does not always
    // mean one call: fizzle takes 31 at any size listed here.
    const std::vector<RunCase> cases = {
        {"random_lines rows", random_lines, 1920, 1080, [] { return coin(1); }, 68},
        {"random_lines columns", random_lines, 1920, 1080, [] { return coin(0); }, 120},
        {"venetian rows", venetian, 1920, 1080, [] { return coin(1); }, 68},
        {"venetian 184 rows", venetian, 50, 184, [] { return coin(1); }, 12},
        {"triple_wipe", triple_wipe, 1024, 768, anyDraws, 88},
        {"quad_wipe", quad_wipe, 512, 512, anyDraws, 64},
        {"random_lines empty", random_lines, 0, 0, anyDraws, 1},
        {"venetian empty", venetian, 0, 7, [] { return coin(0); }, 1},
        {"triple_wipe empty", triple_wipe, 0, 0, anyDraws, 1},
        {"quad_wipe empty", quad_wipe, 0, 0, anyDraws, 1},
        {"circle_wipe", circle_wipe, 1024, 768, anyDraws, 64},
        {"circle_wipe tiny", circle_wipe, 1, 1, anyDraws, 64},
        {"three_circle_wipe", three_circle_wipe, 1024, 768, anyDraws, 30},
        {"squaretate", squaretate, 1024, 768, anyDraws, 102},
        {"squaretate under 10", squaretate, 9, 9, anyDraws, 1},
        {"spiral", spiral, 1024, 768, anyDraws, 319},
        {"fizzle", fizzle, 1024, 768, anyDraws, 31},
        {"fizzle odd", fizzle, 63, 2, anyDraws, 31},
        {"fizzle empty", fizzle, 0, 0, anyDraws, 31},
        {"random_squares 374", random_squares, 1024, 768, [] { return random_pick(32) == 0; }, 38},
        {"random_squares nine", random_squares, 2, 2, anyDraws, 1},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        Paper paper(c.width, c.height);
        // The returned seed is dropped, so the run depends on the generator state that seedWhere
        // leaves behind. Nothing may draw between this line and the first eraser call.
        seedWhere(c.draws);
        EXPECT_EQ(callsToFinish(c.eraser, c.width, c.height), c.calls);
        EXPECT_TRUE(paper.allBlack());
    }
}

struct SizeCase {
    int width, height;
};

// The int is an index into erasers and eraserNames, which run in parallel.
class EveryTransitionEveryView : public ::testing::TestWithParam<std::tuple<int, SizeCase>> {};

TEST_P(EveryTransitionEveryView, EndsWithEveryPixelBlack)
{
    const EraserFunction eraser = erasers[std::get<0>(GetParam())];
    const SizeCase size = std::get<1>(GetParam());
    // Several seeds on small views, so mirrored and turned runs are covered too.
    const int seeds = size.width * size.height > 10000 ? 1 : 4;
    // Only the two screen sizes exceed 10000 pixels and get one seed; the next largest, 63 x 63 =
    // 3969, gets four.
    for (int seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE(seed);
        Paper paper(size.width, size.height);
        srandom(seed);
        EXPECT_GT(callsToFinish(eraser, size.width, size.height), 0);
        EXPECT_EQ(paper.nonBlackCount(), 0);
    }
}

// Range leaves out its end, so the indices stop at eraserCount - 1, and each is paired with all
// ten sizes.
INSTANTIATE_TEST_SUITE_P(Sizes, EveryTransitionEveryView,
                         ::testing::Combine(::testing::Range(0, eraserCount),
                                            ::testing::Values(SizeCase{0, 0}, SizeCase{1, 1}, SizeCase{2, 3},
                                                              SizeCase{30, 30}, SizeCase{31, 31}, SizeCase{62, 62},
                                                              SizeCase{63, 63}, SizeCase{5, 97}, SizeCase{1920, 1080},
                                                              SizeCase{3840, 2160})),
                         [](const auto& info) {
                             const SizeCase s = std::get<1>(info.param);
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores, hence "x" between the numbers, as in 5x97.
                             return std::string(eraserNames[std::get<0>(info.param)]) + "_" + std::to_string(s.width)
                                 + "x" + std::to_string(s.height);
                         });

// Every call leaves black current and the default line width as it found it.
TEST(TransitionRuns, CallsLeaveBlackCurrentAndTheLineWidthAlone)
{
    for (int entry = 0; entry < eraserCount; ++entry) {
        SCOPED_TRACE(eraserNames[entry]);
        Paper paper(64, 48);
        srandom(3);
        int result = 1;
        // The cap turns a run that never ends into a failure of the check after the loop instead
        // of a hang.
        for (int calls = 0; result != 0 && calls < 10000; ++calls) {
            // Set again before each call, because the previous call left black current and would
            // hide one that forgets to set it.
            Color::whiteColor().set();
            // 1.75 has an exact binary form, so the comparison below needs no tolerance.
            BezierPath::setDefaultLineWidth(1.75);
            result = erasers[entry](64, 48);
            EXPECT_EQ(BezierPath::defaultLineWidth(), 1.75);
            EXPECT_EQ(paper.canvas.context().color(), Color::blackColor());
        }
        EXPECT_EQ(result, 0);
        // The default width outlives this test, so it is put back for whatever runs next.
        BezierPath::setDefaultLineWidth(1.0);
    }
}

// A run that stops being called stays where it is; the next call, from any view, continues it.
TEST(TransitionRuns, UnfinishedRunIsContinuedNotRestarted)
{
    for (int entry = 0; entry < eraserCount; ++entry) {
        SCOPED_TRACE(eraserNames[entry]);
        int whole = 0;
        {
            Paper paper(96, 64);
            srandom(11);
            whole = callsToFinish(erasers[entry], 96, 64);
        }
        // With three calls or fewer the run below would already be over, and there would be
        // nothing to continue.
        ASSERT_GT(whole, 3);
        {
            // Same size and seed as the measured run, so this one would also take `whole` calls if
            // left alone.
            Paper first(96, 64);
            srandom(11);
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(erasers[entry](96, 64), 1);
        }
        // No new seed here: the progress has to come from the eraser itself, not from the Paper,
        // which is a new one. If `whole` is 31, 28 calls must remain; a restart would take a full
        // run again.
        Paper second(96, 64);
        EXPECT_EQ(callsToFinish(erasers[entry], 96, 64), whole - 3);
    }
}

// After a run ends, the next call sets up a new run: it makes fresh draws.
TEST(TransitionRuns, NextCallAfterTheEndStartsAFreshRun)
{
    for (int entry = 0; entry < eraserCount; ++entry) {
        SCOPED_TRACE(eraserNames[entry]);
        Paper paper(64, 48);
        srandom(5);
        // Ends a complete run first, so that the single call below has to be a set-up.
        ASSERT_GT(callsToFinish(erasers[entry], 64, 48), 0);
        srandom(9);
        // The value the generator gives after seed 9 if nobody has drawn. Seeing it again after
        // the eraser call would mean that the call drew nothing.
        const long firstDraw = random();
        srandom(9);
        erasers[entry](64, 48);
        EXPECT_NE(random(), firstDraw);
        // Finishes the run just opened, or the next test to use this eraser would continue it.
        EXPECT_GT(callsToFinish(erasers[entry], 64, 48), 0);
    }
}

// The random() draws of a run's set-up, in number: seeded runs stay the same runs only while
// every set-up makes exactly these.
TEST(TransitionRuns, SetUpMakesItsDrawsAndNoMore)
{
    struct DrawCase {
        const char* what;
        EraserFunction eraser;
        int width, height;
        std::function<bool()> draws;
        // Counts calls of random(), including the draw that `draws` tests.
        int count;
    };
    // The random_lines counts are one draw plus one per line, so 1 + 40 = 41 for columns and 1 +
    // 30 = 31 for rows of the same view.
    const std::vector<DrawCase> cases = {
        {"random_lines columns", random_lines, 40, 30, [] { return coin(0); }, 1 + 40},
        {"random_lines rows", random_lines, 40, 30, [] { return coin(1); }, 1 + 30},
        {"venetian", venetian, 40, 30, anyDraws, 2},
        {"triple_wipe", triple_wipe, 40, 30, anyDraws, 2},
        {"quad_wipe", quad_wipe, 40, 30, anyDraws, 2},
        {"circle_wipe", circle_wipe, 40, 30, anyDraws, 2},
        {"three_circle_wipe", three_circle_wipe, 40, 30, anyDraws, 1},
        {"squaretate", squaretate, 40, 30, anyDraws, 1},
        {"spiral", spiral, 40, 30, anyDraws, 2},
        {"fizzle 2 x 2 blocks", fizzle, 62, 40, anyDraws, 961 + 2 * 4},
        // Squares of side 1 on a 40 x 30 view: a grid of 41 x 31.
        {"random_squares", random_squares, 40, 30, anyDraws, 1 + 41 * 31},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.what);
        Paper paper(c.width, c.height);
        const unsigned seed = seedWhere(c.draws);
        // Seeds again because finding the seed may have used up draws.
        srandom(seed);
        for (int k = 0; k < c.count; ++k)
            random();
        // The value that follows exactly `count` draws. For venetian, with 2, it is the third; a
        // set-up making one draw or three would leave the second or the fourth to come, and the
        // comparison would fail.
        const long next = random();
        srandom(seed);
        // Just one call, so draws made by the first step of the run would count as well.
        c.eraser(c.width, c.height);
        EXPECT_EQ(random(), next);
        EXPECT_GT(callsToFinish(c.eraser, c.width, c.height), 0);
    }
}

}  // namespace
