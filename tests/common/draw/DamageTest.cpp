/*
 * Checks the list of rectangles that a canvas reports as changed since it was last asked. The
 * tests first call takeDamage to drop the full-canvas damage of a new canvas, then draw and take
 * the damage again. Two demands pull against each other: each changed pixel must be covered, yet
 * the rectangles must stay few and their total area small. Rectangles are in buffer coordinates,
 * with row 0 at the top, unlike the coordinates of the drawing calls.
 */
#include "CurrentCanvas.h"
#include "draw/DamageTracker.h"
#include <saverkit/BezierPath.h>
#include <saverkit/Color.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace saverkit;

namespace {
std::vector<std::uint32_t> snapshot(const Canvas& canvas)
{
    std::vector<std::uint32_t> pixels;
    // Copies row by row from the top, so pixel (x, y) of the buffer ends up at index y * width +
    // x, as expectCovered relies on.
    for (int y = 0; y < canvas.height(); ++y)
        pixels.insert(pixels.end(), canvas.row(y), canvas.row(y) + canvas.width());
    return pixels;
}

long area(const std::vector<PixelRect>& rects)
{
    long total = 0;
    // Overlapping rectangles count twice, so the sum measures the pixels to be copied, not the
    // distinct ones.
    for (const PixelRect& r : rects)
        total += long(r.width) * r.height;
    return total;
}

// Every pixel that differs between the two pictures lies in one of the damage rectangles.
void expectCovered(const std::vector<std::uint32_t>& before, const Canvas& canvas, const std::vector<PixelRect>& damage)
{
    const std::vector<std::uint32_t> after = snapshot(canvas);
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            if (before[y * canvas.width() + x] == after[y * canvas.width() + x])
                continue;
            bool covered = false;
            for (const PixelRect& r : damage)
                covered |= x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
            ASSERT_TRUE(covered) << "changed pixel (" << x << ", " << y << ") in buffer rows is not in the damage";
        }
    // Covering the changes is not enough: a rectangle must also be non-empty and lie within the
    // buffer, so that it can be used to copy pixels without clipping.
    for (const PixelRect& r : damage) {
        EXPECT_FALSE(r.isEmpty());
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= canvas.width() && r.y + r.height <= canvas.height());
    }
}
}  // namespace

TEST(Damage, ANewCanvasIsDamagedEverywhereOnceThenClean)
{
    Canvas canvas(30, 20);
    EXPECT_EQ(canvas.takeDamage(), (std::vector<PixelRect>{{0, 0, 30, 20}}));
    // Taking the damage also clears it.
    EXPECT_TRUE(canvas.takeDamage().empty());
    canvas.resize(40, 10);
    EXPECT_EQ(canvas.takeDamage(), (std::vector<PixelRect>{{0, 0, 40, 10}}));
}

TEST(Damage, AFillIsRecordedInBufferRowsAndClipped)
{
    CurrentCanvas c(30, 20);
    c.canvas.takeDamage();
    Color::whiteColor().set();
    BezierPath::fillRect(makeRect(2, 3, 4, 5));  // view rows 3..7 are buffer rows 12..16
    EXPECT_EQ(c.canvas.takeDamage(), (std::vector<PixelRect>{{2, 12, 4, 5}}));
    // View rows 18 to 28 are cut to 18 to 20, the top two buffer rows, and x -5 to 5 is cut to 0
    // to 5.
    BezierPath::fillRect(makeRect(-5, 18, 10, 10));
    EXPECT_EQ(c.canvas.takeDamage(), (std::vector<PixelRect>{{0, 0, 5, 2}}));
    BezierPath::fillRect(makeRect(40, 0, 3, 3));     // off the canvas: nothing
    BezierPath::fillRect(makeRect(1.5, 1.5, 1, 1));  // partly covered pixels count
    // The square from 1.5 to 2.5 touches columns 1 and 2 and view rows 1 and 2, which are buffer
    // rows 18 and 17. The fill off the canvas adds no rectangle.
    EXPECT_EQ(c.canvas.takeDamage(), (std::vector<PixelRect>{{1, 17, 2, 2}}));
    // Takes buffer coordinates directly and clips them: 30 - 25 = 5 columns and 20 - 15 = 5 rows
    // remain.
    c.canvas.markDirty({25, 15, 100, 100});
    EXPECT_EQ(c.canvas.takeDamage(), (std::vector<PixelRect>{{25, 15, 5, 5}}));
}

TEST(Damage, AFrameThatChangesAFewCellsPresentsAboutThoseCells)
{
    // Ants each painting a 5 x 5 cell and the cell beside it, then the same cells again.
    for (int ants : {10, 200}) {
        CurrentCanvas c(1280, 720);
        c.canvas.takeDamage();
        Color::whiteColor().set();
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < ants; ++i) {
                // The multipliers scatter the cells, and the remainders keep both cells of an ant
                // on the canvas: x reaches at most 1199 + 11 = 1210.
                const int x = (i * 97) % 1200, y = (i * 61) % 700;
                BezierPath::fillRect(makeRect(x, y, 5, 5));
                BezierPath::fillRect(makeRect(x + 6, y, 5, 5));
            }
        const auto damage = c.canvas.takeDamage();
        EXPECT_LE(long(damage.size()), DamageTracker::kMaxRects);
        // Ten ants change at most 2 * 10 * 25 = 500 pixels and may report 1000. With 200 ants the
        // capped number of rectangles forces wider merging, so the bound is looser: 80000 for
        // 10000 pixels.
        const long changed = 2 * ants * 25;
        EXPECT_LE(area(damage), (ants < 50 ? 2 : 8) * changed) << ants << " ants";
    }
}

TEST(Damage, EveryChangedPixelIsPresentedWhateverTheFrameDraws)
{
    // A fixed seed repeats the same sequence of calls on a given platform, so a failure can be
    // reproduced.
    srandom(7);
    auto unit = [] { return double(random()) / 2147483648.0; };
    for (int count : {3, 40, 2000}) {
        CurrentCanvas c(200, 150);
        c.canvas.takeDamage();
        const auto before = snapshot(c.canvas);
        for (int i = 0; i < count; ++i) {
            Color::colorWithCalibratedHue(unit(), 1, 1, 1).set();
            c.context().setShouldAntialias(random() % 2);
            // Positions run from -10 to beyond the right and top edges, so shapes are also clipped
            // or missed entirely.
            const double x = unit() * 220 - 10, y = unit() * 170 - 10;
            switch (random() % 4) {
            case 0: BezierPath::fillRect(makeRect(int(x), int(y), random() % 6, random() % 6)); break;
            case 1: BezierPath::fillRect(makeRect(x, y, unit() * 8, unit() * 8)); break;
            case 2: BezierPath::strokeLineFromPoint({x, y}, {x + unit() * 30, y - unit() * 30}); break;
            default: {
                BezierPath path;
                path.moveToPoint({x, y});
                path.curveToPoint({x + 12, y}, {x + 3, y + 9}, {x + 9, y + 9});
                path.lineToPoint({x + 4, y - 6});
                path.closePath();
                path.setLineWidth(2);
                path.fill();
                path.stroke();
            }
            }
        }
        const auto damage = c.canvas.takeDamage();
        EXPECT_LE(long(damage.size()), DamageTracker::kMaxRects) << count;
        expectCovered(before, c.canvas, damage);
        EXPECT_TRUE(c.canvas.takeDamage().empty());
    }
}
