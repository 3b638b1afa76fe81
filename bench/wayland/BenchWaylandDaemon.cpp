// The daemon under a headless sway (org_kde_kwin_idle) against a bare libwayland client that
// waits on the same protocol and maps one black full-screen surface, each under a sway of its
// own with one output of 320 x 240:
//   - CPU time while waiting for idleness, over 20 seconds;
//   - from the compositor's idle event (a key, then the 1 s idle delay) to the daemon's black
//     cover and to Crawlgrid's first frame on the output, against the bare client's black
//     surface up;
//   - from an injected key (wtype) to the desktop back.
// Times are the medians of a few rounds, read back with grim; the ratios divide the daemon's
// by the bare client's.
#include "BenchRatio.h"
#include "ProcessFigures.h"
#include "OwnSessionBus.h"
#include "OwnSway.h"
#include "Process.h"
#include "TempDir.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int width = 320, height = 240;
constexpr auto idleDelay = 1s;

struct Stage {
    Stage()
    {
        if (sway.socket().empty() || bus.address().empty())
            throw std::runtime_error("sway or dbus-daemon did not start");
    }

    // The desktop's white gone (a saver may draw a few white pixels of its own): `drawn` also
    // wants a pixel that is neither black nor white, a saver's frame.
    bool covered(bool drawn) const
    {
        const QImage picture = sway.screenshot();
        if (picture.isNull())
            return false;
        int white = 0;
        bool frame = false;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y) & 0xffffff;
                white += p == 0xffffff;
                frame |= p != 0 && p != 0xffffff;
            }
        return white < width * height / 20 && (frame || !drawn);
    }
    bool uncovered() const
    {
        const QImage picture = sway.screenshot();
        if (picture.isNull())
            return false;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if ((picture.pixel(x, y) & 0xffffff) != 0xffffff)
                    return false;
        return true;
    }

    std::unique_ptr<ChildProcess> start(std::vector<std::string> words)
    {
        std::vector<std::string> env = currentEnvironment();
        env.push_back("SAVERHOST_SAVERS=" SAVER_BUNDLES);
        env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.address());
        env.push_back("WAYLAND_DISPLAY=" + sway.socket());
        env.push_back("XDG_RUNTIME_DIR=" + runtime.str());
        auto process = std::make_unique<ChildProcess>(std::move(words), env);
        std::this_thread::sleep_for(2s);  // past start-up
        return process;
    }
    std::unique_ptr<ChildProcess> startDaemon(const std::string& settings)
    {
        writeFile(config.file("saverhost.ini"), "[General]\nmodule=crawlgrid\n" + settings);
        return start({SAVERHOST_BINARY, "--config-dir", config.str(), "daemon"});
    }
    std::unique_ptr<ChildProcess> startBareClient(std::chrono::milliseconds timeout)
    {
        return start({BARE_IDLE_CLIENT, std::to_string(timeout.count())});
    }

    OwnSessionBus bus;
    OwnSway sway{width, height, bus.address()};
    TempDir config, runtime;
};

