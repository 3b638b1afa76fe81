// The daemon against a bare X client that waits for the same server events and maps or unmaps
// plain windows, each on an Xvfb of its own with two monitors of 640 x 480:
//   - CPU time while waiting for idleness, over 20 seconds (a third of a minute: the share of a
//     core does not change with the span, and the whole benchmark stays short);
//   - from the server's idle event (forced, so it comes at a known instant) to Crawlgrid's
//     first frame on every monitor, against the bare client's windows up on every monitor: a
//     forced idleness gives the daemon no notice, so its saver's process starts at the event;
//   - the same from the end of a short idle delay that runs out by itself after a key: the
//     daemon has made the saver's process ready before it;
//   - from a synthetic key press (XTest) to the desktop back on every monitor.
// Times are the medians of a few rounds; the ratios divide the daemon's by the bare client's.
#include "BareClient.h"
#include "BenchRatio.h"
#include "OwnSessionBus.h"
#include "OwnXServer.h"
#include "Process.h"
#include "ProcessFigures.h"
#include "TempDir.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr unsigned long desktopColour = 0x123456;

// An Xvfb with two monitors and a desktop window in an unusual colour, watched through a
// connection of the benchmark's own.
struct Stage {
    Stage()
    {
        if (server.display().empty() || bus.address().empty())
            throw std::runtime_error("Xvfb or dbus-daemon did not start");
        setenv("DISPLAY", server.display().c_str(), 1);
        for (const char* m : {"LEFT 640/169x480/127+0+0 screen", "RIGHT 640/169x480/127+640+0 none"})
            if (runShell(std::string("xrandr --setmonitor ") + m).status != 0)
                throw std::runtime_error("xrandr --setmonitor failed");
        display = XOpenDisplay(nullptr);
        const int screen = DefaultScreen(display);
        const Window desktop = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1280, 480, 0,
                                                   desktopColour, desktopColour);
        XMapWindow(display, desktop);
        XSync(display, False);
    }
    ~Stage() { XCloseDisplay(display); }

    // Every monitor shows something other than the desktop: `drawn` also wants a pixel that is
    // neither black nor the desktop's (a saver's frame), else black or anything will do.
    bool covered(bool drawn)
    {
        for (const Monitor& m : monitors) {
            XImage* image = XGetImage(display, DefaultRootWindow(display), m.x, m.y, unsigned(m.width),
                                      unsigned(m.height), AllPlanes, ZPixmap);
            if (!image)
                return false;
            bool desktop = false, frame = false;
            for (int y = 0; y < m.height && !desktop; ++y)
                for (int x = 0; x < m.width; ++x) {
                    const unsigned long p = XGetPixel(image, x, y) & 0xffffff;
                    desktop |= p == desktopColour;
                    frame |= p != 0 && p != desktopColour;
                }
            XDestroyImage(image);
            if (desktop || (drawn && !frame))
                return false;
        }
        return true;
    }
    bool uncovered()
    {
        for (const Monitor& m : monitors) {
            XImage* image = XGetImage(display, DefaultRootWindow(display), m.x, m.y, unsigned(m.width),
                                      unsigned(m.height), AllPlanes, ZPixmap);
            if (!image)
                return false;
            bool other = false;
            for (int y = 0; y < m.height && !other; ++y)
                for (int x = 0; x < m.width; ++x)
                    other |= (XGetPixel(image, x, y) & 0xffffff) != desktopColour;
            XDestroyImage(image);
            if (other)
                return false;
        }
        return true;
    }

    // The server's idle event, now.
    void becomeIdle()
    {
        XForceScreenSaver(display, ScreenSaverActive);
        XFlush(display);
    }
    void pressKey()
    {
        const KeyCode space = XKeysymToKeycode(display, XK_space);
        XTestFakeKeyEvent(display, space, True, 0);
        XTestFakeKeyEvent(display, space, False, 0);
        XFlush(display);
    }

    OwnXServer server{"1280x480"};
    OwnSessionBus bus;
    TempDir config;
    Display* display = nullptr;
};

