#include "RasteriserThreads.h"

#include "EndingSignals.h"
#include "FrameDriver.h"
#include "LoadedBundle.h"
#include "MemoryLimit.h"
#include "RasteriserThreadCache.h"
#include <saverkit/Clock.h>
#include <saverkit/OpenGLView.h>
#include <saverkit/Screen.h>
#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/HostServices.h>
#include <saverkit/host/OpenGLLibrary.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace saverkit;

namespace {

enum class Renderer : int { NoOpenGL, Hardware, Software, Failed };

struct Probe {
    Renderer renderer = Renderer::Failed;
    // CPU of the whole child (the rasteriser's threads too) per timed frame: unlike wall time,
    // what other processes on the machine do does not inflate it.
    double cpuSecondsPerFrame = 0;
};

constexpr int kWarmUpFrames = 2;  // GL set-up, texture upload, the first shader compiles
constexpr int kTimedFrames = 6;
// A child stuck in the driver (as with too many threads under a memory limit) is given up.
constexpr int kProbeTimeoutMs = 5000;

bool isSoftware(const std::string& renderer)
{
    return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
}

void drawFrame(FrameDriver& driver, OpenGLContext& context, long frame)
{
    HostServices::setClockFrame(frame);
    driver.tick();
    context.makeCurrentContext();
    finishOpenGL();
}

// In the child: frames of the view with `threads` rasteriser threads, reported through `fd`.
[[noreturn]] void probeInChild(int fd, const LoadedBundle& bundle, int width, int height, double fps, int threads,
                               double budget)
{
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    // A quit signal (Ctrl-C reaches the whole process group) ends the probe at once; the
    // parent's handlers would only tell the parent.
    for (int quit : endingSignals)
        signal(quit, SIG_DFL);
    // What the view says (settings, textures) the real run says again.
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    Probe probe;
    try {
        HostServices::useVirtualClock(fps);
        const Rect frame = makeRect(0, 0, width, height);
        HostServices::setScreens({Screen(0, frame)});
        Window window(Screen::mainScreen());
        FrameDriver driver(bundle, frame, false, &window);
        OpenGLView* gl = driver.openGLSubview();
        OpenGLContext* context = gl ? gl->openGLContext() : nullptr;
        if (!gl) {
            probe.renderer = Renderer::NoOpenGL;
        } else if (context && context->isValid()) {
            driver.start();
            context->makeCurrentContext();
            probe.renderer = isSoftware(currentOpenGLRenderer()) ? Renderer::Software : Renderer::Hardware;
            long n = 0;
            for (; probe.renderer == Renderer::Software && n < kWarmUpFrames; ++n)
                drawFrame(driver, *context, n);
            const double start = RasteriserThreadCache::processCpuSeconds();
            double used = 0;
            int timed = 0;
            // Stops early once the frames clearly take too long, even with every thread.
            while (probe.renderer == Renderer::Software && timed < kTimedFrames
                   && used <= budget * threads * kTimedFrames) {
                drawFrame(driver, *context, n++);
                ++timed;
                used = RasteriserThreadCache::processCpuSeconds() - start;
            }
            probe.cpuSecondsPerFrame = timed ? used / timed : 0;
        }
    } catch (...) {
        probe.renderer = Renderer::Failed;
    }
    [[maybe_unused]] const ssize_t written = write(fd, &probe, sizeof probe);
    _exit(0);
}

Probe probeWith(const LoadedBundle& bundle, int width, int height, double fps, int threads, double budget)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return {};
    }
    if (child == 0) {
        close(fds[0]);
        probeInChild(fds[1], bundle, width, height, fps, threads, budget);
    }
    close(fds[1]);
    Probe probe;
    pollfd result{fds[0], POLLIN, 0};
    int ready = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeTimeoutMs);
    do {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        ready = poll(&result, 1, int(std::max<long long>(left.count(), 0)));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0 || read(fds[0], &probe, sizeof probe) != ssize_t(sizeof probe))
        probe = Probe{};
    close(fds[0]);
    if (ready <= 0)
        kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    return probe;
}

int setCount(int threads)
{
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    return threads;
}

bool mayChoose(int width, int height, double framesPerSecond)
{
    const char* userCount = std::getenv("LP_NUM_THREADS");
    return !(userCount && *userCount) && width > 0 && height > 0 && framesPerSecond > 0;
}

int cores()
{
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

struct Measured {
    int threads = 0;  // 0: leave the driver alone
    double cpuSecondsPerFrame = 0;
    bool keep = false;  // a count the driver gave: worth keeping
};

// The fewest threads whose frame, its CPU time shared out between them, takes at most 70 % of
// the period: the rest is for showing the frame and for whatever else runs.
Measured measure(const LoadedBundle& bundle, int width, int height, double framesPerSecond)
{
    const double budget = 0.7 / framesPerSecond;
    for (int threads = 1, held = 0;;) {
        const Probe probe = probeWith(bundle, width, height, framesPerSecond, threads, budget);
        if (probe.renderer == Renderer::NoOpenGL || probe.renderer == Renderer::Hardware)
            return {0, 0, true};
        // The driver cannot have that many (or any) here: the most that worked, else one,
        // with which it fails cleanly. Not kept: the next start tries again.
        if (probe.renderer == Renderer::Failed)
            return {held ? held : 1, 0, false};
        held = threads;
        const double secondsPerFrame = probe.cpuSecondsPerFrame / threads;
        if (secondsPerFrame <= budget || threads >= cores())
            return {threads, probe.cpuSecondsPerFrame, true};
        // Frames split about evenly between the threads: go straight to a count that should
        // hold the rate, and on from there should it not.
        int next = threads * 2;
        while (next < cores() && probe.cpuSecondsPerFrame / next > budget)
            next *= 2;
        threads = std::min(next, cores());
    }
}

}  // namespace

namespace RasteriserThreads {

Choice chooseForFrameRate(const LoadedBundle& bundle, int width, int height, double framesPerSecond)
{
    if (!mayChoose(width, height, framesPerSecond))
        return {};
    if (MemoryLimit::isSet())
        return {boundForMemory(width, height, framesPerSecond), {}};
    if (const std::string key = RasteriserThreadCache::keyFor(bundle, width, height, framesPerSecond);
        const std::optional<int> kept = RasteriserThreadCache::kept(key))
        return {*kept > 0 ? setCount(*kept) : 0, key};
    const Measured measured = measure(bundle, width, height, framesPerSecond);
    // Keyed by the settings as the probe's view left them: a first run stores its defaults.
    const std::string key = RasteriserThreadCache::keyFor(bundle, width, height, framesPerSecond);
    if (measured.keep)
        RasteriserThreadCache::keep(key, measured.threads, measured.cpuSecondsPerFrame);
    return {measured.threads > 0 ? setCount(measured.threads) : 0, measured.keep ? key : std::string()};
}

int boundForMemory(int width, int height, double framesPerSecond)
{
    if (!mayChoose(width, height, framesPerSecond) || !MemoryLimit::isSet())
        return 0;
    return setCount(0);
}

}  // namespace RasteriserThreads
