// Frames of the erase transitions on full-screen canvases.
//
// Straight-line wipes: one mid-run frame (16 strokes) at 1920 x 1080 and at 3840 x 2160; the goal
// is the same cost at both sizes. Fizzle: one mid-run frame at 1920 x 1080 (31 steps of one 2 x 2
// dot per block) against writing the same dots straight into the canvas buffer. Curved sweeps:
// the average frame of whole runs, against one full-view fill on the same canvas.

#include "BenchRatio.h"

#include "erase/Erasers.h"

#include <saverkit/BezierPath.h>
#include <saverkit/Color.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/host/HostServices.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace saverkit;

namespace {

struct ViewSize {
    int width, height;
    std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

const ViewSize fullHD{1920, 1080};
const ViewSize ultraHD{3840, 2160};

// A canvas current for drawing, with antialiasing off as the erase driver leaves it.
struct Screen {
    explicit Screen(ViewSize size) : canvas(size.width, size.height)
    {
        HostServices::setCurrentContext(&canvas.context());
        canvas.context().setShouldAntialias(false);
    }
    ~Screen() { HostServices::setCurrentContext(nullptr); }
    Canvas canvas;
};

// Ends whatever run an earlier benchmark left, so the next call sets up a fresh one.
void finishRun(EraserFunction eraser, ViewSize size)
{
    while (eraser(size.width, size.height) != 0) {}
}

// Times only calls that neither set up a run nor complete it, with the host taking the frame's
// damage: the steady frames of a run.
void middleFrames(benchmark::State& state, EraserFunction eraser, ViewSize size)
{
    Screen screen(size);
    srandom(1);
    finishRun(eraser, size);
    bool nextSetsUp = true;
    for (auto _ : state) {
        for (;;) {
            const auto start = std::chrono::steady_clock::now();
            const int result = eraser(size.width, size.height);
            screen.canvas.takeDamage();  // part of the frame, as in the baselines
            const auto end = std::chrono::steady_clock::now();
            const bool setUp = nextSetsUp;
            nextSetsUp = result == 0;
            if (!setUp && result != 0) {
                state.SetIterationTime(std::chrono::duration<double>(end - start).count());
                break;
            }
        }
    }
}

// Every call of whole runs, as the screen sees them.
void everyFrame(benchmark::State& state, EraserFunction eraser, ViewSize size)
{
    Screen screen(size);
    srandom(1);
    finishRun(eraser, size);
    for (auto _ : state) {
        benchmark::DoNotOptimize(eraser(size.width, size.height));
        screen.canvas.takeDamage();
    }
}

void fullViewFill(benchmark::State& state, ViewSize size)
{
    Screen screen(size);
    for (auto _ : state) {
        Color::blackColor().set();
        BezierPath::fillRect(makeRect(0, 0, size.width, size.height));
        screen.canvas.takeDamage();
    }
}

// The dots of one fizzle frame, written as 0xFF000000 straight into the buffer with the same
// block arithmetic, order, clipping and row flip: the floor for 31 steps of 2 x 2 dots per block.
void directFizzleDots(benchmark::State& state, ViewSize size)
{
    Screen screen(size);
    Canvas& canvas = screen.canvas;
    constexpr int side = 31;
    const int nx = (size.width + side - 1) / side;
    const int ny = (size.height + side - 1) / side;
    std::vector<int> order(side * side), skewsX(nx * ny), skewsY(nx * ny);
    srandom(1);
    for (int k = 0; k < side * side; ++k)
        order[k] = k;
    for (int k = side * side - 1; k > 0; --k)
        std::swap(order[k], order[random() % (k + 1)]);
    for (int& s : skewsX)
        s = static_cast<int>(random() % side);
    for (int& s : skewsY)
        s = static_cast<int>(random() % side);
    int first = 0;
    for (auto _ : state) {
        // Block row by block row, as the transition draws a frame.
        for (int by = 0; by < ny; ++by) {
            const int my = by % (side - 1) + 1;
            for (int step = first; step < first + side; ++step) {
                const int cx = order[step] % side, cy = order[step] / side;
                for (int bx = 0; bx < nx; ++bx) {
                    const int mx = bx % (side - 1) + 1;
                    const int x = side * bx + (skewsX[by * nx + bx] + cx * mx) % side - 1;
                    const int y = side * by + (skewsY[by * nx + bx] + cy * my) % side - 1;
                    for (int row = y; row < y + 2; ++row) {
                        if (row < 0 || row >= size.height)
                            continue;
                        std::uint32_t* pixels = canvas.mutableRow(size.height - 1 - row);
                        for (int column = x; column < x + 2; ++column)
                            if (column >= 0 && column < size.width)
                                pixels[column] = 0xFF000000u;
                    }
                }
            }
        }
        first = (first + side) % (side * side);
        canvas.markDirty(PixelRect{0, 0, size.width, size.height});
        canvas.takeDamage();
        benchmark::ClobberMemory();
    }
}

struct Named {
    const char* name;
    EraserFunction eraser;
};

const Named lineWipes[]
    = {{"random_lines", random_lines}, {"venetian", venetian}, {"triple_wipe", triple_wipe}, {"quad_wipe", quad_wipe}};
const Named sweeps[] = {{"circle_wipe", circle_wipe},
                        {"three_circle_wipe", three_circle_wipe},
                        {"squaretate", squaretate},
                        {"spiral", spiral}};

bool registerAll()
{
    for (const Named& wipe : lineWipes) {
        for (const ViewSize size : {fullHD, ultraHD})
            benchmark::RegisterBenchmark((std::string(wipe.name) + "/frame/" + size.name()).c_str(),
                                         [wipe, size](benchmark::State& s) { middleFrames(s, wipe.eraser, size); })
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        bench::registerRatio(std::string(wipe.name) + " frame 3840x2160 vs 1920x1080",
                             std::string(wipe.name) + "/frame/3840x2160/manual_time",
                             std::string(wipe.name) + "/frame/1920x1080/manual_time");
    }

    benchmark::RegisterBenchmark("fizzle/frame/1920x1080", [](benchmark::State& s) { middleFrames(s, fizzle, fullHD); })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("fizzle/direct_dots/1920x1080", [](benchmark::State& s) {
        directFizzleDots(s, fullHD);
    })->Unit(benchmark::kMicrosecond);
    bench::registerRatio("fizzle frame 1920x1080 vs direct dots", "fizzle/frame/1920x1080/manual_time",
                         "fizzle/direct_dots/1920x1080");

    for (const ViewSize size : {fullHD, ultraHD}) {
        benchmark::RegisterBenchmark(("full_view_fill/" + size.name()).c_str(), [size](benchmark::State& s) {
            fullViewFill(s, size);
        })->Unit(benchmark::kMicrosecond);
        for (const Named& sweep : sweeps) {
            benchmark::RegisterBenchmark((std::string(sweep.name) + "/frame/" + size.name()).c_str(),
                                         [sweep, size](benchmark::State& s) { everyFrame(s, sweep.eraser, size); })
                ->Unit(benchmark::kMicrosecond);
            bench::registerRatio(std::string(sweep.name) + " frame " + size.name() + " vs full-view fill",
                                 std::string(sweep.name) + "/frame/" + size.name(), "full_view_fill/" + size.name());
        }
    }
    return true;
}

const bool registered = registerAll();

}  // namespace
