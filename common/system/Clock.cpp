#include <saverkit/Clock.h>

#include <saverkit/host/HostServices.h>
#include <saverkit/testing/TestHooks.h>

#include <cmath>

namespace saverkit {

namespace {
enum class Mode { Live, Virtual, Fixed };
Mode mode = Mode::Live;
double framesPerSecond = 30;
long frame = 0;
std::time_t fixedSeconds = 0;

constexpr std::time_t kVirtualEpoch = 1'000'000'000;
}  // namespace

namespace Clock {
std::time_t now()
{
    switch (mode) {
    case Mode::Virtual:
        return kVirtualEpoch + static_cast<std::time_t>(std::floor(static_cast<double>(frame) / framesPerSecond));
    case Mode::Fixed: return fixedSeconds;
    case Mode::Live: break;
    }
    return std::time(nullptr);
}
}  // namespace Clock

void HostServices::useLiveClock()
{
    mode = Mode::Live;
}

void HostServices::useVirtualClock(double fps)
{
    mode = Mode::Virtual;
    // A rate that is not a positive number would stop or reverse time; the host checks its
    // input, this only keeps the arithmetic sound.
    framesPerSecond = std::isfinite(fps) && fps > 0 ? fps : 30;
    frame = 0;
}

void HostServices::setClockFrame(long n)
{
    frame = n < 0 ? 0 : n;
}

void TestHooks::useFixedClock(std::time_t seconds)
{
    mode = Mode::Fixed;
    fixedSeconds = seconds;
}

}  // namespace saverkit
