#include "QuitSignals.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How long the orderly quit may take before the watchdog ends the process.
constexpr long graceNanoseconds = 500'000'000;

// Made before the first signal can arrive, read by the handler. One descriptor, not a pipe's
// two: a process under a tight limit on them has few to spare.
int wakeUp = -1;
volatile sig_atomic_t lastSignal = 0;
timer_t watchdog{};
bool haveWatchdog = false;
volatile sig_atomic_t watchdogArmed = 0;

void endNow(int)
{
    _exit(0);
}

void onQuitSignal(int signal)
{
    const int savedErrno = errno;
    if (!watchdogArmed) {
        watchdogArmed = 1;
        itimerspec grace{};
        grace.it_value.tv_nsec = graceNanoseconds;
        if (!haveWatchdog || timer_settime(watchdog, 0, &grace, nullptr) != 0)
            alarm(1);
    }
    lastSignal = signal;
    if (wakeUp >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wakeUp, &one, sizeof one);
    }
    errno = savedErrno;
}

}  // namespace

void QuitSignals::catchSignals()
{
    static bool caught = false;
    if (caught)
        return;
    caught = true;
    // Without it (no descriptor left) the watchdog alone ends the process.
    wakeUp = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    sigevent expiry{};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = SIGALRM;
    haveWatchdog = timer_create(CLOCK_MONOTONIC, &expiry, &watchdog) == 0;

    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = endNow;
    sigaction(SIGALRM, &action, nullptr);
    action.sa_handler = onQuitSignal;
    action.sa_flags = SA_RESTART;
    for (int signal : quitSignals)
        sigaction(signal, &action, nullptr);
}

QuitSignals::QuitSignals(std::function<void(int)> handler) : onSignal_(std::move(handler))
{
    catchSignals();
    if (wakeUp < 0)
        return;
    notifier_ = new QSocketNotifier(wakeUp, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        std::uint64_t count = 0;
        if (read(wakeUp, &count, sizeof count) == sizeof count)
            onSignal_(lastSignal);
    });
}
