#include "CrawlgridFixture.h"
#include "erase/EraseTestSupport.h"

#include <saverkit/host/HostServices.h>
#include <saverkit/testing/TestHooks.h>

using namespace saverkit;

namespace {

class EraseDriver : public CrawlgridTest {
protected:
    static void paintWhite(Crawlgrid& view)
    {
        HostServices::setCurrentContext(&view.canvas()->context());
        Color::whiteColor().set();
        BezierPath::fillRect(view.bounds());
    }

    // Erases as the frame cycle does, once per frame until the transition ends; the calls made.
    static int eraseToEnd(Crawlgrid& view, int limit = 200000)
    {
        HostServices::setCurrentContext(&view.canvas()->context());
        view.isErasing = true;
        for (int calls = 1; calls <= limit; ++calls) {
            view.eraseScreen();
            if (!view.isErasing)
                return calls;
        }
        return -1;
    }

    static void seedPick(int mode)
    {
        seedWhere([mode] { return random_pick(eraserCount) == mode; });
    }
};

// A pick holds until its transition returns 0; then the driver is idle again.
TEST_F(EraseDriver, ModeLivesFromThePickToTheTransitionsEnd)
{
    Crawlgrid& view = makeView(64, 48);
    for (int mode = 0; mode < eraserCount; ++mode) {
        SCOPED_TRACE(eraserNames[mode]);
        paintWhite(view);
        seedPick(mode);
        ASSERT_EQ(erase_mode(), -1);
        view.isErasing = true;
        view.eraseScreen();
        int calls = 1;
        while (view.isErasing) {
            ASSERT_EQ(erase_mode(), mode);
            view.eraseScreen();
            ++calls;
            ASSERT_LT(calls, 100000);
        }
        EXPECT_EQ(erase_mode(), -1);
        EXPECT_TRUE(allBlack(view));
    }
}

// Each pick reaches its own entry of the table: the first frame of the erase is the one that
// entry draws after the same draws.
TEST_F(EraseDriver, EachPickDrawsItsEntrysFirstFrame)
{
    Crawlgrid& view = makeView(64, 48);
    for (int mode = 0; mode < eraserCount; ++mode) {
        SCOPED_TRACE(eraserNames[mode]);
        paintWhite(view);
        const unsigned seed = seedWhere([mode] { return random_pick(eraserCount) == mode; });
        view.isErasing = true;
        view.eraseScreen();
        const std::vector<std::uint32_t> drawn = pixels(view);
        ASSERT_GT(eraseToEnd(view), 0);

        Paper paper(64, 48);
        srandom(seed);
        random_pick(eraserCount);
        erasers[mode](64, 48);
        std::vector<std::uint32_t> expected;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                expected.push_back(paper.canvas.pixelAt(x, y));
        EXPECT_TRUE(drawn == expected);
        ASSERT_GT(callsToFinish(erasers[mode], 64, 48), 0);
    }
}

// The eraser draws with antialiasing off (a 0.3-wide stroke darkens whole pixels, no grey), and
// the switch is back as it was afterwards.
TEST_F(EraseDriver, AntialiasingIsOffForTheEraserAndRestoredAfter)
{
    Crawlgrid& view = makeView(64, 48);
    GraphicsContext& context = view.canvas()->context();
    for (bool antialias : {true, false}) {
        SCOPED_TRACE(antialias);
        paintWhite(view);
        seedPick(0);
        context.setShouldAntialias(antialias);
        view.isErasing = true;
        view.eraseScreen();
        EXPECT_EQ(context.shouldAntialias(), antialias);
        int black = 0;
        for (std::uint32_t p : pixels(view)) {
            const std::uint32_t rgb = p & 0xFFFFFF;
            EXPECT_TRUE(rgb == 0 || rgb == 0xFFFFFF) << std::hex << rgb;
            black += rgb == 0;
        }
        EXPECT_GT(black, 0);
        eraseToEnd(view);
        EXPECT_EQ(context.shouldAntialias(), antialias);
    }
}

// A bounds size of 99.9 x 60.5 reaches the eraser as 99 x 60: squaretate then takes 9 steps.
TEST_F(EraseDriver, BoundsAreTruncatedToWholePixels)
{
    views.push_back(std::make_unique<Crawlgrid>());
    Crawlgrid& view = *views.back();
    ASSERT_TRUE(view.initWithFrame(makeRect(0, 0, 99.9, 60.5), false));
    seedPick(6);
    EXPECT_EQ(eraseToEnd(view), 9);
}

TEST_F(EraseDriver, TransitionWithoutItsTableEndsTheEraseAtOnce)
{
    Crawlgrid& view = makeView(64, 48);
    paintWhite(view);
    const int beeps = TestHooks::beepCount();
    seedPick(0);
    {
        AllocationsFail failing;
        view.isErasing = true;
        view.eraseScreen();
    }
    EXPECT_FALSE(view.isErasing);
    EXPECT_EQ(erase_mode(), -1);
    EXPECT_EQ(TestHooks::beepCount(), beeps + 1);
    for (std::uint32_t p : pixels(view))
        ASSERT_EQ(p & 0xFFFFFF, 0xFFFFFFu);
}

// Two views share the run in progress; the one that completes it ends black although the other
// drew part of it, and the other's next call starts a new erase.
TEST_F(EraseDriver, ViewsShareTheRunAndTheCompletingViewEndsBlack)
{
    Crawlgrid& first = makeView(64, 48);
    Crawlgrid& second = makeView(64, 48);
    paintWhite(first);
    paintWhite(second);
    seedPick(4);  // circle_wipe, 64 calls, no final fill of its own
    HostServices::setCurrentContext(&first.canvas()->context());
    first.isErasing = true;
    for (int k = 0; k < 10; ++k)
        first.eraseScreen();
    EXPECT_EQ(eraseToEnd(second), 54);
    EXPECT_TRUE(allBlack(second));
    EXPECT_TRUE(first.isErasing);
    EXPECT_EQ(erase_mode(), -1);

    HostServices::setCurrentContext(&first.canvas()->context());
    first.eraseScreen();
    EXPECT_NE(erase_mode(), -1);
    EXPECT_GT(eraseToEnd(first), 0);
    EXPECT_TRUE(allBlack(first));
}

struct ResizeCase {
    const char* what;
    std::vector<Size> sizes;  // one per call after the first eight, the last one repeated
};

// A view that changes size in the middle of a run, larger or smaller: every transition still
// ends, within its own tables, and leaves the view black.
TEST_F(EraseDriver, ViewResizedDuringTheRunStillEndsBlack)
{
    const std::vector<ResizeCase> cases = {
        {"larger", {{640, 480}}},
        {"smaller", {{64, 48}}},
        {"tiny", {{1, 1}}},
        {"empty", {{0, 0}}},
        {"every call", {{1, 1}, {200, 150}, {64, 48}, {5, 300}, {1, 1}, {200, 150}, {64, 48}}},
    };
    for (const ResizeCase& c : cases) {
        for (int mode = 0; mode < eraserCount; ++mode) {
            SCOPED_TRACE(testing::Message() << c.what << " " << eraserNames[mode]);
            Crawlgrid& view = makeView(300, 200);
            paintWhite(view);
            seedPick(mode);
            view.isErasing = true;
            for (int k = 0; k < 8; ++k)
                view.eraseScreen();
            ASSERT_TRUE(view.isErasing);
            int calls = 0;
            while (view.isErasing && calls < 100000) {
                view.setFrameSize(c.sizes[std::min<std::size_t>(calls, c.sizes.size() - 1)]);
                paintWhite(view);
                view.eraseScreen();
                ++calls;
            }
            EXPECT_FALSE(view.isErasing);
            EXPECT_TRUE(allBlack(view));
            views.clear();
        }
    }
}

}  // namespace
