// Whole-pixel rectangle fills through the drawing services, against the same pixels written
// straight into the buffer and against Cairo's own fill; a sweep's wedges filled and stroked
// through the drawing services against Cairo's own; and what a frame of a few cells hands the
// host to present.

#include "BenchRatio.h"
#include <saverkit/BezierPath.h>
#include <saverkit/Color.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/host/HostServices.h>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace saverkit;

namespace {
constexpr int kWidth = 1280, kHeight = 720;

// Cell origins spread over the view, as the ants' cells are.
struct Positions {
    // The two vectors run in parallel: cell i has its origin at x[i], y[i], and stays the same
    // from run to run because no random numbers are used.
    std::vector<int> x, y;
    explicit Positions(int side)
    {
        // The remainder by the view size less `side` keeps a whole cell inside the view, so
        // callers need no clipping: with side 2, i = 14 gives x = 1358 % 1278 = 80. The count of
        // 4096 is a power of two because the timed loops wrap their index with `& 4095`.
        for (int i = 0; i < 4096; ++i) {
            x.push_back((i * 97) % (kWidth - side));
            y.push_back((i * 61) % (kHeight - side));
        }
    }
};

void BM_FillRect(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    Canvas canvas(kWidth, kHeight);
    // fillRect takes no context argument and draws into the current one, so this must be set
    // before the loop and cleared before the canvas is destroyed.
    HostServices::setCurrentContext(&canvas.context());
    canvas.context().setShouldAntialias(false);
    Color::colorWithCalibratedHue(0.3, 0.8, 0.9, 1).set();
    const Positions p(side);
    std::size_t i = 0;
    for (auto _ : state) {
        BezierPath::fillRect(makeRect(p.x[i], p.y[i], side, side));
        i = (i + 1) & 4095;
        if ((i & 255) == 0)
            canvas.takeDamage();  // the host takes the damage once per frame of 256 fills
    }
    benchmark::DoNotOptimize(canvas.pixelAt(0, 0));
    HostServices::setCurrentContext(nullptr);
}

void BM_DirectFill(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    Canvas canvas(kWidth, kHeight);
    const std::uint32_t pixel = 0xff2ee52eu;
    std::uint32_t* base = canvas.mutableRow(0);
    // The stride is in bytes, so dividing by 4 gives the step between rows in 32-bit pixels, which
    // pointer arithmetic on `base` needs.
    const int pitch = canvas.stride() / 4;
    const Positions p(side);
    std::size_t i = 0;
    for (auto _ : state) {
        // The same rows as the view rectangle: y flipped.
        std::uint32_t* row = base + (kHeight - p.y[i] - side) * pitch + p.x[i];
        // Rows go downwards in the buffer from the rectangle's top edge: with y = 61 and side 2
        // the first is 720 - 61 - 2 = 657 and the last 658.
        for (int r = 0; r < side; ++r, row += pitch)
            std::fill_n(row, side, pixel);
        // Makes the compiler treat the pixels as read, so that it cannot drop stores nobody looks
        // at.
        benchmark::ClobberMemory();
        i = (i + 1) & 4095;
    }
}

// Cairo's own picture of the canvas's size, drawn in view coordinates (y up) without
// antialiasing, as the canvas has Cairo draw.
struct FlippedCairo {
    FlippedCairo()
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)), cr(cairo_create(surface))
    {
        cairo_matrix_t flip;
        cairo_matrix_init(&flip, 1, 0, 0, -1, 0, kHeight);
        cairo_set_matrix(cr, &flip);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }
    ~FlippedCairo()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    cairo_surface_t* surface;
    cairo_t* cr;
};

void BM_CairoFill(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const FlippedCairo cairo;
    cairo_t* cr = cairo.cr;
    const Color color = Color::colorWithCalibratedHue(0.3, 0.8, 0.9, 1);
    const Positions p(side);
    std::size_t i = 0;
    for (auto _ : state) {
        cairo_set_source_rgba(cr, color.redComponent(), color.greenComponent(), color.blueComponent(), 1);
        cairo_rectangle(cr, p.x[i], p.y[i], side, side);
        cairo_fill(cr);
        i = (i + 1) & 4095;
    }
}

// Each argument is the side of the square and becomes the suffix of the benchmark's name, as in
// "BM_FillRect/2"; the ratios below find their figures by those names.
BENCHMARK(BM_FillRect)->Arg(1)->Arg(2)->Arg(6);
BENCHMARK(BM_DirectFill)->Arg(1)->Arg(2)->Arg(6);
BENCHMARK(BM_CairoFill)->Arg(1)->Arg(2)->Arg(6);

SAVER_BENCH_RATIO("fillRect 1x1 vs direct writes", "BM_FillRect/1", "BM_DirectFill/1");
SAVER_BENCH_RATIO("fillRect 2x2 vs direct writes", "BM_FillRect/2", "BM_DirectFill/2");
SAVER_BENCH_RATIO("fillRect 6x6 vs direct writes", "BM_FillRect/6", "BM_DirectFill/6");
SAVER_BENCH_RATIO("fillRect 1x1 vs Cairo fill", "BM_FillRect/1", "BM_CairoFill/1");
SAVER_BENCH_RATIO("fillRect 2x2 vs Cairo fill", "BM_FillRect/2", "BM_CairoFill/2");
SAVER_BENCH_RATIO("fillRect 6x6 vs Cairo fill", "BM_FillRect/6", "BM_CairoFill/6");

// The wedges of a sweep round the view's centre, one step of 1/64 turn each, as a circle wipe
// draws them: from the centre out to the edge and along a curve back to the next step.
struct Wedge {
    Point centre, from, control1, control2, to;
};

