#pragma once

#include <saverkit/Clock.h>

#include <algorithm>
#include <cstdint>
#include <limits>

// The clock as the view's phase deadlines hold it: whole seconds truncated to 32 bits and
// compared as signed numbers.
inline std::int32_t run_clock_now()
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(saverkit::Clock::now()));
}

// Now plus a delay in seconds. Saturates instead of wrapping, so a huge delay means "a long
// time" rather than "already over".
inline std::int32_t run_clock_deadline(std::int32_t delay)
{
    const std::int64_t sum = static_cast<std::int64_t>(run_clock_now()) + delay;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
