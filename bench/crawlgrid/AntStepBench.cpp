// Ant steps of a 10,000-ant colony on a 1920 x 1080 view, through the view's own frame against
// a baseline that walks the same colony and writes the same cells' pixels straight into the
// canvas buffer, converting and blending the colours itself.

#include "BenchRatio.h"
#include "TempDir.h"

#include "Crawlgrid.h"

#include <saverkit/ScreenSaverDefaults.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/host/HostServices.h>
#include <saverkit/testing/TestHooks.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace saverkit;

namespace {

constexpr int antCount = 10000;
constexpr int viewWidth = 1920;
constexpr int viewHeight = 1080;

// A seeded torus colony (its ants never stop) on a store in a temporary folder.
struct Colony {
    explicit Colony(int antSize)
    {
        // The store is pointed at the temporary folder first, before defaults are reset and
        // settings written, and the view is made only once they are in place.
        HostServices::setConfigDirectory(configDir.str());
        TestHooks::resetAllDefaults();
        ScreenSaverDefaults* store = ScreenSaverDefaults::defaultsForModuleWithName("crawlgrid");
        store->setObject(Crawlgrid::version, "version");
        store->setInteger(antSize, "antSize");
        store->setInteger(antCount, "antNumber");
        store->setBool(true, "torusMode");
        store->setBool(false, "viewAnt");
        store->setInteger(1 << 30, "forceDelay");
        store->setInteger(1, "colorMode");
        store->setInteger(256, "colorNumber");
        TestHooks::useFixedClock(1000000000);
        view = std::make_unique<Crawlgrid>();
        view->initWithFrame(makeRect(0, 0, viewWidth, viewHeight), false);
        HostServices::setCurrentContext(&view->canvas()->context());
        // A fixed seed makes random() repeat, so both benchmarks of a pair start their first frame
        // from the same sequence. That frame runs here, outside the timing, and before
        // DirectWalker copies the ants and the board.
        srandom(1);
        view->animateOneFrame();
    }
    ~Colony()
    {
        // The current context belongs to the view's canvas, so it is cleared before the view goes.
        // The temporary folder, a member, outlives this whole body.
        HostServices::setCurrentContext(nullptr);
        view.reset();
        TestHooks::resetAllDefaults();
    }
    TempDir configDir;
    std::unique_ptr<Crawlgrid> view;
};

struct Rgb {
    float r, g, b;
};

// Splits the hue circle into six sectors, with f the position inside one. Hue 0.25 at full
// saturation and brightness gives h = 1.5, sector 1, f = 0.5 and so {0.5, 1, 0}. Hue 1 is taken as
// 0; otherwise it would reach the default case with f = 0 and come out magenta instead of red.
Rgb hsvToRgb(const HSBColor& c)
{
    const float h = (c.hue >= 1 ? 0 : c.hue) * 6;
    const int sector = static_cast<int>(h);
    const float f = h - sector, v = c.brightness, s = c.saturation;
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

// Clamps and rounds each channel to 0..255 under an opaque alpha: {0.5, 1, 0} becomes 0xFF80FF00.
std::uint32_t pack(Rgb c)
{
    auto channel = [](float x) { return static_cast<std::uint32_t>(std::lround(std::clamp(x, 0.0f, 1.0f) * 255)); };
    return 0xFF000000u | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// Moves each channel the given fraction of the way to `other`, which is 1 for white and 0 for
// black: 0.2 moved 0.9 towards 1 is 0.92.
Rgb blend(Rgb a, float fraction, float other)
{
    return {a.r + (other - a.r) * fraction, a.g + (other - a.g) * fraction, a.b + (other - a.b) * fraction};
}

// The same walk as the view's, writing the cell's pixels itself.
class DirectWalker {
public:
    // Ants and board are copied, so the walk leaves the view's own colony alone. Colours, sizes
    // and the canvas are still read through the reference, so the view must outlive the walker.
    explicit DirectWalker(const Crawlgrid& seeded)
        : view(seeded), ants(seeded.ants, seeded.ants + seeded.allocatedAnts),
          board(seeded.board, seeded.board + static_cast<std::size_t>(seeded.width_b) * seeded.height_b)
    {
    }

    void frame()
    {
        // Ants step one after another on the shared board, so a later ant sees cells that earlier
        // ones changed in the same frame.
        for (Ant& ant : ants)
            step(ant);
    }

private:
    // Takes view coordinates with y upwards; view row 0 is buffer row 1079. Nothing is clipped, so
    // the rectangle must lie inside the view.
    void fill(int x, int y, int w, int h, std::uint32_t pixel)
    {
        Canvas& canvas = *view.canvas();
        for (int row = y; row < y + h; ++row)
            std::fill_n(canvas.mutableRow(viewHeight - 1 - row) + x, w, pixel);
    }

    // The amount of detail follows the cell size: up to 3 a plain square, 4 and 5 add the light
    // corner, and from 6 the whole bevel is drawn. The benchmarks' sizes 1 and 6 therefore cost
    // one fill and seven.
    void paint(int px, int py, int state)
    {
        const Rgb base = hsvToRgb(view.colors[state]);
        const int f = view.footSize;
        fill(px, py, f, f, pack(base));
        if (view.antSize <= 3)
            return;
        fill(px, py, 1, 1, pack(blend(base, 0.9f, 1)));
        if (view.antSize <= 5)
            return;
        const std::uint32_t light = pack(blend(base, 0.5f, 1)), dark = pack(blend(base, 0.5f, 0));
        fill(px, py + 1, 1, f - 2, light);
        fill(px + 1, py, f - 2, 1, light);
        fill(px + f - 1, py + 1, 1, f - 2, dark);
        fill(px + 1, py + f - 1, f - 2, 1, dark);
        fill(px + f - 1, py + f - 1, 1, 1, pack(blend(base, 0.9f, 0)));
    }

    void step(Ant& ant)
    {
        std::uint8_t& cell = board[ant.x + static_cast<std::size_t>(ant.y) * view.width_b];
        // The old state is kept by value because `cell` is overwritten below, while the turn must
        // still follow the state the ant found.
        const std::uint8_t state = cell;
        paint(view.offsetX + ant.x * view.antSize, view.offsetY + ant.y * view.antSize, state);
        const std::uint8_t next = static_cast<std::uint8_t>(state + 1);
        // With fewer than 256 colours this test wraps the state, as 7 + 1 = 8 does for 8 colours.
        // With 256 the cast above has already turned 255 + 1 into 0.
        cell = next == view.ncolors ? 0 : next;
        // Adding 3 modulo 4 is a turn back by one, so the ant turns one way or the other and the
        // mask keeps the direction in 0..3, the range of the tables below.
        ant.direction = (ant.direction + (ant.dna[state] ? 1 : 3)) & 3;
        static const int dx[] = {0, 1, 0, -1}, dy[] = {1, 0, -1, 0};
        // The width is added before the remainder because % keeps a negative sign in C++: from x =
        // 0 a step left gives width_b - 1 rather than -1.
        ant.x = (ant.x + dx[ant.direction] + view.width_b) % view.width_b;
        ant.y = (ant.y + dy[ant.direction] + view.height_b) % view.height_b;
    }

    const Crawlgrid& view;
    std::vector<Ant> ants;
    std::vector<std::uint8_t> board;
};

void BM_AntSteps(benchmark::State& state)
{
    Colony colony(static_cast<int>(state.range(0)));
    for (auto _ : state)
        colony.view->animateOneFrame();
    // A frame counts as one step per ant, so the items per second are ant steps per second, in the
    // same unit as the baseline's.
    state.SetItemsProcessed(state.iterations() * antCount);
}

void BM_DirectPixelSteps(benchmark::State& state)
{
    Colony colony(static_cast<int>(state.range(0)));
    DirectWalker walker(*colony.view);
    for (auto _ : state) {
        walker.frame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * antCount);
}

// Each pair runs back to back, so a change of machine load between them skews the ratio less.
BENCHMARK(BM_AntSteps)->Arg(1);
BENCHMARK(BM_DirectPixelSteps)->Arg(1);
BENCHMARK(BM_AntSteps)->Arg(6);
BENCHMARK(BM_DirectPixelSteps)->Arg(6);

// The goal is only part of the printed name; registerRatio receives no limit to check against.
SAVER_BENCH_RATIO("ant steps at cell size 1 vs direct pixels (goal <= 2)", "BM_AntSteps/1", "BM_DirectPixelSteps/1");
SAVER_BENCH_RATIO("ant steps at cell size 6 vs direct pixels (goal <= 3)", "BM_AntSteps/6", "BM_DirectPixelSteps/6");

}  // namespace
