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

// Keeps the per-iteration real time of every run while the console reporter prints as usual.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

namespace bench {

bool registerRatio(std::string name, std::string benchmark, std::string baseline)
{
    ratios().push_back({std::move(name), std::move(benchmark), std::move(baseline)});
    return true;
}

void reportFigure(const std::string& name, double value)
{
    figures().emplace_back(name, value);
}

}  // namespace bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // No colour codes in a log file: they would hide the headline marker from bench.sh.
    CollectingReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                      : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("--- headline figures\n");
    for (const Ratio& r : ratios()) {
        auto a = reporter.times.find(r.benchmark);
        auto b = reporter.times.find(r.baseline);
        if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0)
            std::printf("%s: not measured\n", r.name.c_str());
        else
            std::printf("%s: %.2f\n", r.name.c_str(), a->second / b->second);
    }
    for (const auto& [name, value] : figures())
        std::printf("%s: %g\n", name.c_str(), value);
    return 0;
}
