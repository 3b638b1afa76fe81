#include "QuitSignals.h"

#include "EndingSignals.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <pthread.h>
#include <semaphore.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// How long the orderly quit may take before the watchdog ends the process.
constexpr long graceNanoseconds = 500'000'000;

// Made before the first signal can arrive, used by the handler. One descriptor, not a pipe's
// two: a process under a tight limit on them has few to spare.
int wakeUp = -1;
volatile sig_atomic_t lastSignal = 0;
sem_t quitRequested;
bool haveWatchdog = false;

// A thread of its own, which nothing the main thread waits for can hold up.
void* watch(void*)
{
    while (sem_wait(&quitRequested) != 0) {}
    timespec grace{0, graceNanoseconds};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &grace, &grace) == EINTR) {}
    _exit(0);
}

bool startWatchdog()
{
    if (sem_init(&quitRequested, 0, 0) != 0)
        return false;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    // The signals go to the other threads, whose handler wakes this one.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, watch, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    pthread_attr_destroy(&attributes);
    return started;
}

void onQuitSignal(int signal)
{
    const int savedErrno = errno;
    // Without the watchdog thread, the alarm's own default action ends the process.
    if (haveWatchdog)
        sem_post(&quitRequested);
    else
        alarm(1);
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
    haveWatchdog = startWatchdog();
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = onQuitSignal;
    action.sa_flags = SA_RESTART;
    for (int signal : endingSignals)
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
