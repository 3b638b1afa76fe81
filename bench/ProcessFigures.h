#pragma once

// What the benchmarks that run whole processes read of them.

#include <sys/types.h>

#include <vector>

namespace bench {
// Nanoseconds on a CPU of every thread of a process so far.
double cpuNanoseconds(pid_t pid);
// The middle value (0 for none).
double median(std::vector<double> values);
}  // namespace bench
