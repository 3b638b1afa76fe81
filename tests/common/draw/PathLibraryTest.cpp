// The kit maps Cairo with the first drawing that needs it: a canvas that only fills whole
// pixels, as Crawlgrid's colony does, leaves it out of the process. This program links the kit
// alone, not Cairo.
#include "MappedCairo.h"
#include <saverkit/BezierPath.h>
#include <saverkit/host/Canvas.h>

#include <gtest/gtest.h>

#include <cstdint>

using namespace saverkit;

namespace {

constexpr std::uint32_t kBlack = 0xff000000u, kWhite = 0xffffffffu, kRed = 0xffff0000u, kBlue = 0xff0000ffu;

BezierPath square(double left, double bottom, double side)
{
    BezierPath path = BezierPath::bezierPath();
    path.moveToPoint(Point{left, bottom});
    path.lineToPoint(Point{left + side, bottom});
    path.lineToPoint(Point{left + side, bottom + side});
    path.lineToPoint(Point{left, bottom + side});
    path.closePath();
    return path;
}

// The pixel of every view position: `inside` within the square, else `outside`.
void expectSquare(const Canvas& canvas, int left, int bottom, int side, std::uint32_t inside, std::uint32_t outside)
{
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const bool in = x >= left && x < left + side && y >= bottom && y < bottom + side;
            ASSERT_EQ(canvas.pixelAt(x, y), in ? inside : outside) << "at (" << x << ", " << y << ")";
        }
}

TEST(PathLibrary, WholePixelDrawingMapsNoCairoAndTheFirstPathDoes)
{
    ASSERT_FALSE(cairoMapped());
    Canvas canvas(40, 30);
    const Color white = Color::whiteColor(), red = Color::colorWithCalibratedRed(1, 0, 0, 1);
    // A colony's drawing: cells, their bevels, a full clear, straight aliased lines, a resize.
    canvas.fillRect(makeRect(0, 0, 40, 30), white, true);
    for (int cell = 0; cell < 6; ++cell)
        canvas.fillRect(makeRect(cell * 6, 3, 5, 5), red, true);
    canvas.fillRect(makeRect(-3, -3, 6, 6), red, false);  // clipped to whole pixels
    canvas.strokeLine(Point{0, 20.5}, Point{40, 20.5}, 1, red, false);
    canvas.resize(30, 20);
    canvas.fillRect(makeRect(0, 0, 30, 20), white, true);
    EXPECT_EQ(canvas.pixelAt(0, 0), kWhite);
    EXPECT_FALSE(cairoMapped());

    canvas.fillPath(square(4, 6, 10), red, false);
    EXPECT_TRUE(cairoMapped());
    expectSquare(canvas, 4, 6, 10, kRed, kWhite);

    // Direct writes and Cairo take turns on the same pixels.
    canvas.fillRect(makeRect(4, 6, 10, 10), white, true);
    canvas.mutableRow(0)[0] = kBlue;
    canvas.strokePath(square(0.5, 0.5, 5), Color::colorWithCalibratedRed(0, 0, 1, 1), false);
    canvas.fillPath(square(8, 8, 4), red, false);
    EXPECT_EQ(canvas.pixelAt(0, 19), kBlue);
    EXPECT_EQ(canvas.pixelAt(0, 0), kBlue);
    EXPECT_EQ(canvas.pixelAt(5, 3), kBlue);
    EXPECT_EQ(canvas.pixelAt(2, 2), kWhite);
    EXPECT_EQ(canvas.pixelAt(8, 8), kRed);
    EXPECT_EQ(canvas.pixelAt(12, 12), kWhite);

    // After a resize Cairo draws on the new pixels, lower-left anchored.
    canvas.resize(50, 40);
    canvas.fillRect(makeRect(0, 0, 50, 40), Color::blackColor(), true);
    canvas.fillPath(square(30, 25, 8), red, false);
    expectSquare(canvas, 30, 25, 8, kRed, kBlack);
}

}  // namespace
