#include "RasteriserThreads.h"

#include "BundleLoader.h"
#include "EndingSignals.h"
#include "FrameDriver.h"
#include "MemoryLimit.h"
#include <saverkit/Clock.h>
#include <saverkit/OpenGLView.h>
#include <saverkit/Screen.h>
#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/HostServices.h>

#include <GL/gl.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
    double secondsPerFrame = 0;
};

constexpr int kWarmUpFrames = 2;  // GL set-up, texture upload, the first shader compiles
constexpr int kTimedFrames = 6;
// A child stuck in the driver (as with too many threads under a memory limit) is given up.
constexpr int kProbeTimeoutMs = 5000;

bool isSoftware(const char* renderer)
{
    return std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe");
}

void drawFrame(FrameDriver& driver, OpenGLContext& context, long frame)
{
    HostServices::setClockFrame(frame);
    driver.tick();
    context.makeCurrentContext();
    glFinish();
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
            const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            probe.renderer = name && isSoftware(name) ? Renderer::Software : Renderer::Hardware;
            long n = 0;
            for (; probe.renderer == Renderer::Software && n < kWarmUpFrames; ++n)
                drawFrame(driver, *context, n);
            const auto start = std::chrono::steady_clock::now();
            double elapsed = 0;
            int timed = 0;
            // Stops early once the frames clearly take too long.
            while (probe.renderer == Renderer::Software && timed < kTimedFrames && elapsed <= budget * kTimedFrames) {
                drawFrame(driver, *context, n++);
                ++timed;
                elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            probe.secondsPerFrame = timed ? elapsed / timed : 0;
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

}  // namespace

namespace RasteriserThreads {

int chooseForFrameRate(const LoadedBundle& bundle, int width, int height, double framesPerSecond)
{
    if (!mayChoose(width, height, framesPerSecond))
        return 0;
    if (MemoryLimit::isSet())
        return boundForMemory(width, height, framesPerSecond);
    // Most of the period, not all: the rest is for showing the frame and for whatever else runs.
    const double budget = 0.7 / framesPerSecond;
    for (int threads = 1, held = 0;;) {
        const Probe probe = probeWith(bundle, width, height, framesPerSecond, threads, budget);
        if (probe.renderer == Renderer::NoOpenGL || probe.renderer == Renderer::Hardware)
            return 0;
        // The driver cannot have that many (or any) here: the most that worked, else one,
        // with which it fails cleanly.
        if (probe.renderer == Renderer::Failed)
            return setCount(held ? held : 1);
        held = threads;
        if (probe.secondsPerFrame <= budget || threads >= cores())
            return setCount(threads);
        // Frames split about evenly between the threads: go straight to a count that should
        // hold the rate, and on from there should it not.
        int next = threads * 2;
        while (next < cores() && probe.secondsPerFrame * threads / next > budget)
            next *= 2;
        threads = std::min(next, cores());
    }
}

int boundForMemory(int width, int height, double framesPerSecond)
{
    if (!mayChoose(width, height, framesPerSecond) || !MemoryLimit::isSet())
        return 0;
    return setCount(0);
}

}  // namespace RasteriserThreads
