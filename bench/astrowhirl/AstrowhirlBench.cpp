// One DrawGLScene frame at 1920 x 1080 in each colour mode, headless on Mesa's software
// renderer, against a frame that only clears and flushes the same context; and the time from
// loading the bundle to its first drawn frame. Every frame ends with glFinish, so that the
// rasteriser's work is counted rather than queued.

#include "BenchRatio.h"
#include "TempDir.h"

#include "AstrowhirlView.h"

#include <saverkit/ModuleExport.h>
#include <saverkit/OpenGLView.h>
#include <saverkit/host/HostServices.h>
#include <saverkit/testing/TestHooks.h>

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace saverkit;

namespace {

constexpr int viewWidth = 1920;
constexpr int viewHeight = 1080;

// The settings store in a temporary folder, first-run defaults.
struct TemporaryStore {
    TemporaryStore()
    {
        HostServices::setConfigDirectory(folder.str());
        TestHooks::resetAllDefaults();
    }
    TempDir folder;
};

// Whether the current GL context's 1920 x 1080 picture holds a pixel that is not black.
bool somethingDrawn()
{
    std::vector<std::uint8_t> pixels(std::size_t(viewWidth) * viewHeight * 4);
    glReadPixels(0, 0, viewWidth, viewHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        if (pixels[i] | pixels[i + 1] | pixels[i + 2])
            return true;
    return false;
}

// A started view of the built bundle's resources, after its first frame (the GL set-up).
struct StartedView {
    explicit StartedView(int colorMode)
    {
        AstrowhirlView::setBundlePathForTests(ASTROWHIRL_BUNDLE);
        created = view.initWithFrame(makeRect(0, 0, viewWidth, viewHeight), false) && view._view
            && view._view->openGLContext();
        if (!created)
            return;
        view.colorMode = colorMode;
        view.startAnimation();
        view.animateOneFrame();
        glFinish();
        drew = somethingDrawn();
    }
    // Fails the benchmark unless the view was made and its first frame drew stars.
    bool ready(benchmark::State& state) const
    {
        if (!created)
            state.SkipWithError("no view or no GL context");
        else if (!drew)
            state.SkipWithError("the first frame drew nothing");
        return created && drew;
    }
    TemporaryStore store;
    AstrowhirlView view;
    bool created = false, drew = false;
};

void BM_ClearAndFlush(benchmark::State& state)
{
    StartedView started(0);
    if (!started.ready(state))
        return;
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
    if (!started.ready(state))
        return;
    for (auto _ : state) {
        started.view.DrawGLScene();
        glFinish();
    }
}

// dlopen of the bundle's library, the factory, creation, start and the first frame, drawn to
// the end; the check that it drew, the view's destruction and the library's closing are
// outside the timing. Nothing, and `problem` says why, when any step failed.
std::optional<double> loadToFirstFrameMs(std::string& problem)
{
    std::string library = std::string(ASTROWHIRL_BUNDLE) + "/libAstrowhirl.so";
    auto start = std::chrono::steady_clock::now();
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        problem = std::string("cannot load the bundle: ") + dlerror();
        return std::nullopt;
    }
    auto create = reinterpret_cast<SaverCreateViewFunction>(dlsym(handle, SAVER_FACTORY_SYMBOL));
    ScreenSaverView* view = create ? create("AstrowhirlView") : nullptr;
    const bool created = view && view->initWithFrame(makeRect(0, 0, viewWidth, viewHeight), false);
    if (created) {
        view->startAnimation();
        view->animateOneFrame();
        glFinish();
    }
    auto end = std::chrono::steady_clock::now();
    if (!created)
        problem = "the bundle made no view";
    else if (!somethingDrawn())
        problem = "the first frame drew nothing";
    delete view;
    dlclose(handle);
    if (!problem.empty())
        return std::nullopt;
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
        std::string problem;
        const std::optional<double> measured = loadToFirstFrameMs(problem);
        if (!measured) {
            state.SkipWithError(problem.c_str());
            return;
        }
        const double ms = *measured;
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
