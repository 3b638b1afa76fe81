#include "Crawlgrid.h"

#include "RunClock.h"

#include <saverkit/Allocation.h>

#include <algorithm>
#include <cstdint>
#include <limits>

using namespace saverkit;

namespace {

// A bounds extent in whole pixels, truncated toward zero and kept within an int.
std::int32_t wholePixels(double extent)
{
    return static_cast<std::int32_t>(std::min(extent, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

Crawlgrid::Crawlgrid() = default;

Crawlgrid::~Crawlgrid()
{
    freeBlock(board);
    board = nullptr;
    freeBlock(ants);
    ants = nullptr;
}

bool Crawlgrid::initWithFrame(Rect frame, bool isPreview)
{
    if (!ScreenSaverView::initWithFrame(frame, isPreview))
        return false;
    board = nullptr;
    ants = nullptr;
    allocatedAnts = 0;
    isErasing = false;
    isInited = false;
    readSettings();
    width = wholePixels(bounds().size.width);
    height = wholePixels(bounds().size.height);
    shouldWait = false;
    shouldReAlloc = false;
    allocCrawlgrid();
    return true;
}

void Crawlgrid::startAnimation()
{
    ScreenSaverView::startAnimation();
}

void Crawlgrid::stopAnimation()
{
    ScreenSaverView::stopAnimation();
}

void Crawlgrid::allocCrawlgrid()
{
    freeBlock(board);
    board = nullptr;
    freeBlock(ants);
    ants = nullptr;
    allocatedAnts = 0;

    // A pitch below 1 can only come from a caller that skipped the bounds: no board then.
    width_b = antSize >= 1 ? width / antSize : 0;
    height_b = antSize >= 1 ? height / antSize : 0;
    offsetY = (height - height_b * std::max(antSize, 1)) / 2;
    offsetX = (width - width_b * std::max(antSize, 1)) / 2;

    board = static_cast<std::uint8_t*>(
        allocZeroed(static_cast<std::size_t>(width_b) * static_cast<std::size_t>(height_b), 1));
    if (!board)
        return;
    if (antNumber >= 1)
        ants = static_cast<Ant*>(allocZeroed(static_cast<std::size_t>(antNumber), sizeof(Ant)));
    if (!ants)
        return;
    allocatedAnts = antNumber;
    shouldReAlloc = false;
    isInited = false;
}

void Crawlgrid::animateOneFrame()
{
    if (shouldReAlloc)
        allocCrawlgrid();
    if (shouldWait)
        return;
    if (isErasing) {
        if (targetTime > run_clock_now())
            return;
        eraseScreen();
        return;
    }
    // Without a board or its ants nothing is seeded or stepped: the screen keeps what it
    // shows (black after creation, the finished erase after a failed rebuild).
    if (!hasColony())
        return;
    if (!isInited) {
        initCrawlgrid();
        targetTime = run_clock_deadline(forceDelay);
    }
    bool walking = false;
    for (std::int32_t i = 0; i < antNumber && i < allocatedAnts; ++i)
        walking |= moveAnt(&ants[i]);
    if (walking && targetTime >= run_clock_now())
        return;
    isErasing = true;
    isInited = false;
    targetTime = run_clock_deadline(freezeDelay);
}
