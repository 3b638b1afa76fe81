#pragma once

#include <ctime>

namespace saverkit {

// Whole seconds of the clock the modules measure time with: time() in a live host; a
// frame-driven virtual clock under `saverhost render`, reading 1,000,000,000 + floor(n / fps)
// during frame n.
namespace Clock {
std::time_t now();

// Host and tests.
void useLive();
void useVirtual(double framesPerSecond);  // frame 0 until setFrame()
void setFrame(long frame);
void useFixed(std::time_t seconds);  // tests: a clock that reads what they set
}

}  // namespace saverkit
