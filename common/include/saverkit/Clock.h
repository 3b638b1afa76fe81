#pragma once

#include <ctime>

namespace saverkit {

// Whole seconds of the clock the modules measure time with: time() in a live host; a
// frame-driven virtual clock under `saverhost render`, reading 1,000,000,000 + floor(n / fps)
// during frame n.
namespace Clock {
std::time_t now();
}

}  // namespace saverkit
