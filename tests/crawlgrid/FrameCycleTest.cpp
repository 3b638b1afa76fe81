/*
 * Steps a view frame by frame on a clock the test holds still, and checks the cycle of seeding,
 * running, holding the picture and erasing. The flags isInited and isErasing tell the phase, and
 * targetTime serves twice: as the end of the run and then as the end of the hold. Settings go into
 * the store before a view is created, since the view reads them at creation; later changes are
 * made on its fields directly. Time passes only through setClock, so a test must move the clock
 * before it waits for an erase that is still on hold.
 */
#include "CrawlgridFixture.h"

#include <saverkit/testing/TestHooks.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

using namespace saverkit;

namespace {

class FrameCycle : public CrawlgridTest {
protected:
    // A stamped store with these settings, the rest as a first run stores them.
    void storeSettings(int antSize, int antNumber, bool torus, int forceDelay = 300, int freezeDelay = 10)
    {
        stampStore();
        store()->setInteger(antSize, "antSize");
        store()->setInteger(antNumber, "antNumber");
        store()->setBool(torus, "torusMode");
        store()->setInteger(forceDelay, "forceDelay");
        store()->setInteger(freezeDelay, "freezeDelay");
        store()->setInteger(0, "colorMode");
        store()->setInteger(256, "colorNumber");
    }

    // Frames until the erase in progress has finished; the erase state is shared by the process.
    static void finishErase(Crawlgrid& view)
    {
        // The clock has to have reached targetTime already: this loop does not move it, so during
        // a hold it would use up all its frames and fail.
        for (int frame = 0; view.isErasing && frame < 200000; ++frame)
            view.animateOneFrame();
        // A failed ASSERT leaves only this helper; the calling test goes on. Both conditions
        // matter, because a transition left in progress would be continued by the next view that
        // erases.
        ASSERT_FALSE(view.isErasing);
        ASSERT_EQ(erase_mode(), -1);
    }

