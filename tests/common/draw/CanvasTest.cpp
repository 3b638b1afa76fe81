/*
 * Tests what the canvas's drawing calls leave in its pixels, by two kinds of evidence: the same
 * shape drawn by Cairo alone and compared pixel by pixel, and small pictures whose pixels are
 * worked out by hand and counted. The drawing calls name no canvas; they go to the current
 * context, so a test makes a canvas current, sets antialiasing and colour there, draws, then reads
 * the pixels back. Coordinates have y pointing up, while buffer rows run from the top down. The
 * default line width is shared beyond one canvas, so tests that change it put it back to 1.
 */
#include "CurrentCanvas.h"
#include <saverkit/BezierPath.h>
#include <saverkit/Color.h>
#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/HostServices.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace saverkit;

namespace {
// The same picture drawn by Cairo alone: an opaque black surface in view coordinates.
struct CairoReference {
    cairo_surface_t* surface;
    cairo_t* cr;
    int height;
    // The surface is declared before the context and is therefore initialised first, which
    // cairo_create(surface) depends on.
    CairoReference(int width, int height_)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height_)), cr(cairo_create(surface)),
          height(height_)
    {
        // A new ARGB32 surface is fully transparent, so it is painted opaque black to start from
        // the same 0xff000000 as a canvas.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_matrix_t flip;
        // Maps view y to height - y. With height 6, the view's strip from y = 0 to 1 lands on 6 to
        // 5, the last buffer row.
        cairo_matrix_init(&flip, 1, 0, 0, -1, 0, height);
        cairo_set_matrix(cr, &flip);
    }
    ~CairoReference()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void fillRect(Rect r, const Color& c, bool antialias)
    {
        cairo_set_source_rgba(cr, c.redComponent(), c.greenComponent(), c.blueComponent(), c.alphaComponent());
        cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        cairo_fill(cr);
    }
    // Antialiasing is always off here, so the result is comparable only with a canvas that has it
    // switched off too.
    void strokeLine(Point from, Point to, double width, const Color& c)
    {
        cairo_set_source_rgba(cr, c.redComponent(), c.greenComponent(), c.blueComponent(), c.alphaComponent());
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, width);
        cairo_move_to(cr, from.x, from.y);
        cairo_line_to(cr, to.x, to.y);
        cairo_stroke(cr);
    }
    // Takes view coordinates and does no range check, so callers stay inside the surface. The
    // stride counts bytes and may exceed four per pixel, so the row is found on the byte pointer
    // before the cast: with height 10, y = 0 reads row 9.
    std::uint32_t pixelAt(int x, int y)
    {
        // Cairo may hold back drawing, so the surface must be flushed before its memory is read
        // directly.
        cairo_surface_flush(surface);
        auto* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        return reinterpret_cast<std::uint32_t*>(data + (height - 1 - y) * stride)[x];
    }
};

// The colour channels use 17 significant digits, enough to restore the exact double, because a
// mismatch may hang on the last bit of a channel.
std::string describe(Rect r, const Color& c, bool antialias)
{
    char text[200];
    std::snprintf(text, sizeof text, "rect (%g, %g, %g, %g) rgba (%.17g, %.17g, %.17g, %g) antialias %d", r.origin.x,
                  r.origin.y, r.size.width, r.size.height, c.redComponent(), c.greenComponent(), c.blueComponent(),
                  c.alphaComponent(), antialias);
    return text;
}

