// What a running saver costs: CPU time per second of wall time of a full-screen `saverhost run`
// at 1920 x 1080 and 30 frames a second (on an Xvfb of its own), resident memory at
// 3840 x 2160, and the growth of peak memory between a 2,000- and a 20,000-frame render.
#include "BenchRatio.h"
#include "OwnXServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// mkdtemp fills in the X's in place, so it needs a writable string. The static runs this once, and
// later calls return the same folder.
std::string scratchFolder()
{
    static const std::string folder = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "bench-run-XXXXXX").string();
        return std::string(mkdtemp(dir.data()));
    }();
    return folder;
}

// The argv and envp arrays point into the strings of args and env, so neither vector may change
// between filling the arrays and the spawn. Taking args by value gives the writable characters
// argv needs.
pid_t spawn(std::vector<std::string> args, const std::vector<std::string>& extraEnvironment)
{
    // environ carries no length, only a closing null, so the lambda counts its entries to find the
    // end of the range.
    std::vector<std::string> env(environ, environ + [] { int n = 0; while (environ[n]) ++n; return n; }());
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output is discarded to keep it out of the benchmark's own; its standard
    // error is still inherited.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// User plus system CPU seconds of a running process.
double cpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The command name, field 2, stands in parentheses and may itself hold spaces or parentheses.
    // Parsing after the last one lands on field 3.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    // Skips fields 3 to 13, so the next two read are user and system time, in clock ticks. At 100
    // ticks a second, 250 and 50 make 3.0 seconds.
    for (int i = 3; i < 14; ++i)
        fields >> skip;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / double(sysconf(_SC_CLK_TCK));
}

// The kernel gives VmRSS in kB, and atof stops at the unit: 204800 kB becomes 200 MiB. The result
// is 0 when the file cannot be read or has no such line.
double residentMiB(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024;
    return 0;
}

std::vector<std::string> hostEnvironment(const std::string& display)
{
    return {"DISPLAY=" + display, "HOME=" + scratchFolder(), "XDG_RUNTIME_DIR=" + scratchFolder(),
            "SAVERHOST_CONFIG_DIR=" + scratchFolder() + "/config"};
}

// Waiting after the signal reaps the child, and returns only once it has ended. Callers rely on
// this to have the host gone before their X server is destroyed.
void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

void measureFullScreenRun(const std::string& module)
{
    OwnXServer server("1920x1080");
    const pid_t host = spawn({SAVERHOST_BINARY, "run", module}, hostEnvironment(server.display()));
    std::this_thread::sleep_for(2s);  // past start-up
    // The CPU count runs from the start of the process, so the difference of two readings leaves
    // start-up out.
    const double before = cpuSeconds(host);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(5s);
    const double used = cpuSeconds(host) - before;
    // The elapsed time is measured because a sleep may overrun. With 0.6 CPU seconds over 5.0 the
    // figure is 12%; several busy threads can take it past 100.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stop(host);
    bench::reportFigure(module + " full-screen run 1920x1080 at 30 fps: % of one core", 100 * used / wall);
}

void measureResidentAt4K(const std::string& module)
{
    OwnXServer server("3840x2160");
    const pid_t host = spawn({SAVERHOST_BINARY, "run", module}, hostEnvironment(server.display()));
    std::this_thread::sleep_for(3s);
    // Read before stop(), since the /proc entry disappears once the process is reaped.
    bench::reportFigure(module + " full-screen run 3840x2160: resident MiB", residentMiB(host));
    stop(host);
}

double peakMiBOfRender(const std::string& module, int frames)
{
    const pid_t host = spawn({SAVERHOST_BINARY, "render", module, "--size", "160x100", "--frames", std::to_string(frames),
                              "--out", scratchFolder()},
                             hostEnvironment(""));
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, where getrusage would give the largest peak among
    // all children waited for. Linux counts ru_maxrss in KiB.
    wait4(host, &status, 0, &usage);
    return double(usage.ru_maxrss) / 1024;
}

void BM_RunCosts(benchmark::State& state)
{
    for (auto _ : state) {
        for (const char* module : {"crawlgrid", "astrowhirl"}) {
            measureFullScreenRun(module);
            measureResidentAt4K(module);
            // Subtracting the short render's peak cancels the memory both need whatever their
            // length: 90 against 80 MiB reports 10. Each call blocks until its render ends, so the
            // two never overlap.
            bench::reportFigure(std::string(module) + " render: peak MiB growth from 2,000 to 20,000 frames",
                                peakMiBOfRender(module, 20000) - peakMiBOfRender(module, 2000));
        }
    }
}
// One pass already sleeps 10 seconds per module besides the renders, and each further pass would
// report the figures again.
BENCHMARK(BM_RunCosts)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