// Seconds from `start` until `condition` holds; negative when it did not within `limit`.
template<typename Condition>
double secondsUntil(Clock::time_point start, Condition condition, std::chrono::seconds limit = 20s)
{
    while (!condition()) {
        if (Clock::now() - start > limit)
            return -1;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Rounds of: a key, the idle delay, until the output is covered (by a saver's frame when
// `drawn`); a pause; a key until the desktop is back. `subject` is what is measured, whose
// output says what went wrong when a round does not come to its end.
void coverAndUncover(benchmark::State& state, Stage& stage, ChildProcess& subject, bool drawn, bool timeTheKey,
                     const std::string& figure)
{
    std::vector<double> times;
    for (auto _ : state) {
        stage.sway.pressKey();
        const auto idle = Clock::now() + idleDelay;
        std::this_thread::sleep_until(idle);
        const double up = secondsUntil(idle, [&] { return stage.covered(drawn); });
        std::this_thread::sleep_for(500ms);
        const auto start = Clock::now();
        stage.sway.pressKey();
        const double gone = up < 0 ? -1 : secondsUntil(start, [&] { return stage.uncovered(); });
        if (gone < 0) {
            subject.signal(SIGTERM);
            const std::string said = subject.finish(5000).err;
            state.SkipWithError((std::string(up < 0 ? "never covered" : "never uncovered") + ": " + said).c_str());
            return;
        }
        times.push_back(timeTheKey ? gone : up);
        state.SetIterationTime(times.back());
    }
    bench::reportFigure(figure, 1000 * bench::median(times));
}

void BM_DaemonIdleToFirstFrame(benchmark::State& state)
{
    Stage stage;
    auto daemon = stage.startDaemon("idleDelay=1\n");
    coverAndUncover(state, stage, *daemon, true, false,
                    "Wayland daemon: idle event to Crawlgrid's first frame, ms (median)");
}

// What the user sees first: the daemon's own black, before the saver's process has started.
void BM_DaemonIdleToCover(benchmark::State& state)
{
    Stage stage;
    auto daemon = stage.startDaemon("idleDelay=1\n");
    coverAndUncover(state, stage, *daemon, false, false, "Wayland daemon: idle event to its black cover, ms (median)");
}

void BM_BareClientIdleToSurface(benchmark::State& state)
{
    Stage stage;
    auto client = stage.startBareClient(idleDelay);
    coverAndUncover(state, stage, *client, false, false,
                    "bare Wayland client: idle event to its black surface, ms (median)");
}

void BM_DaemonKeyToDesktop(benchmark::State& state)
{
    Stage stage;
    auto daemon = stage.startDaemon("idleDelay=1\n");
    coverAndUncover(state, stage, *daemon, true, true, "Wayland daemon: key to the desktop back, ms (median)");
}

void BM_BareClientKeyToDesktop(benchmark::State& state)
{
    Stage stage;
    auto client = stage.startBareClient(idleDelay);
    coverAndUncover(state, stage, *client, false, true, "bare Wayland client: key to the desktop back, ms (median)");
}

void BM_WaitingCpu(benchmark::State& state, bool daemonItself)
{
    Stage stage;
    auto process = daemonItself ? stage.startDaemon("idleDelay=600\n") : stage.startBareClient(600s);
    double share = 0;
    for (auto _ : state) {
        const double before = bench::cpuNanoseconds(process->pid());
        const auto start = Clock::now();
        std::this_thread::sleep_for(20s);
        const double cpu = (bench::cpuNanoseconds(process->pid()) - before) / 1e9;
        share = 100 * cpu / std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(std::max(cpu, 1e-6));
    }
    bench::reportFigure(std::string(daemonItself ? "Wayland daemon" : "bare Wayland client")
                            + " waiting 20 s for idleness, CPU % of one core",
                        share);
}

}  // namespace

BENCHMARK(BM_DaemonIdleToFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DaemonIdleToCover)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareClientIdleToSurface)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DaemonKeyToDesktop)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareClientKeyToDesktop)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WaitingCpu, daemon, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WaitingCpu, bare, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

SAVER_BENCH_RATIO("Wayland daemon vs bare client: idle event to the output covered (daemon: Crawlgrid's first frame)",
                  "BM_DaemonIdleToFirstFrame/iterations:5/manual_time",
                  "BM_BareClientIdleToSurface/iterations:5/manual_time");
SAVER_BENCH_RATIO("Wayland daemon vs bare client: idle event to the output black",
                  "BM_DaemonIdleToCover/iterations:5/manual_time",
                  "BM_BareClientIdleToSurface/iterations:5/manual_time");
SAVER_BENCH_RATIO("Wayland daemon vs bare client: key to the desktop back",
                  "BM_DaemonKeyToDesktop/iterations:5/manual_time",
                  "BM_BareClientKeyToDesktop/iterations:5/manual_time");
SAVER_BENCH_RATIO("Wayland daemon vs bare client: CPU while waiting 20 s",
                  "BM_WaitingCpu/daemon/iterations:1/manual_time", "BM_WaitingCpu/bare/iterations:1/manual_time");