// The fills of the canvas (fast path or not), with the current colour or a colour made ready
// beforehand, and Cairo's own fills leave the same pixels; a ready colour leaves the current
// one as it was.
void expectSameAsCairo(const std::vector<Rect>& rects, const std::vector<Color>& colors, int width, int height)
{
    // Every rectangle and colour runs four times: current or ready-made colour, each with
    // antialiasing off and on.
    for (bool prepared : {false, true})
        for (bool antialias : {false, true})
            for (const Rect& rect : rects)
                for (const Color& color : colors) {
                    // A new canvas for every combination keeps earlier fills from hiding or
                    // causing a difference.
                    CurrentCanvas c(width, height);
                    c.context().setShouldAntialias(antialias);
                    if (prepared) {
                        // A marker colour unlike the one being tested: if the fill with a ready
                        // colour replaced the current colour, the comparison after it would show
                        // that.
                        const Color other = Color::colorWithCalibratedRed(0.2, 0.4, 0.6, 1);
                        other.set();
                        BezierPath::fillRect(rect, FillColor(color));
                        EXPECT_EQ(c.context().color(), other);
                    } else {
                        color.set();
                        BezierPath::fillRect(rect);
                    }
                    CairoReference reference(width, height);
                    reference.fillRect(rect, color, antialias);
                    for (int y = 0; y < height; ++y)
                        for (int x = 0; x < width; ++x)
                            if (c.canvas.pixelAt(x, y) != reference.pixelAt(x, y)) {
                                ADD_FAILURE() << describe(rect, color, antialias) << (prepared ? " made ready" : "")
                                              << " differs at (" << x << ", " << y << "): " << std::hex
                                              << c.canvas.pixelAt(x, y) << " vs " << reference.pixelAt(x, y);
                                // Stops at the first differing pixel and skips the remaining
                                // combinations, so one wrong rounding does not flood the log with
                                // thousands of failures.
                                return;
                            }
                }
}

// Compares all 32 bits, alpha included, so a pixel of the right colour with another alpha is not
// counted.
int countPixels(const Canvas& canvas, std::uint32_t value)
{
    int n = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            n += canvas.pixelAt(x, y) == value;
    return n;
}
}  // namespace

TEST(Canvas, StartsOpaqueBlackAndFillsInViewCoordinates)
{
    CurrentCanvas c(8, 6);
    EXPECT_EQ(countPixels(c.canvas, kOpaqueBlack), 48);
    Color::whiteColor().set();
    BezierPath::fillRect(makeRect(1, 0, 2, 1));
    // The bottom row of the view is the last row of the buffer.
    EXPECT_EQ(c.canvas.pixelAt(1, 0), kOpaqueWhite);
    EXPECT_EQ(c.canvas.pixelAt(2, 0), kOpaqueWhite);
    EXPECT_EQ(c.canvas.row(5)[1], kOpaqueWhite);
    EXPECT_EQ(countPixels(c.canvas, kOpaqueWhite), 2);
    // Reads outside the canvas give 0, which differs from opaque black (0xff000000) and so cannot
    // be mistaken for an undrawn pixel.
    EXPECT_EQ(c.canvas.pixelAt(-1, 0), 0u);
    EXPECT_EQ(c.canvas.pixelAt(8, 0), 0u);
}

TEST(Canvas, WholePixelFillsMatchCairoForEveryChannelValue)
{
    // Every rounding case of the double-to-8-bit conversion: a dense ramp of channel values.
    std::vector<Color> colors;
    // 2001 steps over 255 levels put about eight samples in each level, close to both sides of
    // each rounding edge. The channels differ so that a swap shows: i = 200 gives 0.1, 0.9 and
    // 0.7.
    for (int i = 0; i <= 2000; ++i) {
        const double v = i / 2000.0;
        colors.push_back(Color::colorWithCalibratedRed(v, 1 - v, std::fmod(v * 7, 1.0), 1));
    }
    for (double hue = 0; hue <= 1; hue += 1.0 / 97)
        colors.push_back(Color::colorWithCalibratedHue(hue, 0.8, 0.6, 1));
    // Filling only the middle pixel of a 3 by 3 canvas keeps thousands of comparisons cheap and
    // still shows a fill that spills into a neighbour.
    expectSameAsCairo({makeRect(1, 1, 1, 1)}, colors, 3, 3);
}

