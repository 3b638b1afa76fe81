// What `saverhost run` copies to the screen per frame, against what the frame changed: a
// Crawlgrid frame paints a few cells, and presenting the whole view instead would copy a
// million times more. Shown through the real presenter (a backing store on Qt's offscreen
// platform) at 1920 x 1080.
#include "BenchRatio.h"
#include "FrameDriver.h"
#include "LoadedBundle.h"
#include "TempDir.h"
#include "run/SaverWindow.h"
#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/host/HostServices.h>

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace saverkit;

namespace {

constexpr int width = 1920, height = 1080;

// One Crawlgrid view shown in one window, made once for all benchmarks.
struct Stage {
    Stage()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_present";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
        HostServices::setConfigDirectory(configDir.str());
        srandom(1);
        bundle = std::make_unique<LoadedBundle>(findBundle("crawlgrid"));
        window = std::make_unique<SaverWindow>(false);
        window->setGeometry(0, 0, width, height);
        driver = std::make_unique<FrameDriver>(*bundle, makeRect(0, 0, width, height), false, nullptr);
        window->setCanvas(driver->view().canvas());
        window->show();
        QGuiApplication::processEvents();
        driver->start();
        for (int i = 0; i < 100; ++i)  // past the first frame's full paint
            driver->tick();
        canvas().takeDamage();
    }

    Canvas& canvas() const { return *driver->view().canvas(); }

    TempDir configDir;
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<LoadedBundle> bundle;
    std::unique_ptr<SaverWindow> window;
    std::unique_ptr<FrameDriver> driver;
};

Stage& stage()
{
    static Stage s;
    return s;
}

std::vector<std::uint32_t> snapshot(const Canvas& canvas)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < canvas.height(); ++y)
        pixels.insert(pixels.end(), canvas.row(y), canvas.row(y) + canvas.width());
    return pixels;
}

void BM_PresentDamage(benchmark::State& state)
{
    Stage& s = stage();
    for (auto _ : state) {
        s.driver->tick();
        s.window->present(s.canvas().takeDamage());
    }
}
BENCHMARK(BM_PresentDamage);

void BM_PresentWholeView(benchmark::State& state)
{
    Stage& s = stage();
    for (auto _ : state) {
        s.driver->tick();
        s.canvas().takeDamage();
        s.window->present({PixelRect{0, 0, width, height}});
    }
}
BENCHMARK(BM_PresentWholeView);

SAVER_BENCH_RATIO("crawlgrid frame presented by damage vs whole view (time)", "BM_PresentDamage",
                  "BM_PresentWholeView");

// Presented and changed pixels over a run of frames: counts, reported as figures.
void BM_PresentedAgainstChangedPixels(benchmark::State& state)
{
    Stage& s = stage();
    long presented = 0, changed = 0, frames = 0;
    for (auto _ : state) {
        const std::vector<std::uint32_t> before = snapshot(s.canvas());
        s.driver->tick();
        const std::vector<std::uint32_t> after = snapshot(s.canvas());
        for (std::size_t p = 0; p < before.size(); ++p)
            changed += before[p] != after[p];
        for (const PixelRect& r : s.canvas().takeDamage())
            presented += long(r.width) * r.height;
        ++frames;
    }
    if (changed == 0) {
        state.SkipWithError("the frames changed no pixel");
        return;
    }
    bench::reportFigure("crawlgrid frame: pixels presented per pixel changed", double(presented) / changed);
    bench::reportFigure("crawlgrid frame: pixels presented per frame", double(presented) / frames);
}
BENCHMARK(BM_PresentedAgainstChangedPixels)->Iterations(200);

}  // namespace