    // Whether the frame that just ran called eraseScreen: a transition runs, or one has ended.
    static bool eraseHasBegun(const Crawlgrid& view) { return erase_mode() != -1 || !view.isErasing; }
};

TEST_F(FrameCycle, GridIsCentredWithTheSparePixelsRightAndTop)
{
    struct Case {
        int width, height, antSize;
        int columns, rows, offsetX, offsetY;
    };
    // Half of the spare pixels, rounded down, goes to the left and bottom. 1024 at size 5 gives
    // 204 columns and 4 spare, so offset 2; 768 gives 153 rows and 3 spare, so offset 1 with the
    // larger part on top. A cell larger than the view gives no columns or rows, and the whole side
    // counts as spare.
    const Case cases[] = {
        {1024, 768, 5, 204, 153, 2, 1}, {1024, 768, 1, 1024, 768, 0, 0}, {4000, 3000, 7, 571, 428, 1, 2},
        {1, 1, 1, 1, 1, 0, 0},          {2, 3, 5, 0, 0, 1, 1},           {2, 3, 2, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        storeSettings(c.antSize, 1, true);
        const Crawlgrid& view = makeView(c.width, c.height);
        EXPECT_EQ(view.width_b, c.columns) << c.width << "x" << c.height << " at " << c.antSize;
        EXPECT_EQ(view.height_b, c.rows) << c.width << "x" << c.height << " at " << c.antSize;
        EXPECT_EQ(view.offsetX, c.offsetX) << c.width << "x" << c.height << " at " << c.antSize;
        EXPECT_EQ(view.offsetY, c.offsetY) << c.width << "x" << c.height << " at " << c.antSize;
    }
}

TEST_F(FrameCycle, RunsForItsTimeHoldsForTheFreezeTimeThenErasesAndReseeds)
{
    storeSettings(4, 10, true);
    Crawlgrid& view = makeView(64, 48);
    const std::time_t t = now;

    view.animateOneFrame();
    EXPECT_TRUE(view.isInited);
    EXPECT_EQ(view.targetTime, t + 300);
    EXPECT_FALSE(allBlack(view));

    // The run still goes on in the very second of its target time, and ends only once the clock is
    // past it, at t + 301.
    for (std::time_t at : {t + 1, t + 150, t + 300}) {
        setClock(at);
        view.animateOneFrame();
        EXPECT_TRUE(view.isInited) << at - t;
        EXPECT_FALSE(view.isErasing) << at - t;
    }

    const std::time_t t2 = t + 301;
    setClock(t2);
    view.animateOneFrame();
    EXPECT_TRUE(view.isErasing);
    EXPECT_FALSE(view.isInited);
    // The hold counts from the frame that ended the run, not from the planned end.
    EXPECT_EQ(view.targetTime, t2 + 10);

    // Unlike the run, the hold is over as soon as the clock equals the target: frames up to t2 + 9
    // leave the picture alone and choose no transition, and the frame at t2 + 10 erases.
    const std::vector<std::uint32_t> held = pixels(view);
    for (std::time_t at : {t2, t2 + 5, t2 + 9}) {
        setClock(at);
        view.animateOneFrame();
        EXPECT_EQ(erase_mode(), -1) << at - t2;
        EXPECT_TRUE(view.isErasing) << at - t2;
    }
    EXPECT_EQ(pixels(view), held);

    setClock(t2 + 10);
    view.animateOneFrame();
    EXPECT_TRUE(eraseHasBegun(view));
    finishErase(view);
    EXPECT_TRUE(allBlack(view));

    // Seeding happens well after the erase, which shows that the new run is timed from its own
    // first frame.
    setClock(t2 + 40);
    view.animateOneFrame();
    EXPECT_TRUE(view.isInited);
    EXPECT_EQ(view.targetTime, t2 + 40 + 300);
}

TEST_F(FrameCycle, ShortAndNegativeTimes)
{
    struct Case {
        int forceDelay, freezeDelay;
        int runFramesAtSeedTime;  // frames at the seeding second before the run has ended
    };
    const Case cases[] = {
        {0, 0, 3},    // runs until the second changes; the erase starts on the next frame
        {-1, -4, 0},  // ends right after its first step
        {INT_MAX, 0, 3},
    };
    for (const Case& c : cases) {
        storeSettings(4, 3, true, c.forceDelay, c.freezeDelay);
        Crawlgrid& view = makeView(32, 32);
        const std::time_t t = now;
        view.animateOneFrame();
        for (int i = 0; i < c.runFramesAtSeedTime; ++i) {
            EXPECT_FALSE(view.isErasing) << c.forceDelay;
            view.animateOneFrame();
        }
        // A negative delay puts the target before the seeding second, so that run has ended
        // without any movement of the clock. With 0 the target is the seeding second itself, and
        // the clock has to pass it.
        if (c.forceDelay >= 0) {
            setClock(t + 1);
            view.animateOneFrame();
        }
        EXPECT_EQ(view.isErasing, c.forceDelay <= 0) << c.forceDelay;
        if (c.forceDelay == INT_MAX) {
            // A delay this long saturates at the clock's end rather than wrapping into the past.
            EXPECT_EQ(view.targetTime, INT_MAX);
            continue;
        }
        // None of the freeze times that get here leaves anything to wait for, so the erase must
        // start in this very frame.
        view.animateOneFrame();
        EXPECT_TRUE(eraseHasBegun(view)) << c.forceDelay;
        finishErase(view);
        setClock(t);
    }
}

TEST_F(FrameCycle, RunEndsInTheFrameTheLastAntStops)
{
    // On a single cell without wrapping, the ant has nowhere to go and stops in the first frame,
    // long before the 300 seconds are up. The hold of 10 seconds still applies.
    storeSettings(1, 1, false);
    Crawlgrid& view = makeView(1, 1);
    view.animateOneFrame();
    EXPECT_FALSE(view.ants[0].alive);
    EXPECT_TRUE(view.isErasing);
    EXPECT_EQ(view.targetTime, now + 10);
    EXPECT_NE(view.canvas()->pixelAt(0, 0) & 0xFFFFFF, 0u);
    // Without this step the hold would never end and finishErase would give up.
    setClock(now + 10);
    finishErase(view);
}

TEST_F(FrameCycle, SavingDuringARunErasesAndRebuildsForTheNewSettings)
{
    storeSettings(4, 10, true);
    Crawlgrid& view = makeView(64, 48);
    for (int i = 0; i < 5; ++i)
        view.animateOneFrame();

    // What the options sheet's save does.
    view.antSize = 3;
    view.antNumber = 4;
    view.applySettingBounds();
    view.isErasing = true;
    view.isInited = false;
    // The old target still lies up to 300 seconds ahead; left in place, it would hold back the
    // erase. Setting it to the present lets the next frame begin.
    view.targetTime = static_cast<std::int32_t>(now);
    view.shouldReAlloc = true;

    view.animateOneFrame();
    EXPECT_FALSE(view.shouldReAlloc);
    // The rebuild comes before the erase within the same frame: 64 / 3 gives 21 columns and 48 / 3
    // gives 16 rows.
    EXPECT_EQ(view.width_b, 21);
    EXPECT_EQ(view.height_b, 16);
    EXPECT_EQ(view.allocatedAnts, 4);
    EXPECT_TRUE(eraseHasBegun(view));
    finishErase(view);

    view.animateOneFrame();
    EXPECT_TRUE(view.isInited);
    // A position left over from the old, smaller grid would not show here, but one beyond the new
    // tables would.
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(view.ants[i].x, 21);
        EXPECT_LT(view.ants[i].y, 16);
    }
}

TEST_F(FrameCycle, FramesDuringTheSaveActionDoNothing)
{
    storeSettings(4, 10, true);
    Crawlgrid& view = makeView(64, 48);
    // The flag stops the frame before it seeds, although the view is otherwise ready to start.
    view.shouldWait = true;
    view.animateOneFrame();
    EXPECT_FALSE(view.isInited);
    EXPECT_TRUE(allBlack(view));
}

TEST_F(FrameCycle, StoppingAndStartingKeepsTheColony)
{
    storeSettings(4, 1, true);
    Crawlgrid& view = makeView(64, 48);
    view.startAnimation();
    view.animateOneFrame();
    view.stopAnimation();
    view.startAnimation();
    // A copy, because the next frame moves the ant in place and a reference would show the new
    // position twice.
    const Ant before = view.ants[0];
    view.animateOneFrame();
    const Ant& after = view.ants[0];
    const int dx = std::abs(after.x - before.x), dy = std::abs(after.y - before.y);
    EXPECT_TRUE(view.isInited);
    // One step on, counting a wrap across the edge as a step.
    EXPECT_EQ(std::min(dx, view.width_b - dx) + std::min(dy, view.height_b - dy), 1);
}

TEST_F(FrameCycle, WithoutBoardOrAntsNothingIsSeededUntilARebuildSucceeds)
{
    storeSettings(4, 10, true);
    // The hook picks its victim by size: only a request for exactly ten ants fails, so the board
    // is still allocated. The number has to match the count stored above.
    TestHooks::failAllocationWhen([](std::size_t bytes) { return bytes == 10 * sizeof(Ant); });
    Crawlgrid& view = makeView(64, 48);
    EXPECT_EQ(view.ants, nullptr);
    EXPECT_NE(view.board, nullptr);
    for (int i = 0; i < 3; ++i)
        view.animateOneFrame();
    EXPECT_FALSE(view.isInited);
    EXPECT_TRUE(allBlack(view));

    // A save whose rebuild fails tries again on every frame until it succeeds.
    view.shouldReAlloc = true;
    view.animateOneFrame();
    // The flag stays set after a failed rebuild, and that is what makes the next frame try again.
    EXPECT_TRUE(view.shouldReAlloc);
    EXPECT_FALSE(view.isInited);
    TestHooks::resetAllocationFailure();
    // With memory available again, one frame both rebuilds and seeds; no erase comes between,
    // because none was asked for.
    view.animateOneFrame();
    EXPECT_FALSE(view.shouldReAlloc);
    EXPECT_TRUE(view.isInited);
    EXPECT_FALSE(allBlack(view));
}

// Stored values and view sizes at the edges: the view is created and runs, never writing past
// a table (the sanitizer build checks that).
TEST_F(FrameCycle, EdgeSettingsAndViewSizesRunSafely)
{
    struct Case {
        int width, height;
        long antSize, antNumber, colorNumber, colorMode;
        bool hasColony;
    };
    // A colony needs at least one whole column and row: size 48 on 64x48 leaves a single cell and
    // runs, size 65 leaves none. Sizes and ant counts of 0 or less still run.
    const Case cases[] = {
        {64, 48, 0, 3, 256, 0, true},    {64, 48, -3, 3, 256, 1, true},
        {64, 48, 1, 3, 0, 2, true},      {64, 48, 65, 3, 1, 3, false},
        {64, 48, 48, 3, 257, 0, true},   {64, 48, 4, 0, 1000, 1, true},
        {64, 48, 4, 1, 2, 1, true},      {64, 48, 4, 3, 1, 7, true},
        {64, 48, 4, 3, 16, -1, true},    {1, 1, 1, 3, 256, 0, true},
        {1, 1, 4, 3, 256, 0, false},     {2, 3, 1, 5, 256, 1, true},
        {2, 3, 3, 5, 256, 1, false},     {4000, 3000, 1, 10, 256, 0, true},
        {4000, 3000, 6, 10, 3, 1, true}, {4000, 3000, 2147483647, 1, 256, 0, false},
    };
    for (const Case& c : cases) {
        for (bool torus : {false, true}) {
            stampStore();
            store()->setInteger(c.antSize, "antSize");
            store()->setInteger(c.antNumber, "antNumber");
            store()->setInteger(c.colorNumber, "colorNumber");
            store()->setInteger(c.colorMode, "colorMode");
            store()->setBool(torus, "torusMode");
            store()->setInteger(300, "forceDelay");
            // A fixed seed makes every pass repeat the same walks, so a failure can be reproduced.
            srandom(9);
            Crawlgrid& view = makeView(c.width, c.height);
            for (int i = 0; i < 20 && !view.isErasing; ++i)
                view.animateOneFrame();
            const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " size "
                + std::to_string(c.antSize) + " ants " + std::to_string(c.antNumber) + " colours "
                + std::to_string(c.colorNumber) + " mode " + std::to_string(c.colorMode) + (torus ? " torus" : "");
            // Either flag proves that there was a colony: on tiny boards the ants may all have
            // stopped within the 20 frames, which clears isInited and sets isErasing.
            EXPECT_EQ(view.isInited || view.isErasing, c.hasColony) << what;
            EXPECT_GE(view.ncolors, 0) << what;
            EXPECT_LE(view.ncolors, 256) << what;
            if (!c.hasColony) {
                EXPECT_TRUE(allBlack(view)) << what;
            }
            // Dropped on each pass, so the canvases of 12 million pixels do not pile up.
            dropViews();
        }
    }
}

TEST_F(FrameCycle, UnknownColourModeKeepsThePreviousColours)
{
    storeSettings(4, 3, true);
    Crawlgrid& view = makeView(64, 48);
    view.animateOneFrame();
    HSBColor previous[256];
    std::copy(std::begin(view.colors), std::end(view.colors), previous);
    for (int mode : {7, -1}) {
        view.colorMode = mode;
        view.colorNumber = 100;
        // Colours are chosen while seeding, so a new seeding is forced to make the frame look at
        // the changed mode.
        view.isInited = false;
        view.animateOneFrame();
        EXPECT_EQ(view.ncolors, 100);
        // The count follows the setting even though the mode is unknown; all 256 entries must stay
        // as they were, those beyond the new count included.
        EXPECT_EQ(std::memcmp(previous, view.colors, sizeof previous), 0) << mode;
    }
}

TEST_F(FrameCycle, AntCountsTooBigForMemoryLeaveTheViewRunningWithoutAColony)
{
    storeSettings(4, INT_MAX, true);
    // No machine here hands out the half terabyte these ants would take.
    TestHooks::failAllocationWhen([](std::size_t bytes) { return bytes >= (std::size_t{1} << 32); });
    Crawlgrid& view = makeView(64, 48);
    EXPECT_EQ(view.ants, nullptr);
    // The count falls to 0 together with the missing table, so loops over the ants find nothing to
    // visit.
    EXPECT_EQ(view.allocatedAnts, 0);
    view.animateOneFrame();
    EXPECT_FALSE(view.isInited);
    EXPECT_TRUE(allBlack(view));
}

TEST_F(FrameCycle, AMillionAntsTakeTheirFirstStep)
{
    storeSettings(1, 1000000, false);
    // The grid has 320 * 240 = 76,800 cells, so about 13 ants share each one at the start.
    Crawlgrid& view = makeView(320, 240);
    ASSERT_EQ(view.allocatedAnts, 1000000);
    view.animateOneFrame();
    // Both outcomes are accepted, since on such a crowded board the last ant may stop in the first
    // frame. An erase begun that way is brought to its end, so it cannot run on into another test.
    EXPECT_TRUE(view.isInited || view.isErasing);
    if (view.isErasing) {
        setClock(now + 10);
        finishErase(view);
    }
}

}  // namespace