TEST(Canvas, AliasedStraightStrokesMatchCairo)
{
    // Horizontal and vertical lines as the wipes stroke them (through pixel centres, across the
    // canvas), on pixel edges and exact halves where the rounding rule decides, fractional and
    // reversed endpoints, off-canvas parts and zero length.
    struct Line {
        Point from, to;
    };
    const std::vector<Line> lines = {
        {{0, 4.5}, {12, 4.5}},  {{7.5, 0}, {7.5, 10}},    {{0.5, 0.5}, {11.5, 0.5}},    {{11.5, 9.5}, {0.5, 9.5}},
        {{2, 3}, {9, 3}},       {{4, 1}, {4, 8}},         {{1.25, 5.75}, {8.6, 5.75}},  {{3.3, 8.9}, {3.3, 0.2}},
        {{2.5, 6}, {7.5, 6}},   {{6, 2.5}, {6, 7.5}},     {{2.49, 2.51}, {9.51, 2.51}}, {{5.0039, 1}, {5.0039, 9}},
        {{-5, 7.5}, {30, 7.5}}, {{10.5, -4}, {10.5, 40}}, {{-6, 3.5}, {-1, 3.5}},       {{4.5, 11}, {4.5, 20}},
        {{0, 0}, {12, 0}},      {{12, 2}, {12, 8}},       {{3, 5.5}, {3, 5.5}},         {{0, 10}, {12, 10}},
    };
    const Color colour = Color::colorWithCalibratedHue(0.6, 0.7, 0.9, 1);
    // Without antialiasing a pixel is inked by its centre. Width 0.3 at y = 4.5 spans 4.35 to 4.65
    // and inks row 4, but at y = 3 it meets no centre. Width 1 at y = 3 spans 2.5 to 3.5, with
    // both edges exactly on centres, so the tie rule decides. Width 0 inks nothing.
    for (double width : {0.3, 1.0, 2.0, 2.5, 0.0})
        for (const Line& line : lines) {
            CurrentCanvas c(12, 10);
            c.context().setShouldAntialias(false);
            colour.set();
            BezierPath::setDefaultLineWidth(width);
            BezierPath::strokeLineFromPoint(line.from, line.to);
            // Put back before the comparison, so that the jump out of the pixel loops cannot leave
            // the shared width changed for later tests.
            BezierPath::setDefaultLineWidth(1);
            CairoReference reference(12, 10);
            reference.strokeLine(line.from, line.to, width, colour);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 12; ++x)
                    if (c.canvas.pixelAt(x, y) != reference.pixelAt(x, y)) {
                        ADD_FAILURE() << "line (" << line.from.x << ", " << line.from.y << ") to (" << line.to.x << ", "
                                      << line.to.y << ") width " << width << " differs at (" << x << ", " << y
                                      << "): " << std::hex << c.canvas.pixelAt(x, y) << " vs "
                                      << reference.pixelAt(x, y);
                        // Leaves both pixel loops but goes on with the next line, so each failing
                        // pair of line and width is reported once.
                        goto next;
                    }
        next:;
        }
}

TEST(Canvas, FillsMatchCairoOnATableOfRectangles)
{
    // Cairo fills a rectangle of negative size as the area between its corners: (6, 5, -3, -2)
    // covers x 3 to 6 and y 3 to 5. The canvas must not take it for empty.
    const std::vector<Rect> rects = {
        makeRect(0, 0, 10, 8),                                       // the whole canvas
        makeRect(2, 3, 4, 2),                                        // inside
        makeRect(-3, -2, 5, 4),                                      // over the lower-left corner
        makeRect(8, 6, 5, 5),                                        // over the upper-right corner
        makeRect(-5, 2, 30, 1),                                      // across, wider than the canvas
        makeRect(12, 2, 3, 3),                                       // wholly off to the right
        makeRect(2, -9, 3, 3),                                       // wholly below
        makeRect(3, 3, 0, 4),                                        // zero width
        makeRect(3, 3, 4, 0),                                        // zero height
        makeRect(6, 5, -3, -2),                                      // negative size
        makeRect(6, 5, -3, 2),                                       // negative width
        makeRect(1.5, 1, 2, 2),                                      // half-pixel edges: Cairo's path
        makeRect(1.25, 0.75, 3.5, 2.5), makeRect(-0.5, -0.5, 3, 3),  // fractional, but whole once clipped on two sides
        makeRect(2, 2, 1e-9, 1),        makeRect(-1e12, -1e12, 2e12, 2e12),  // huge
    };
    // The translucent colour makes the result depend on blending with the black beneath, where the
    // opaque ones simply replace it.
    const std::vector<Color> colors = {
        Color::whiteColor(), Color::colorWithCalibratedHue(0.1, 0.7, 0.9, 1),
        Color::colorWithCalibratedRed(0.3, 0.5, 0.7, 0.5),  // translucent
    };
    expectSameAsCairo(rects, colors, 10, 8);
}

