#pragma once

#include <cstdint>
#include <vector>

namespace saverkit {

// What readCurrentFramebuffer (saverkit/host/CurrentFramebuffer.h) gives, in the GL library.
std::vector<std::uint32_t> readFramebufferPixels(int width, int height);

}  // namespace saverkit