template<typename Condition>
double secondsUntil(Clock::time_point start, Condition condition, std::chrono::seconds limit = 20s)
{
    while (!condition()) {
        if (Clock::now() - start > limit)
            throw std::runtime_error("timed out");
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Resident memory from /proc/PID/status, in MB.
double residentMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

std::unique_ptr<ChildProcess> startDaemon(Stage& stage, const std::string& settings)
{
    writeFile(stage.config.file("saverhost.ini"), "[General]\nmodule=crawlgrid\n" + settings);
    std::vector<std::string> env = currentEnvironment();
    env.push_back("SAVERHOST_SAVERS=" SAVER_BUNDLES);
    env.push_back("DBUS_SESSION_BUS_ADDRESS=" + stage.bus.address());
    auto daemon = std::make_unique<ChildProcess>(
        std::vector<std::string>{SAVERHOST_BINARY, "--config-dir", stage.config.str(), "daemon"}, env);
    std::this_thread::sleep_for(2s);  // past start-up
    return daemon;
}

// Rounds of: the idle event until the screen is covered (by a saver's frame when `drawn`), a
// pause, then a key press until the desktop is back. `answer` runs after each event sent, for
// a client that must read it. The idle event is forced, or with `idleDelay` it comes when
// that delay after a key has run out.
void coverAndUncover(benchmark::State& state, Stage& stage, bool drawn, bool timeTheKey,
                     const std::function<void()>& answer, const std::string& figure,
                     std::chrono::seconds idleDelay = 0s)
{
    std::vector<double> times;
    for (auto _ : state) {
        auto start = Clock::now();
        if (idleDelay > 0s) {
            stage.pressKey();
            start = Clock::now() + idleDelay;
        } else {
            stage.becomeIdle();
        }
        answer();
        // Looking at the screen only from then on, so as not to load the server meanwhile.
        std::this_thread::sleep_until(start - 5ms);
        const double up = secondsUntil(start, [&] { return stage.covered(drawn); });
        std::this_thread::sleep_for(500ms);
        start = Clock::now();
        stage.pressKey();
        answer();
        const double gone = secondsUntil(start, [&] { return stage.uncovered(); });
        times.push_back(timeTheKey ? gone : up);
        state.SetIterationTime(times.back());
        std::this_thread::sleep_for(500ms);
    }
    bench::reportFigure(figure, 1000 * bench::median(times));
}

void BM_DaemonIdleToFirstFrame(benchmark::State& state)
{
    Stage stage;
    auto daemon = startDaemon(stage, "idleDelay=600\n");
    coverAndUncover(
        state, stage, true, false, [] {},
        "daemon: idle event to Crawlgrid's first frame on both monitors, ms (median)");
}

void BM_BareClientIdleToWindows(benchmark::State& state)
{
    Stage stage;
    BareClient client;
    coverAndUncover(
        state, stage, false, false, [&] { client.answerOne(); },
        "bare X client: idle event to its windows on both monitors, ms (median)");
}

constexpr auto shortIdleDelay = 2s;

void BM_DaemonIdleDelayToFirstFrame(benchmark::State& state)
{
    Stage stage;
    auto daemon = startDaemon(stage, "idleDelay=" + std::to_string(shortIdleDelay.count()) + "\n");
    coverAndUncover(
        state, stage, true, false, [] {},
        "daemon: end of the idle delay to Crawlgrid's first frame on both monitors, ms (median)", shortIdleDelay);
}

void BM_BareClientIdleDelayToWindows(benchmark::State& state)
{
    Stage stage;
    BareClient client(int(shortIdleDelay.count()));
    coverAndUncover(
        state, stage, false, false, [&] { client.answerOne(); },
        "bare X client: end of the idle delay to its windows on both monitors, ms (median)", shortIdleDelay);
}

void BM_DaemonKeyToDesktop(benchmark::State& state)
{
    Stage stage;
    auto daemon = startDaemon(stage, "idleDelay=600\n");
    coverAndUncover(
        state, stage, true, true, [] {}, "daemon: key press to the desktop back, ms (median)");
}

void BM_BareClientKeyToDesktop(benchmark::State& state)
{
    Stage stage;
    BareClient client;
    coverAndUncover(
        state, stage, false, true, [&] { client.answerOne(); },
        "bare X client: key press to the desktop back, ms (median)");
}

// CPU while nothing happens: the daemon waiting for idleness against a bare client blocked on
// the same server notice, side by side on one server, over the same 20 seconds.
void BM_WaitingCpu(benchmark::State& state, bool daemonItself)
{
    Stage stage;
    // The bare client is a program of its own, so that its memory is its own, not a copy of
    // this process's.
    std::unique_ptr<ChildProcess> waiting = daemonItself
        ? startDaemon(stage, "idleDelay=600\n")
        : std::make_unique<ChildProcess>(std::vector<std::string>{BARE_IDLE_CLIENT}, currentEnvironment());
    if (!daemonItself)
        std::this_thread::sleep_for(2s);  // past start-up
    const pid_t pid = waiting->pid();
    // A process that is gone uses no CPU: its 0 % would be no measurement.
    const auto alive = [&] { return waiting->running(); };
    double share = 0;
    double resident = 0;
    for (auto _ : state) {
        if (!alive()) {
            state.SkipWithError(daemonItself ? "the daemon ended before the wait" : "the bare client ended");
            break;
        }
        const double before = bench::cpuNanoseconds(pid);
        const auto start = Clock::now();
        std::this_thread::sleep_for(20s);
        const double cpu = (bench::cpuNanoseconds(pid) - before) / 1e9;
        if (!alive()) {
            state.SkipWithError(daemonItself ? "the daemon ended during the wait" : "the bare client ended");
            break;
        }
        share = 100 * cpu / std::chrono::duration<double>(Clock::now() - start).count();
        resident = residentMegabytes(pid);
        // At least a microsecond, so that a ratio to it is a number.
        state.SetIterationTime(std::max(cpu, 1e-6));
    }
    static double daemonResident = 0;
    const char* const residentRatio = "daemon vs bare X client: RSS while waiting";
    if (state.error_occurred()) {
        if (!daemonItself)
            bench::reportFailure(residentRatio, "the bare client did not wait");
        return;
    }
    const std::string who = daemonItself ? "daemon" : "bare X client";
    bench::reportFigure(who + " waiting 20 s for idleness, CPU % of one core", share);
    bench::reportFigure(who + " waiting for idleness, RSS MB", resident);
    if (daemonItself)
        daemonResident = resident;
    else if (daemonResident > 0)
        bench::reportFigure(residentRatio, daemonResident / resident);
    else
        bench::reportFailure(residentRatio, "the daemon did not wait");
}

}  // namespace

BENCHMARK(BM_DaemonIdleToFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareClientIdleToWindows)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DaemonIdleDelayToFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareClientIdleDelayToWindows)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DaemonKeyToDesktop)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareClientKeyToDesktop)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WaitingCpu, daemon, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WaitingCpu, bare, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

SAVER_BENCH_RATIO("daemon vs bare X client: idle event to the screen covered (daemon: Crawlgrid's first frame)",
                  "BM_DaemonIdleToFirstFrame/iterations:5/manual_time",
                  "BM_BareClientIdleToWindows/iterations:5/manual_time");
SAVER_BENCH_RATIO("daemon vs bare X client: end of a 2 s idle delay to the screen covered (daemon: Crawlgrid's "
                  "first frame, its process made ready before)",
                  "BM_DaemonIdleDelayToFirstFrame/iterations:5/manual_time",
                  "BM_BareClientIdleDelayToWindows/iterations:5/manual_time");
SAVER_BENCH_RATIO("daemon vs bare X client: key press to the desktop back",
                  "BM_DaemonKeyToDesktop/iterations:5/manual_time",
                  "BM_BareClientKeyToDesktop/iterations:5/manual_time");
SAVER_BENCH_RATIO("daemon vs bare X client: CPU while waiting 20 s", "BM_WaitingCpu/daemon/iterations:1/manual_time",
                  "BM_WaitingCpu/bare/iterations:1/manual_time");
