// What the savers cost a user's machine, measured on the real saverhost and bundles:
//   - CPU time per second of wall time of a full-screen `run` at 1920 x 1080, 30 frames a
//     second, under an Xvfb of its own, for each module with its default settings;
//   - peak resident memory of a 300-frame 3840 x 2160 `render` of each module;
//   - growth of peak resident memory from a 2,000-frame to a 20,000-frame render.
// Each benchmark runs once and reports its figure through bench::reportFigure.
#include "BenchRatio.h"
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
#include <sstream>
#include <spawn.h>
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

// Waits for the process; its peak resident memory in MiB, or -1 when it failed.
double waitForPeakMiB(pid_t pid)
{
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return double(usage.ru_maxrss) / 1024.0;
}

// User plus system CPU seconds of every thread of a running process so far.
double cpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text);
    fields.seekg(std::streamoff(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

std::vector<std::string> hostEnvironment()
{
    return {"SAVERHOST_SAVERS=" SAVER_BUNDLES};
}

void BM_FullScreenRunCpu(benchmark::State& state, const std::string& module)
{
    OwnXServer server("1920x1080");
    if (server.display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    TempDir scratch;
    std::vector<std::string> env = hostEnvironment();
    env.push_back("DISPLAY=" + server.display());
    double share = 0;
    for (auto _ : state) {
        const pid_t host = spawn({SAVERHOST_BINARY, "--config-dir", scratch.str(), "run", module, "--fps", "30"}, env);
        std::this_thread::sleep_for(3s);  // past start-up, first-run settings and GL set-up
        const double cpuBefore = cpuSeconds(host);
        const auto wallBefore = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(10s);
        const double cpu = cpuSeconds(host) - cpuBefore;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        kill(host, SIGTERM);
        waitpid(host, nullptr, 0);
        share = 100.0 * cpu / wall;
    }
    state.counters["cpu_percent"] = share;
    bench::reportFigure(module + " full-screen run 1920x1080 at 30 fps, CPU % of one core", share);
}

double renderPeakMiB(const std::string& module, const std::string& size, long frames)
{
    TempDir scratch;
    return waitForPeakMiB(spawn({SAVERHOST_BINARY, "--config-dir", (scratch.path() / "config").string(), "render", module,
                                 "--size", size, "--frames", std::to_string(frames), "--out", scratch.str()},
                                hostEnvironment()));
}

void BM_RenderPeakMemory(benchmark::State& state, const std::string& module)
{
    double peak = 0;
    for (auto _ : state)
        peak = renderPeakMiB(module, "3840x2160", 300);
    state.counters["peak_MiB"] = peak;
    bench::reportFigure(module + " render 3840x2160, 300 frames, peak resident MiB", peak);
}

void BM_RenderMemoryGrowth(benchmark::State& state, const std::string& module)
{
    double growth = 0;
    for (auto _ : state)
        growth = renderPeakMiB(module, "640x400", 20000) - renderPeakMiB(module, "640x400", 2000);
    state.counters["growth_MiB"] = growth;
    bench::reportFigure(module + " render 640x400, peak resident MiB growth from 2000 to 20000 frames", growth);
}

}  // namespace

BENCHMARK_CAPTURE(BM_FullScreenRunCpu, crawlgrid, std::string("crawlgrid"))->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_FullScreenRunCpu, astrowhirl, std::string("astrowhirl"))->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_RenderPeakMemory, crawlgrid, std::string("crawlgrid"))->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_RenderPeakMemory, astrowhirl, std::string("astrowhirl"))->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_RenderMemoryGrowth, crawlgrid, std::string("crawlgrid"))->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_RenderMemoryGrowth, astrowhirl, std::string("astrowhirl"))->Iterations(1)->Unit(benchmark::kSecond);
