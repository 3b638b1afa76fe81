// What the savers cost a user's machine, measured on the real saverhost and bundles:
//   - CPU time per second of wall time of a full-screen `run` at 1920 x 1080, 30 frames a
//     second, under an Xvfb of its own, for each module with its default settings;
//   - the same for Crawlgrid with the X server's CPU, against a bare MIT-SHM presenter;
//   - the same for Astrowhirl with the rasteriser threads saverhost chooses, against one per
//     core, with the frame rate of each;
//   - peak resident memory of a 300-frame 3840 x 2160 `render` of each module;
//   - growth of peak resident memory from a 2,000-frame to a 20,000-frame render.
// Each benchmark runs once and reports its figure through bench::reportFigure.
#include "BenchRatio.h"
#include "ImagePutCounter.h"
#include "OwnXServer.h"
#include "TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

pid_t spawn(const std::vector<std::string>& words, const std::vector<std::string>& extraEnvironment)
{
    std::vector<std::string> env(extraEnvironment);
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    std::vector<char*> argv, envp;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        throw std::runtime_error("cannot start " + words[0]);
    return pid;
}

// How a process ended, for a failure message.
std::string describeEnd(int status)
{
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

// Waits for the process; its peak resident memory in MiB, or nothing (and `problem` says why)
// when it failed.
std::optional<double> waitForPeakMiB(pid_t pid, std::string& problem)
{
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        problem = "cannot wait for the process";
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        problem = "ended with " + describeEnd(status);
        return std::nullopt;
    }
    return double(usage.ru_maxrss) / 1024.0;
}

// CPU seconds every thread of a running process has run so far, to the nanosecond (the
// scheduler's own account; /proc/PID/stat counts in ticks of 10 ms, too coarse for a process
// that runs a few milliseconds a second).
double cpuSeconds(pid_t pid)
{
    double total = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long nanoseconds = 0;
        if (in >> nanoseconds)
            total += double(nanoseconds) / 1e9;
    }
    return total;
}

std::vector<std::string> hostEnvironment()
{
    return {"SAVERHOST_SAVERS=" SAVER_BUNDLES};
}

// CPU seconds per second of wall time of a program running on `server` (which it is given as
// DISPLAY), measured for 10 seconds after 3 of start-up; with the server's own CPU when asked.
// With `putsPerSecond`, also the image puts per second the server received meanwhile. A
// program that ended by itself or badly gives no figure, and the benchmark fails saying why.
std::optional<double> liveCpuShare(benchmark::State& state, const OwnXServer& server,
                                   const std::vector<std::string>& words, std::vector<std::string> env, bool withServer,
                                   double* putsPerSecond = nullptr)
{
    env.push_back("DISPLAY=" + server.display());
    const ImagePutCounter puts(server.display());
    const pid_t program = spawn(words, env);
    std::this_thread::sleep_for(3s);  // past start-up, first-run settings and GL set-up
    auto cpu = [&] { return cpuSeconds(program) + (withServer ? cpuSeconds(server.pid()) : 0); };
    const double cpuBefore = cpu();
    const long putsBefore = puts.count();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(10s);
    const double used = cpu() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    if (putsPerSecond)
        *putsPerSecond = puts.isCounting() ? double(puts.count() - putsBefore) / wall : 0;
    int status = 0;
    const bool endedEarly = waitpid(program, &status, WNOHANG) == program;
    if (!endedEarly) {
        kill(program, SIGTERM);
        waitpid(program, &status, 0);
    }
    if (endedEarly || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError(
            (words[0] + (endedEarly ? " ended by itself with " : " ended with ") + describeEnd(status)).c_str());
        return std::nullopt;
    }
    return used / wall;
}

void BM_FullScreenRunCpu(benchmark::State& state, const std::string& module)
{
    OwnXServer server("1920x1080");
    if (server.display().empty()) {
        state.SkipWithError(("no X server: " + server.problem()).c_str());
        return;
    }
    TempDir scratch;
    double share = 0;
    for (auto _ : state) {
        const std::optional<double> measured = liveCpuShare(
            state, server, {SAVERHOST_BINARY, "--config-dir", scratch.str(), "run", module, "--fps", "30"},
            hostEnvironment(), false);
        if (!measured)
            return;
        share = 100.0 * *measured;
    }
    state.counters["cpu_percent"] = share;
    bench::reportFigure(module + " full-screen run 1920x1080 at 30 fps, CPU % of one core", share);
}

// saverhost's live Crawlgrid against the least a program must do to show the same frames
// (bare_presenter), each on an X server of its own whose CPU counts too.
void BM_LiveRunAgainstBarePresenter(benchmark::State& state)
{
    double host = 0, bare = 0;
    for (auto _ : state) {
        TempDir hostConfig, bareConfig;
        std::optional<double> measured;
        {
            OwnXServer server("1920x1080");
            measured = liveCpuShare(
                state, server,
                {SAVERHOST_BINARY, "--config-dir", hostConfig.str(), "run", "crawlgrid", "--fps", "30", "--seed", "1"},
                hostEnvironment(), true);
        }
        if (!measured)
            return;
        host = *measured;
        OwnXServer server("1920x1080");
        measured = liveCpuShare(state, server, {BARE_PRESENTER, bareConfig.str()}, hostEnvironment(), true);
        if (!measured)
            return;
        bare = *measured;
    }
    state.counters["host_cpu_percent"] = 100 * host;
    state.counters["bare_cpu_percent"] = 100 * bare;
    bench::reportFigure(
        "crawlgrid full-screen run 1920x1080 at 30 fps vs a bare MIT-SHM presenter, CPU with the X server's",
        bare > 0 ? host / bare : 0);
}