TEST(Canvas, NothingIsDrawnWithoutACurrentContextOrWithNonFiniteInput)
{
    Canvas canvas(4, 4);
    // The canvas above is never made current, and clearing the context also rules out one left by
    // an earlier test. Both the fill and the colour change must then do nothing.
    HostServices::setCurrentContext(nullptr);
    BezierPath::fillRect(makeRect(0, 0, 4, 4));
    Color::whiteColor().set();
    EXPECT_EQ(countPixels(canvas, kOpaqueBlack), 16);

    CurrentCanvas c(4, 4);
    // White against the black start makes any stray pixel show up in the count below.
    Color::whiteColor().set();
    BezierPath::fillRect(makeRect(NAN, 0, 2, 2));
    BezierPath::fillRect(makeRect(0, 0, INFINITY, 2));
    BezierPath::strokeLineFromPoint({0, NAN}, {4, 2});
    BezierPath path;
    path.moveToPoint({0, 0});
    // One infinite point must suppress the whole fill, although the other two points are finite.
    path.lineToPoint({INFINITY, 4});
    path.lineToPoint({4, 0});
    path.fill();
    BezierPath::setDefaultLineWidth(-2);  // as thin as nothing
    BezierPath::strokeLineFromPoint({0, 2}, {4, 2});
    BezierPath::setDefaultLineWidth(1);
    EXPECT_EQ(countPixels(c.canvas, kOpaqueBlack), 16);
    // Later drawing still works.
    BezierPath::fillRect(makeRect(0.5, 0.5, 1, 1));
    // A Cairo context that has entered an error state ignores all later drawing, so pixels
    // appearing here show that the bad input left this one usable.
    EXPECT_NE(countPixels(c.canvas, kOpaqueBlack), 16);
}

TEST(Canvas, ADestroyedCanvasIsNoLongerCurrent)
{
    {
        ScreenSaverView view;
        ASSERT_TRUE(view.initWithFrame(makeRect(0, 0, 4, 4), false));
        HostServices::setCurrentContext(&view.canvas()->context());
        // The first canvas is current when it is replaced, so its context must be cleared rather
        // than left dangling.
        ASSERT_TRUE(view.initWithFrame(makeRect(0, 0, 8, 8), false));  // a second init replaces the canvas
        EXPECT_EQ(GraphicsContext::currentContext(), nullptr);
        // Makes the replacement current, so that the end of this block tests the other route:
        // destroying the view together with its canvas.
        HostServices::setCurrentContext(&view.canvas()->context());
    }
    EXPECT_EQ(GraphicsContext::currentContext(), nullptr);
    BezierPath::fillRect(makeRect(0, 0, 1, 1));  // goes nowhere
}

TEST(Canvas, ThinAliasedStrokeThroughPixelCentresDarkensExactlyOneRowOrColumn)
{
    CurrentCanvas c(12, 10);
    Color::whiteColor().set();
    BezierPath::fillRect(makeRect(0, 0, 12, 10));
    c.context().setShouldAntialias(false);
    Color::blackColor().set();
    const double saved = BezierPath::defaultLineWidth();
    // Holds only while other tests in the same process restore the shared width after changing it.
    EXPECT_EQ(saved, 1.0);
    BezierPath::setDefaultLineWidth(0.3);
    // The band from 4.35 to 4.65 contains only the centres of row 4; likewise the next stroke,
    // drawn downwards, meets only column 7.
    BezierPath::strokeLineFromPoint({0, 4.5}, {12, 4.5});
    BezierPath::strokeLineFromPoint({7.5, 10}, {7.5, 0});
    BezierPath::setDefaultLineWidth(saved);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(c.canvas.pixelAt(x, y), (y == 4 || x == 7) ? kOpaqueBlack : kOpaqueWhite) << x << "," << y;
}

