#include "CrawlgridFixture.h"
#include "erase/EraseTestSupport.h"
#include <saverkit/host/HostServices.h>

#include <array>

using namespace saverkit;

namespace {

// Views of several sizes, one per screen, running colonies that end at once and erase at once,
// frame after frame: every erase must end on an all-black view, and the next colony must paint
// again. Small views, so that thousands of erases of every kind run in seconds.
TEST_F(CrawlgridTest, SoakEveryEraseEndsBlackAndTheNextColonyPaints)
{
    stampStore();
    ScreenSaverDefaults* defaults = store();
    defaults->setBool(true, "viewAnt");
    defaults->setInteger(1, "antSize");
    defaults->setInteger(10, "antNumber");
    defaults->setBool(false, "antsCentered");
    defaults->setInteger(0, "forceDelay");
    defaults->setInteger(0, "freezeDelay");
    defaults->setInteger(0, "colorMode");
    defaults->setInteger(256, "colorNumber");
    defaults->setBool(true, "torusMode");
    ASSERT_TRUE(defaults->synchronize());

    struct Screen {
        int width, height;
    };
    const std::array<Screen, 5> screens = {{{1, 1}, {2, 3}, {31, 31}, {64, 48}, {97, 13}}};
    std::vector<Crawlgrid*> running;
    for (const Screen s : screens) {
        Crawlgrid& view = makeView(s.width, s.height);
        ASSERT_EQ(view.forceDelay, 0);
        ASSERT_EQ(view.freezeDelay, 0);
        view.startAnimation();
        running.push_back(&view);
    }

    srandom(20260);
    HostServices::useVirtualClock(3);  // colonies end within a second: three frames
    std::vector<bool> erased(running.size(), false);
    std::vector<int> erases(running.size(), 0);
    std::vector<bool> modesSeen(eraserCount, false);
    for (long frame = 0; frame < 20000; ++frame) {
        HostServices::setClockFrame(frame);
        for (std::size_t v = 0; v < running.size(); ++v) {
            Crawlgrid& view = *running[v];
            HostServices::setCurrentContext(&view.canvas()->context());
            const bool wasErasing = view.isErasing;
            view.animateOneFrame();
            if (view.isErasing && erase_mode() >= 0)
                modesSeen[erase_mode()] = true;
            if (erased[v]) {
                ASSERT_FALSE(allBlack(view)) << "frame " << frame << ", view " << v << ": no colony painted";
                erased[v] = false;
            }
            if (wasErasing && !view.isErasing) {
                ASSERT_TRUE(allBlack(view)) << "frame " << frame << ", view " << v << ": erase ended unfinished";
                erased[v] = true;
                ++erases[v];
            }
        }
    }
    for (std::size_t v = 0; v < running.size(); ++v)
        EXPECT_GT(erases[v], 50) << "view " << v;
    for (int mode = 0; mode < eraserCount; ++mode)
        EXPECT_TRUE(modesSeen[mode]) << eraserNames[mode];
    for (Crawlgrid* view : running)
        view->stopAnimation();
}

}  // namespace
