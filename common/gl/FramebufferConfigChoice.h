#pragma once

#include <saverkit/OpenGLView.h>

#include <vector>

namespace saverkit {

// What the pixel-format choice looks at in one framebuffer configuration the system offers.
struct FramebufferConfig {
    int red = 0, green = 0, blue = 0, alpha = 0;
    int depth = 0, stencil = 0, samples = 0;
    bool floatComponents = false;
    bool slow = false;  // the system marks it as not accelerated
};

// Index of the configuration closest to the format, or -1 when none qualifies.
//
// Colour size counts red, green and blue bits. The minimum policy makes the asked size a floor,
// the maximum policy prefers the largest colour, "accelerated" prefers configurations without a
// slow caveat. Only fixed-point configurations of at most 8 bits a component take part: that is
// what a screen shows, so a headless picture matches the on-screen one. Depth, stencil,
// multisampling and alpha are never asked for, so the fewest bits of each are preferred.
int chooseClosestConfig(const std::vector<FramebufferConfig>& configs, const OpenGLPixelFormat& format);

}  // namespace saverkit