TEST(Canvas, AntialiasSwitchDecidesPartlyCoveredPixels)
{
    auto drawHalfPixelSquare = [](bool antialias) {
        // Held on the heap because the current context points into the canvas, which must keep its
        // address when the lambda returns it.
        auto c = std::make_unique<CurrentCanvas>(4, 4);
        c->context().setShouldAntialias(antialias);
        Color::whiteColor().set();
        BezierPath::fillRect(makeRect(0.5, 0.5, 2, 2));
        return c;
    };
    // Aliased: a pixel is all or nothing; antialiased: partly covered pixels are grey.
    auto aliased = drawHalfPixelSquare(false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint32_t p = aliased->canvas.pixelAt(x, y);
            EXPECT_TRUE(p == kOpaqueBlack || p == kOpaqueWhite) << std::hex << p;
        }
    // The square spans 0.5 to 2.5, with centres at 0.5, 1.5 and 2.5 on each axis. Counting one of
    // the two edge centres gives 2 per axis, hence 4 pixels.
    EXPECT_EQ(countPixels(aliased->canvas, kOpaqueWhite), 4);
    auto smooth = drawHalfPixelSquare(true);
    EXPECT_EQ(smooth->canvas.pixelAt(1, 1), kOpaqueWhite);
    // 0.5 * 0.5 of the pixel is covered: 255 * 0.25 = 63.75, rounded to 64 or 0x40. Half coverage
    // below gives 127.5, rounded to 0x80.
    EXPECT_EQ(smooth->canvas.pixelAt(0, 0), 0xff404040u);  // a quarter covered
    EXPECT_EQ(smooth->canvas.pixelAt(1, 0), 0xff808080u);  // half covered
}

TEST(Canvas, PathFillUsesNonZeroWindingAndFollowsCurves)
{
    CurrentCanvas c(20, 20);
    c.context().setShouldAntialias(false);
    Color::whiteColor().set();
    // Two overlapping squares drawn the same way round: the overlap stays filled.
    BezierPath path = BezierPath::bezierPath();
    // The squares span 2 to 10 and 6 to 14, so the overlap from 6 to 10 has winding number 2. An
    // even-odd rule would leave it black.
    for (double o : {2.0, 6.0}) {
        path.moveToPoint({o, o});
        path.lineToPoint({o + 8, o});
        path.lineToPoint({o + 8, o + 8});
        path.lineToPoint({o, o + 8});
        path.closePath();
    }
    path.fill();
    EXPECT_EQ(c.canvas.pixelAt(7, 7), kOpaqueWhite);  // overlap
    EXPECT_EQ(c.canvas.pixelAt(3, 3), kOpaqueWhite);
    EXPECT_EQ(c.canvas.pixelAt(13, 13), kOpaqueWhite);
    EXPECT_EQ(c.canvas.pixelAt(3, 13), kOpaqueBlack);
    EXPECT_EQ(countPixels(c.canvas, kOpaqueWhite), 64 + 64 - 16);

    // A wedge bulging to the right through a curve with equal control points.
    CurrentCanvas d(20, 20);
    d.context().setShouldAntialias(false);
    Color::whiteColor().set();
    BezierPath wedge;
    wedge.moveToPoint({2, 2});
    wedge.lineToPoint({2, 18});
    // The end point comes first, then the two control points. Halfway along, x = 2/8 + 18 * 6/8 +
    // 2/8 = 14.
    wedge.curveToPoint({2, 2}, {18, 10}, {18, 10});
    wedge.closePath();
    wedge.fill();
    EXPECT_EQ(d.canvas.pixelAt(6, 10), kOpaqueWhite);
    EXPECT_EQ(d.canvas.pixelAt(15, 10), kOpaqueBlack);  // the curve reaches x = 2 + 0.75 * 16 = 14
    EXPECT_EQ(d.canvas.pixelAt(13, 10), kOpaqueWhite);
    // At x = 6.5 the curve's lower edge is near y = 4.25, above this pixel's centre at 3.5.
    EXPECT_EQ(d.canvas.pixelAt(6, 3), kOpaqueBlack);
}

