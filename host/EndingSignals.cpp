/*
 * Changes the calling thread's signal mask so that ending signals wait as pending instead of being
 * lost.
 */
#include "EndingSignals.h"

#include <pthread.h>

namespace {

sigset_t endingSet()
{
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : endingSignals)
        sigaddset(&ending, signal);
    return ending;
}

}  // namespace

EndingSignalsHeld::EndingSignalsHeld()
{
    const sigset_t ending = endingSet();
    pthread_sigmask(SIG_BLOCK, &ending, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld()
{
    // Restores the saved mask rather than unblocking, so signals blocked beforehand stay blocked.
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void releaseEndingSignals()
{
    const sigset_t ending = endingSet();
    pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
}
