// How fast saverhost starts, and how small it waits, side by side with bare programs doing the
// same work in the same run:
//   - `saverhost --version`, start to exit, against a Qt Core program printing a line;
//   - `saverhost run crawlgrid --window`, start to the first image its X server receives,
//     against a bare X client mapping a window and putting one image (each on an Xvfb of the
//     benchmark's own, the server's RECORD extension telling when the image arrives);
//   - Astrowhirl's second `run --window`, start to first frame, taking the rasteriser-thread
//     count its first start measured and kept, against a start with LP_NUM_THREADS given;
//   - the daemon's resident memory while it waits for idleness (Xvfb and session bus of its own).
#include "BenchRatio.h"
#include "ImagePutCounter.h"
#include "OwnSessionBus.h"
#include "OwnXServer.h"
#include "Process.h"
#include "TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::vector<std::string> hostEnvironment()
{
    std::vector<std::string> env = currentEnvironment();
    env.push_back("SAVERHOST_SAVERS=" SAVER_BUNDLES);
    return env;
}

// Start to exit of a program that ends by itself with status 0.
void startToExit(benchmark::State& state, const std::vector<std::string>& words)
{
    for (auto _ : state) {
        ChildProcess program(words, hostEnvironment());
        const ProcessResult result = program.finish(10000);
        if (result.status != 0) {
            state.SkipWithError((words[0] + " ended with status " + std::to_string(result.status)).c_str());
            return;
        }
    }
}

void BM_VersionWall(benchmark::State& state)
{
    startToExit(state, {SAVERHOST_BINARY, "--version"});
}
BENCHMARK(BM_VersionWall)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_QtCoreLineWall(benchmark::State& state)
{
    startToExit(state, {QT_CORE_LINE});
}
BENCHMARK(BM_QtCoreLineWall)->UseRealTime()->Unit(benchmark::kMillisecond);

// Seconds from the start of `words` to the first image put to a fresh X server; the program is
// ended after it. Nothing, and the benchmark fails, when no image came.
std::optional<double> firstImageSeconds(benchmark::State& state, const std::vector<std::string>& words,
                                        const std::vector<std::string>& extraEnvironment, const TempDir& config)
{
    OwnXServer server("1280x1024");
    const ImagePutCounter puts(server.display());
    if (server.display().empty() || !puts.isCounting()) {
        state.SkipWithError(("no X server to count images on: " + server.problem()).c_str());
        return std::nullopt;
    }
    std::vector<std::string> env = extraEnvironment;
    for (const std::string& variable : hostEnvironment())
        env.push_back(variable);
    env.push_back("DISPLAY=" + server.display());
    env.push_back("SAVERHOST_CONFIG_DIR=" + config.str());
    const auto start = Clock::now();
    ChildProcess program(words, env);
    while (puts.count() == 0 && Clock::now() - start < 20s && program.running())
        std::this_thread::yield();
    const auto firstImage = Clock::now();
    if (puts.count() == 0) {
        state.SkipWithError((words[0] + " put no image in 20 s").c_str());
        return std::nullopt;
    }
    return std::chrono::duration<double>(firstImage - start).count();
}

// Each round a start of its own; `warmUp` starts run before the rounds, untimed.
void startToFirstImage(benchmark::State& state, const std::vector<std::string>& words,
                       const std::vector<std::string>& extraEnvironment = {}, int warmUp = 0)
{
    const TempDir config;
    for (int i = 0; i < warmUp; ++i)
        if (!firstImageSeconds(state, words, extraEnvironment, config))
            return;
    for (auto _ : state) {
        const std::optional<double> seconds = firstImageSeconds(state, words, extraEnvironment, config);
        if (!seconds)
            return;
        state.SetIterationTime(*seconds);
    }
}

void BM_RunWindowFirstFrame(benchmark::State& state)
{
    startToFirstImage(state, {SAVERHOST_BINARY, "run", "crawlgrid", "--window", "--seed", "1"});
}
BENCHMARK(BM_RunWindowFirstFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BareWindowFirstImage(benchmark::State& state)
{
    startToFirstImage(state, {BARE_WINDOW});
}
BENCHMARK(BM_BareWindowFirstImage)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first start measures and keeps the count (and writes the first-run settings): it is not
// timed with the others.
void BM_AstrowhirlSecondStart(benchmark::State& state)
{
    const TempDir cache;
    startToFirstImage(state, {SAVERHOST_BINARY, "run", "astrowhirl", "--window", "--seed", "1"},
                      {"XDG_CACHE_HOME=" + cache.str(), "LP_NUM_THREADS="}, 1);
}
BENCHMARK(BM_AstrowhirlSecondStart)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AstrowhirlThreadsGiven(benchmark::State& state)
{
    startToFirstImage(state, {SAVERHOST_BINARY, "run", "astrowhirl", "--window", "--seed", "1"}, {"LP_NUM_THREADS=1"});
}
BENCHMARK(BM_AstrowhirlThreadsGiven)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// Resident kilobytes of a process, from /proc; 0 when it is gone.
long residentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

void BM_DaemonWaitingResident(benchmark::State& state)
{
    OwnXServer server("1280x1024");
    OwnSessionBus bus;
    if (server.display().empty() || bus.address().empty()) {
        state.SkipWithError("Xvfb or dbus-daemon did not start");
        return;
    }
    TempDir config;
    writeFile(config.file("saverhost.ini"), "[General]\nmodule=crawlgrid\nidleDelay=600\n");
    std::vector<std::string> env = hostEnvironment();
    env.push_back("DISPLAY=" + server.display());
    env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.address());
    double megabytes = 0;
    for (auto _ : state) {
        ChildProcess daemon({SAVERHOST_BINARY, "--config-dir", config.str(), "daemon"}, env);
        // Waiting once `status` gets an answer from it.
        const auto start = Clock::now();
        while (Clock::now() - start < 20s) {
            ChildProcess status({SAVERHOST_BINARY, "status"}, env);
            if (status.finish(5000).status == 0)
                break;
        }
        std::this_thread::sleep_for(1s);  // settled: what it holds while nothing happens
        megabytes = double(residentKilobytes(daemon.pid())) / 1024;
        if (megabytes == 0 || !daemon.running()) {
            state.SkipWithError("the daemon did not stay up");
            return;
        }
    }
    bench::reportFigure("daemon resident memory while waiting, MB (goal at most 15)", megabytes);
}
BENCHMARK(BM_DaemonWaitingResident)->Iterations(1)->Unit(benchmark::kMillisecond);

SAVER_BENCH_RATIO("saverhost --version wall time against a Qt Core program printing a line (goal at most 2)",
                  "BM_VersionWall/real_time", "BM_QtCoreLineWall/real_time");
SAVER_BENCH_RATIO("astrowhirl second start to first frame against a start with LP_NUM_THREADS given (goal at most 1.3)",
                  "BM_AstrowhirlSecondStart/iterations:10/manual_time",
                  "BM_AstrowhirlThreadsGiven/iterations:10/manual_time");
SAVER_BENCH_RATIO("run --window crawlgrid start to first frame against a bare X client's first image (goal at most 3)",
                  "BM_RunWindowFirstFrame/iterations:10/manual_time",
                  "BM_BareWindowFirstImage/iterations:10/manual_time");

}  // namespace
