// One DrawGLScene frame at 1920 x 1080 in each colour mode, headless on Mesa's software
// renderer, against a frame that only clears and flushes the same context; and the time from
// loading the bundle to its first drawn frame. Every frame ends with glFinish, so that the
// rasteriser's work is counted rather than queued.

#include "BenchRatio.h"
#include "TempDir.h"

#include "AstrowhirlView.h"

#include "ModuleExport.h"
#include "OpenGLView.h"
#include "ScreenSaverDefaults.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int viewWidth = 1920;
constexpr int viewHeight = 1080;

// The settings store in a temporary folder, first-run defaults.
struct TemporaryStore {
    TemporaryStore()
    {
        ScreenSaverDefaults::setConfigDirectory(folder.str());
        ScreenSaverDefaults::resetAllForTests();
    }
    TempDir folder;
};

// A started view of the built bundle's resources, after its first frame (the GL set-up).
struct StartedView {
    explicit StartedView(int colorMode)
    {
        AstrowhirlView::setBundlePathForTests(ASTROWHIRL_BUNDLE);
        view.initWithFrame(makeRect(0, 0, viewWidth, viewHeight), false);
        view.colorMode = colorMode;
        view.startAnimation();
        view.animateOneFrame();
        glFinish();
    }
    TemporaryStore store;
    AstrowhirlView view;
};

void BM_ClearAndFlush(benchmark::State& state)
{
    StartedView started(0);
    OpenGLContext* context = started.view._view->openGLContext();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        context->flushBuffer();
        glFinish();
    }
}

void BM_DrawGLScene(benchmark::State& state)
{
    StartedView started(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        started.view.DrawGLScene();
        glFinish();
    }
}

// dlopen of the bundle's library, the factory, creation, start and the first frame, drawn to
// the end; the view is destroyed and the library closed outside the timing.
double loadToFirstFrameMs()
{
    std::string library = std::string(ASTROWHIRL_BUNDLE) + "/libAstrowhirl.so";
    auto start = std::chrono::steady_clock::now();
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return -1;
    auto create = reinterpret_cast<SaverCreateViewFunction>(dlsym(handle, SAVER_FACTORY_SYMBOL));
    ScreenSaverView* view = create ? create("AstrowhirlView") : nullptr;
    if (view && view->initWithFrame(makeRect(0, 0, viewWidth, viewHeight), false)) {
        view->startAnimation();
        view->animateOneFrame();
        glFinish();
    }
    auto end = std::chrono::steady_clock::now();
    delete view;
    dlclose(handle);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Registered first, so that its first load is also the process's first use of the GL driver.
void BM_LoadBundleToFirstFrame(benchmark::State& state)
{
    TemporaryStore store;
    AstrowhirlView::setBundlePathForTests("");
    double first = -1, total = 0;
    int later = 0;
    for (auto _ : state) {
        double ms = loadToFirstFrameMs();
        if (first < 0) {
            first = ms;
        } else {
            total += ms;
            ++later;
        }
    }
    bench::reportFigure("bundle load to first frame, first in process (ms)", first);
    if (later > 0)
        bench::reportFigure("bundle load to first frame, again (ms)", total / later);
}

}  // namespace

BENCHMARK(BM_LoadBundleToFirstFrame)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearAndFlush)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawGLScene)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

SAVER_BENCH_RATIO("DrawGLScene 1920x1080 colour mode 0 vs clear and flush", "BM_DrawGLScene/0", "BM_ClearAndFlush");
SAVER_BENCH_RATIO("DrawGLScene 1920x1080 colour mode 1 vs clear and flush", "BM_DrawGLScene/1", "BM_ClearAndFlush");
SAVER_BENCH_RATIO("DrawGLScene 1920x1080 colour mode 2 vs clear and flush", "BM_DrawGLScene/2", "BM_ClearAndFlush");
