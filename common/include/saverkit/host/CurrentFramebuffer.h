#pragma once

#include <cstdint>
#include <vector>

namespace saverkit {

// The current GL context's drawable, `width` x `height` from its bottom-left corner, as
// 0xAARRGGBB words with alpha opaque (the drawable is opaque on screen), rows top to bottom.
std::vector<std::uint32_t> readCurrentFramebuffer(int width, int height);

}  // namespace saverkit
