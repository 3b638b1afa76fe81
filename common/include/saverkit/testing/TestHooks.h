#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>

namespace saverkit {

// Hooks that only tests (and the benchmarks and fuzzers) use, out of the production headers.
// Each service keeps its state in its own source file.
struct TestHooks {
    // Allocation: while set, an allocation of `bytes` for which the predicate returns true fails.
    static void failAllocationWhen(std::function<bool(std::size_t bytes)> predicate);
    static void resetAllocationFailure();

    // Log: receives each message text (without stamp) in place of stderr and syslog; empty
    // restores.
    static void captureLogWith(std::function<void(const std::string&)> sink);

    // Settings: forget every store so the next request rereads its file.
    static void resetAllDefaults();

    // Clock: Clock::now() reads these seconds until another clock is chosen.
    static void useFixedClock(std::time_t seconds);

    // Bell: beeps since the process started.
    static int beepCount();
};

}  // namespace saverkit