Wedge wedge(std::size_t step)
{
    const double radius = 800, a = step * (2 * M_PI / 64), b = a + 2 * M_PI / 64;
    const Point centre{kWidth / 2.0, kHeight / 2.0};
    const auto at = [&](double angle, double r) {
        return Point{centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)};
    };
    return {centre, at(a, radius), at(a + 0.03, radius * 1.01), at(b - 0.03, radius * 1.01), at(b, radius)};
}

void BM_PathWedge(benchmark::State& state)
{
    Canvas canvas(kWidth, kHeight);
    HostServices::setCurrentContext(&canvas.context());
    canvas.context().setShouldAntialias(false);
    Color::blackColor().set();
    std::size_t i = 0;
    for (auto _ : state) {
        const Wedge w = wedge(i);
        BezierPath path = BezierPath::bezierPath();
        path.moveToPoint(w.centre);
        path.lineToPoint(w.from);
        path.curveToPoint(w.to, w.control1, w.control2);
        path.closePath();
        path.fill();
        path.stroke();
        i = (i + 1) & 63;
        if (i == 0)
            canvas.takeDamage();  // the host takes the damage once per sweep
    }
    benchmark::DoNotOptimize(canvas.pixelAt(0, 0));
    HostServices::setCurrentContext(nullptr);
}

void BM_CairoWedge(benchmark::State& state)
{
    const FlippedCairo cairo;
    cairo_t* cr = cairo.cr;
    cairo_set_line_width(cr, 1);
    std::size_t i = 0;
    for (auto _ : state) {
        const Wedge w = wedge(i);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_move_to(cr, w.centre.x, w.centre.y);
        cairo_line_to(cr, w.from.x, w.from.y);
        cairo_curve_to(cr, w.control1.x, w.control1.y, w.control2.x, w.control2.y, w.to.x, w.to.y);
        cairo_close_path(cr);
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
        i = (i + 1) & 63;
    }
}

BENCHMARK(BM_PathWedge);
BENCHMARK(BM_CairoWedge);

SAVER_BENCH_RATIO("sweep wedge fill and stroke vs Cairo's", "BM_PathWedge", "BM_CairoWedge");

// One frame in which `cells` ants each paint a bevelled 6 x 6 cell (seven fills, as the ant
// colony paints them), on a view whose earlier damage was presented.
struct FrameFigures {
    long changed = 0, presented = 0;
};

FrameFigures paintCells(int cells)
{
    Canvas canvas(kWidth, kHeight);
    HostServices::setCurrentContext(&canvas.context());
    // Drops whatever damage the new canvas starts with, so that the later call returns only what
    // the cells caused.
    canvas.takeDamage();
    // Rows are copied without any stride padding, so pixel (x, y) is at y * kWidth + x here
    // whatever the canvas's own stride is.
    std::vector<std::uint32_t> before;
    for (int y = 0; y < kHeight; ++y)
        before.insert(before.end(), canvas.row(y), canvas.row(y) + kWidth);
    const Positions p(7);
    for (int i = 0; i < cells; ++i) {
        // The integer divisions snap the origin down to a multiple of 7 before it becomes a
        // double: x = 97 gives 91 and y = 61 gives 56. A 6-pixel cell then leaves a one-pixel gap
        // to its neighbour.
        const double px = p.x[i] / 7 * 7, py = p.y[i] / 7 * 7, f = 6;
        const Color base = Color::colorWithCalibratedHue((i % 17) / 17.0, 0.9, 0.8, 1);
        base.set();
        BezierPath::fillRect(makeRect(px, py, f, f));
        base.blendedColorWithFraction(0.9, Color::whiteColor()).set();
        BezierPath::fillRect(makeRect(px, py, 1, 1));
        base.blendedColorWithFraction(0.5, Color::whiteColor()).set();
        // The edge strips are f - 2 = 4 long and start one pixel in, so they miss all four
        // corners. The two corners on the diagonal get fills of their own, and the other two keep
        // the base colour.
        BezierPath::fillRect(makeRect(px, py + 1, 1, f - 2));
        BezierPath::fillRect(makeRect(px + 1, py, f - 2, 1));
        base.blendedColorWithFraction(0.5, Color::blackColor()).set();
        BezierPath::fillRect(makeRect(px + f - 1, py + 1, 1, f - 2));
        BezierPath::fillRect(makeRect(px + 1, py + f - 1, f - 2, 1));
        base.blendedColorWithFraction(0.9, Color::blackColor()).set();
        BezierPath::fillRect(makeRect(px + f - 1, py + f - 1, 1, 1));
    }
    FrameFigures figures;
    // Sums the areas of the rectangles handed over, including pixels inside them that no cell
    // touched; that surplus is what the first reported figure shows.
    for (const PixelRect& r : canvas.takeDamage())
        figures.presented += long(r.width) * r.height;
    // Compares the finished picture with the snapshot, so a pixel painted several times, as the
    // bevel's are, counts once.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            figures.changed += canvas.row(y)[x] != before[std::size_t(y) * kWidth + x];
    HostServices::setCurrentContext(nullptr);
    return figures;
}

const bool reported = [] {
    for (int cells : {10, 200}) {
        const FrameFigures f = paintCells(cells);
        const std::string frame = "frame of " + std::to_string(cells) + " cells: ";
        if (f.changed == 0) {
            bench::reportFailure(frame + "pixels presented", "the frame changed no pixel");
            continue;
        }
        bench::reportFigure(frame + "pixels presented per pixel changed", double(f.presented) / f.changed);
        bench::reportFigure(frame + "pixels presented per view pixel", double(f.presented) / (kWidth * kHeight));
    }
    return true;
}();
}  // namespace
