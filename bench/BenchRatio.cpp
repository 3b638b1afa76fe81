/*
 * Runs the registered benchmarks and then prints headline figures: ratios between two measured
 * times, and values reported directly. Ratios are registered during static initialisation; the
 * reporter collects times and errors during the run, and main joins them by benchmark name. Any
 * failure left at the end makes the exit status 1.
 */
#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

struct Ratio {
    std::string name, benchmark, baseline;
};

// Built at first use, since static initialisers in other files may register before this file's own
// globals exist.
std::vector<Ratio>& ratios()
{
    static std::vector<Ratio> list;
    return list;
}

std::vector<std::pair<std::string, double>>& figures()
{
    static std::vector<std::pair<std::string, double>> list;
    return list;
}

std::map<std::string, std::string>& reportedFailures()
{
    static std::map<std::string, std::string> list;
    return list;
}

// Keeps the per-iteration real time of every run while the console reporter prints as usual.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;
    // The time kept is per iteration in the benchmark's own unit, so both sides of a ratio must
    // use the same unit. Aggregate runs are passed over, and a repeated run overwrites the earlier
    // time of that name.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                failures[run.benchmark_name()] = run.error_message;
            else if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    // Benchmarks whose subject did not run as asked, with what went wrong.
    std::map<std::string, std::string> failures;
};

bool selectsBenchmarks(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--benchmark_filter", 0) == 0)
            return true;
    return false;
}

}  // namespace

namespace bench {

// Returns a value only so that a static variable's initialiser can make the call.
bool registerRatio(std::string name, std::string benchmark, std::string baseline)
{
    ratios().push_back({std::move(name), std::move(benchmark), std::move(baseline)});
    return true;
}

// Figures print in the order reported; a name reported twice prints twice.
void reportFigure(const std::string& name, double value)
{
    figures().emplace_back(name, value);
}

void reportFailure(const std::string& name, const std::string& why)
{
    reportedFailures()[name] = why;
}

}  // namespace bench

int main(int argc, char** argv)
{
    // With a filter, ratios of benchmarks left out are not a failure.
    const bool filtered = selectsBenchmarks(argc, argv);
    // Initialize removes the flags it recognises from argv, so the filter has to be looked for
    // before this call.
    benchmark::Initialize(&argc, argv);
    // No colour codes in a log file: they would hide the headline marker from bench.sh.
    CollectingReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                      : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::map<std::string, std::string> failures = reporter.failures;
    // insert keeps existing entries: where both sources name the same failure, the reporter's
    // message stays.
    failures.insert(reportedFailures().begin(), reportedFailures().end());
    std::printf("--- headline figures\n");
    for (const Ratio& r : ratios()) {
        // The failed benchmark is listed under its own name already, so its ratio adds no second
        // failure.
        if (failures.count(r.benchmark) || failures.count(r.baseline))
            continue;
        auto a = reporter.times.find(r.benchmark);
        auto b = reporter.times.find(r.baseline);
        // A time of 12 over a baseline of 4 prints 3.00.
        if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
            std::printf("%s: %.2f\n", r.name.c_str(), a->second / b->second);
        else if (!filtered)
            failures[r.name] = "not measured: " + r.benchmark + " or " + r.baseline + " did not run";
    }
    for (const auto& [name, value] : figures())
        std::printf("%s: %g\n", name.c_str(), value);
    for (const auto& [name, message] : failures)
        std::printf("FAILED %s: %s\n", name.c_str(), message.c_str());
    return failures.empty() ? 0 : 1;
}
