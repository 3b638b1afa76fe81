#include <saverkit/Clock.h>

#include <cmath>

namespace saverkit {

namespace {
enum class Mode { Live, Virtual, Fixed };
Mode mode = Mode::Live;
double framesPerSecond = 30;
long frame = 0;
std::time_t fixedSeconds = 0;

constexpr std::time_t kVirtualEpoch = 1'000'000'000;
}

namespace Clock {
std::time_t now()
{
    switch (mode) {
    case Mode::Virtual:
        return kVirtualEpoch + static_cast<std::time_t>(std::floor(static_cast<double>(frame) / framesPerSecond));
    case Mode::Fixed:
        return fixedSeconds;
    case Mode::Live:
        break;
    }
    return std::time(nullptr);
}

void useLive()
{
    mode = Mode::Live;
}

void useVirtual(double fps)
{
    mode = Mode::Virtual;
    // A rate that is not a positive number would stop or reverse time; the host checks its
    // input, this only keeps the arithmetic sound.
    framesPerSecond = std::isfinite(fps) && fps > 0 ? fps : 30;
    frame = 0;
}

void setFrame(long n)
{
    frame = n < 0 ? 0 : n;
}

void useFixed(std::time_t seconds)
{
    mode = Mode::Fixed;
    fixedSeconds = seconds;
}
}

}  // namespace saverkit
