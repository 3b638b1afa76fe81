/*
 * Paints single cells and dots on a small canvas and compares pixels with a hand-written layout.
 * Each cell case lists boxes tagged with a shade, expectedColor turns the shade into channel
 * values, and the pixels in and around the cell are checked against them.
 */
#include "CrawlgridFixture.h"

#include <cstdlib>

using namespace saverkit;

namespace {

using CellDrawing = CrawlgridTest;

struct Rgb {
    double r, g, b;
};

// What a cell of pure red looks like, part by part.
enum Part { none, base, light09, light05, dark05, dark09 };

// The light shades move red towards white by 0.9 or 0.5, so green and blue become 229.5 or 127.5.
// The dark ones scale red down to 0.5 or 0.1 of 255. Halves stay unrounded, as the comparison
// allows a difference of 1.
Rgb expectedColor(Part part)
{
    switch (part) {
    case base: return {255, 0, 0};
    case light09: return {255, 229.5, 229.5};
    case light05: return {255, 127.5, 127.5};
    case dark05: return {127.5, 0, 0};
    case dark09: return {25.5, 0, 0};
    case none: break;
    }
    return {0, 0, 0};
}

struct Box {
    int x, y, width, height;
    Part part;
    bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

TEST_F(CellDrawing, CellsOfEachSizePaintTheirSquareAndBevel)
{
    struct Case {
        int antSize;
        std::vector<Box> boxes;  // later boxes paint over earlier ones
    };
    // From size 3 on, the square is one pixel smaller than the cell. At size 6, pixel (14, 24)
    // lies in the base box and then in the dark09 one, so it expects dark09; corners (10, 24) and
    // (14, 20) stay base.
    const Case cases[] = {
        {1, {{10, 20, 1, 1, base}}},
        {3, {{10, 20, 2, 2, base}}},
        {4, {{10, 20, 3, 3, base}, {10, 20, 1, 1, light09}}},
        {6,
         {{10, 20, 5, 5, base},
          {10, 20, 1, 1, light09},
          {10, 21, 1, 3, light05},
          {11, 20, 3, 1, light05},
          {14, 21, 1, 3, dark05},
          {11, 24, 3, 1, dark05},
          {14, 24, 1, 1, dark09}}},
    };
    for (const Case& c : cases) {
        Crawlgrid& view = makeView(32, 32);
        view.antSize = c.antSize;
        view.applySettingBounds();
        // Size and colour have to be in place before prepareCellPaints, as drawAnt is given just
        // the index 7.
        view.colors[7] = HSBColor{0, 1, 1};
        view.prepareCellPaints();
        view.drawAnt(Point{10, 20}, 7);
        // The scanned area reaches beyond the largest square, so paint spilling outside the cell
        // fails against black.
        for (int y = 15; y < 30; ++y) {
            for (int x = 5; x < 20; ++x) {
                Part part = none;
                for (const Box& box : c.boxes)
                    if (box.contains(x, y))
                        part = box.part;
                const std::uint32_t pixel = view.canvas()->pixelAt(x, y);
                const Rgb want = expectedColor(part);
                EXPECT_NEAR((pixel >> 16) & 0xFF, want.r, 1) << "size " << c.antSize << " at " << x << "," << y;
                EXPECT_NEAR((pixel >> 8) & 0xFF, want.g, 1) << "size " << c.antSize << " at " << x << "," << y;
                EXPECT_NEAR(pixel & 0xFF, want.b, 1) << "size " << c.antSize << " at " << x << "," << y;
            }
        }
        dropViews();
    }
}

TEST_F(CellDrawing, DotIsOneWhitePixel)
{
    Crawlgrid& view = makeView(8, 8);
    view.drawDot(Point{3, 5});
    EXPECT_EQ(view.canvas()->pixelAt(3, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(view.canvas()->pixelAt(3, 4) & 0xFFFFFF, 0u);
    EXPECT_EQ(view.canvas()->pixelAt(4, 5) & 0xFFFFFF, 0u);
}

}  // namespace