TEST(Canvas, PathStrokeUsesThePathsLineWidth)
{
    CurrentCanvas c(20, 20);
    c.context().setShouldAntialias(false);
    Color::whiteColor().set();
    BezierPath path;
    // A new path starts with the shared default width; the width set next belongs to this path
    // alone.
    EXPECT_EQ(path.lineWidth(), BezierPath::defaultLineWidth());
    path.setLineWidth(2);
    path.moveToPoint({5, 5});
    path.lineToPoint({15, 5});
    path.lineToPoint({15, 15});
    path.lineToPoint({5, 15});
    path.closePath();
    path.stroke();
    // Two pixels wide, centred on the outline: rows 4 and 5 along the bottom edge.
    EXPECT_EQ(c.canvas.pixelAt(10, 3), kOpaqueBlack);
    EXPECT_EQ(c.canvas.pixelAt(10, 4), kOpaqueWhite);
    EXPECT_EQ(c.canvas.pixelAt(10, 5), kOpaqueWhite);
    EXPECT_EQ(c.canvas.pixelAt(10, 6), kOpaqueBlack);
    EXPECT_EQ(c.canvas.pixelAt(4, 4), kOpaqueWhite);  // the closed corner is joined
    EXPECT_EQ(c.canvas.pixelAt(10, 10), kOpaqueBlack);
    // The outer edge runs from 4 to 16 and the inner from 6 to 14, so 144 - 64 = 80 pixels are
    // white, square corners included.
    EXPECT_EQ(countPixels(c.canvas, kOpaqueWhite), 12 * 12 - 8 * 8);
}

TEST(Canvas, ResizeKeepsThePictureAnchoredAtTheLowerLeft)
{
    CurrentCanvas c(4, 3);
    Color::whiteColor().set();
    BezierPath::fillRect(makeRect(0, 0, 1, 1));
    BezierPath::fillRect(makeRect(3, 2, 1, 1));
    // Buffer rows count from the top, so view row 0 moves from buffer row 2 to row 4. Copying rows
    // to the same index would shift the picture up by two.
    c.canvas.resize(6, 5);
    EXPECT_EQ(c.canvas.width(), 6);
    EXPECT_EQ(c.canvas.height(), 5);
    EXPECT_EQ(c.canvas.pixelAt(0, 0), kOpaqueWhite);
    EXPECT_EQ(c.canvas.pixelAt(3, 2), kOpaqueWhite);
    EXPECT_EQ(countPixels(c.canvas, kOpaqueWhite), 2);
    // 6 * 5 - 2 = 28: the added area is opaque black, not transparent.
    EXPECT_EQ(countPixels(c.canvas, kOpaqueBlack), 28);
    c.canvas.resize(2, 2);
    EXPECT_EQ(c.canvas.pixelAt(0, 0), kOpaqueWhite);
    // The pixel at (3, 2) lies outside 2 by 2 and is cut off.
    EXPECT_EQ(countPixels(c.canvas, kOpaqueWhite), 1);
    // Drawing after a resize lands in the new picture.
    BezierPath::fillRect(makeRect(1, 1, 1, 1));
    // No colour was set since the resizes, so white must have survived them, and the flip must use
    // the new height of 2 to reach this pixel.
    EXPECT_EQ(c.canvas.pixelAt(1, 1), kOpaqueWhite);
}

TEST(Canvas, SizesBeyondTheLimitsGiveAnEmptyCanvas)
{
    // Covers a negative side each way, a side one over the limit, and 900 million pixels in total.
    // Both sides become 0, even where one alone would be acceptable; nothing is clamped.
    for (auto [w, h] : {std::pair{-1, 5}, {5, -1}, {Canvas::kMaxSide + 1, 1}, {30000, 30000}}) {
        Canvas canvas(w, h);
        EXPECT_EQ(canvas.width(), 0);
        EXPECT_EQ(canvas.height(), 0);
    }
    Canvas empty(0, 0);
    // An empty canvas still offers a context that can be made current, and drawing to it must be
    // harmless and report no damage.
    HostServices::setCurrentContext(&empty.context());
    BezierPath::fillRect(makeRect(0, 0, 1, 1));
    BezierPath::strokeLineFromPoint({0, 0}, {3, 3});
    HostServices::setCurrentContext(nullptr);
    EXPECT_TRUE(empty.takeDamage().empty());
}
