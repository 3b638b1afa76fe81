/*
 * Blocks the ending signals on construction and restores the thread's earlier mask on destruction,
 * so holds can nest.
 */
#include "EndingSignals.h"

#include <pthread.h>

EndingSignalsHeld::EndingSignalsHeld()
{
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : endingSignals)
        sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld()
{
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}
