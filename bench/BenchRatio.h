#pragma once

// Headline figures of a benchmark program: each is the time of one benchmark divided by the
// time of a baseline measured in the same run, printed as "name: value" after the run.
//
//   SAVER_BENCH_RATIO("fillRect 2x2 vs direct writes", "BM_FillRect/2", "BM_DirectFill/2");

#include <string>

namespace bench {
bool registerRatio(std::string name, std::string benchmark, std::string baseline);
// Extra "name: value" lines a benchmark computes itself (counts rather than times). Only for
// a subject that ran as asked; one that did not calls state.SkipWithError instead, which
// prints no figure and makes the program fail, naming the benchmark.
void reportFigure(const std::string& name, double value);
// A figure computed outside any benchmark whose subject did not run: printed as
// "FAILED name: why" in its place, and the program fails.
void reportFailure(const std::string& name, const std::string& why);
}  // namespace bench

#define SAVER_BENCH_CONCAT2(a, b) a##b
#define SAVER_BENCH_CONCAT(a, b) SAVER_BENCH_CONCAT2(a, b)
#define SAVER_BENCH_RATIO(name, benchmark, baseline)                                                                   \
    static const bool SAVER_BENCH_CONCAT(saverRatio_, __LINE__) = ::bench::registerRatio(name, benchmark, baseline)
