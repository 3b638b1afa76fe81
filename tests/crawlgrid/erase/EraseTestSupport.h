#pragma once

#include "colors/RandomRule.h"
#include "erase/Erasers.h"

#include <saverkit/BezierPath.h>
#include <saverkit/Color.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/host/HostServices.h>
#include <saverkit/testing/TestHooks.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

// A white canvas that the transitions draw into, current for drawing with antialiasing off
// (as the erase driver calls them).
class Paper {
public:
    Paper(int width, int height) : canvas(width, height)
    {
        saverkit::HostServices::setCurrentContext(&canvas.context());
        saverkit::Color::whiteColor().set();
        saverkit::BezierPath::fillRect(saverkit::makeRect(0, 0, width, height));
        canvas.context().setShouldAntialias(false);
    }
    ~Paper() { saverkit::HostServices::setCurrentContext(nullptr); }
    Paper(const Paper&) = delete;
    Paper& operator=(const Paper&) = delete;

    bool isBlack(int x, int y) const { return (canvas.pixelAt(x, y) & 0xFFFFFF) == 0; }
    bool isWhite(int x, int y) const { return (canvas.pixelAt(x, y) & 0xFFFFFF) == 0xFFFFFF; }

    int nonBlackCount() const
    {
        int count = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                count += isBlack(x, y) ? 0 : 1;
        return count;
    }
    bool allBlack() const { return nonBlackCount() == 0; }
    bool allWhite() const
    {
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (!isWhite(x, y))
                    return false;
        return true;
    }

    saverkit::Canvas canvas;
};

// The transitions' names, in the order of the module's table (for messages).
inline const char* const eraserNames[eraserCount] = {
    "random_lines",      "venetian",   "triple_wipe", "quad_wipe",      "circle_wipe",
    "three_circle_wipe", "squaretate", "fizzle",      "random_squares", "spiral",
};

// Calls `eraser` until it returns 0; the number of calls, or -1 when it had not ended after
// `limit` calls.
inline int callsToFinish(EraserFunction eraser, int width, int height, int limit = 200000)
{
    for (int calls = 1; calls <= limit; ++calls)
        if (eraser(width, height) == 0)
            return calls;
    return -1;
}

// Seeds random() with the first seed whose next draws satisfy `draws` (which makes them) and
// leaves the generator there, so the code under test makes the same draws.
inline unsigned seedWhere(const std::function<bool()>& draws)
{
    for (unsigned seed = 1; seed < 100000; ++seed) {
        srandom(seed);
        if (draws()) {
            srandom(seed);
            return seed;
        }
    }
    ADD_FAILURE() << "no seed makes those draws";
    return 0;
}

// Makes every allocation fail while it lives.
struct AllocationsFail {
    AllocationsFail()
    {
        saverkit::TestHooks::failAllocationWhen([](std::size_t) { return true; });
    }
    ~AllocationsFail() { saverkit::TestHooks::resetAllocationFailure(); }
};
