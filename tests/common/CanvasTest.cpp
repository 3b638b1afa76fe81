#include "BezierPath.h"
#include "Canvas.h"
#include "Color.h"
#include "GraphicsContext.h"

#include <gtest/gtest.h>

namespace {
constexpr std::uint32_t kBlack = 0xff000000u, kWhite = 0xffffffffu;

// A canvas made current for the test's drawing calls, as the host does around a frame.
struct CurrentCanvas {
    Canvas canvas;
    CurrentCanvas(int width, int height) : canvas(width, height) { GraphicsContext::setCurrentContext(&canvas.context()); }
    ~CurrentCanvas() { GraphicsContext::setCurrentContext(nullptr); }
};
}

TEST(Canvas, StartsOpaqueBlackAndFillsInViewCoordinates)
{
    CurrentCanvas c(8, 6);
    EXPECT_EQ(c.canvas.pixelAt(0, 0), kBlack);
    Color::whiteColor().set();
    BezierPath::fillRect(makeRect(1, 0, 2, 1));
    // The bottom row of the view is the last row of the buffer.
    EXPECT_EQ(c.canvas.pixelAt(1, 0), kWhite);
    EXPECT_EQ(c.canvas.pixelAt(2, 0), kWhite);
    EXPECT_EQ(c.canvas.pixelAt(3, 0), kBlack);
    EXPECT_EQ(c.canvas.pixelAt(1, 1), kBlack);
    EXPECT_EQ(c.canvas.row(5)[1], kWhite);
}
