#pragma once

#include <csignal>

// The signals that ask a saverhost process to end: a kill, the terminal's Ctrl-C, a hang-up.
inline constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Keeps the ending signals pending on the calling thread while this lives; threads started
// meanwhile never take them.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// Lets the ending signals through on the calling thread, once something catches them: those
// held until now arrive.
void releaseEndingSignals();