// Astrowhirl on Mesa's software rasteriser with the threads saverhost chooses, against the
// driver's default of one per core (what it had before it chose), each on an X server of its
// own; the frame rate of each is the server's count of the frames put to it.
void BM_AstrowhirlRasteriserThreads(benchmark::State& state)
{
    const std::string perCore = "LP_NUM_THREADS=" + std::to_string(std::max(1u, std::thread::hardware_concurrency()));
    double chosen = 0, byDefault = 0, chosenFps = 0, defaultFps = 0;
    for (auto _ : state) {
        TempDir config;
        const std::vector<std::string> words{SAVERHOST_BINARY, "--config-dir", config.str(), "run",
                                             "astrowhirl",     "--fps",        "30"};
        std::vector<std::string> env = hostEnvironment();
        std::optional<double> measured;
        {
            OwnXServer server("1920x1080");
            measured = liveCpuShare(state, server, words, env, false, &chosenFps);
        }
        if (!measured)
            return;
        chosen = *measured;
        env.push_back(perCore);
        OwnXServer server("1920x1080");
        measured = liveCpuShare(state, server, words, env, false, &defaultFps);
        if (!measured)
            return;
        byDefault = *measured;
    }
    bench::reportFigure(
        "astrowhirl full-screen run 1920x1080 at 30 fps, CPU with chosen rasteriser threads vs one per core",
        byDefault > 0 ? chosen / byDefault : 0);
    bench::reportFigure(
        "astrowhirl full-screen run 1920x1080 at 30 fps, frames per second with chosen rasteriser threads", chosenFps);
    bench::reportFigure("astrowhirl full-screen run 1920x1080 at 30 fps, frames per second with one per core",
                        defaultFps);
}

// Peak resident memory of a render that ended well and wrote its last frame; otherwise nothing,
// and the benchmark fails saying why.
std::optional<double> renderPeakMiB(benchmark::State& state, const std::string& module, const std::string& size,
                                    long frames)
{
    TempDir scratch;
    std::string problem;
    const std::optional<double> peak
        = waitForPeakMiB(spawn({SAVERHOST_BINARY, "--config-dir", (scratch.path() / "config").string(), "render",
                                module, "--size", size, "--frames", std::to_string(frames), "--out", scratch.str()},
                               hostEnvironment()),
                         problem);
    char last[64];
    std::snprintf(last, sizeof last, "%s-%06ld.png", module.c_str(), frames - 1);
    if (peak && !fs::is_regular_file(scratch.path() / last))
        problem = std::string("wrote no ") + last;
    if (!problem.empty()) {
        state.SkipWithError(
            ("saverhost render " + module + " " + size + " of " + std::to_string(frames) + " frames " + problem)
                .c_str());
        return std::nullopt;
    }
    return peak;
}

void BM_RenderPeakMemory(benchmark::State& state, const std::string& module)
{
    double peak = 0;
    for (auto _ : state) {
        const std::optional<double> measured = renderPeakMiB(state, module, "3840x2160", 300);
        if (!measured)
            return;
        peak = *measured;
    }
    state.counters["peak_MiB"] = peak;
    bench::reportFigure(module + " render 3840x2160, 300 frames, peak resident MiB", peak);
}

void BM_RenderMemoryGrowth(benchmark::State& state, const std::string& module)
{
    double growth = 0;
    for (auto _ : state) {
        const std::optional<double> longRun = renderPeakMiB(state, module, "640x400", 20000);
        const std::optional<double> shortRun = longRun ? renderPeakMiB(state, module, "640x400", 2000) : std::nullopt;
        if (!shortRun)
            return;
        growth = *longRun - *shortRun;
    }
    state.counters["growth_MiB"] = growth;
    bench::reportFigure(module + " render 640x400, peak resident MiB growth from 2000 to 20000 frames", growth);
}

}  // namespace

BENCHMARK_CAPTURE(BM_FullScreenRunCpu, crawlgrid, std::string("crawlgrid"))->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_FullScreenRunCpu, astrowhirl, std::string("astrowhirl"))->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_LiveRunAgainstBarePresenter)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AstrowhirlRasteriserThreads)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_RenderPeakMemory, crawlgrid, std::string("crawlgrid"))->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_RenderPeakMemory, astrowhirl, std::string("astrowhirl"))->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_RenderMemoryGrowth, crawlgrid, std::string("crawlgrid"))->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_RenderMemoryGrowth, astrowhirl, std::string("astrowhirl"))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
