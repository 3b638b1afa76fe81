/*
 * Drops configurations that cannot be shown or miss the minimum colour size, then keeps the
 * lowest-ranked of the rest. On equal ranks the earliest in the list wins.
 */
#include "gl/FramebufferConfigChoice.h"

#include <cstdlib>
#include <tuple>

namespace saverkit {

int chooseClosestConfig(const std::vector<FramebufferConfig>& configs, const OpenGLPixelFormat& format)
{
    const int asked = format.colorSize();
    const bool minimum = format.hasAttribute(OpenGLPFAMinimumPolicy);
    const bool maximum = format.hasAttribute(OpenGLPFAMaximumPolicy);
    const bool accelerated = format.hasAttribute(OpenGLPFAAccelerated);

    // Smaller is better, compared in order.
    auto rank = [&](const FramebufferConfig& c) {
        int colour = c.red + c.green + c.blue;
        // With 24 bits asked, 8+8+8 ranks 0 and 5+6+5 ranks 8. Under the maximum policy they rank
        // -24 and -16, so the larger colour still wins. False sorts before true, so slow
        // configurations come last when acceleration is asked.
        int colourRank = maximum ? -colour : std::abs(colour - asked);
        return std::make_tuple(accelerated && c.slow, colourRank, c.depth, c.stencil, c.samples, c.alpha);
    };

    int best = -1;
    for (int i = 0; i < static_cast<int>(configs.size()); ++i) {
        const FramebufferConfig& c = configs[i];
        bool displayable = !c.floatComponents && c.red <= 8 && c.green <= 8 && c.blue <= 8 && c.alpha <= 8;
        if (!displayable || (minimum && c.red + c.green + c.blue < asked))
            continue;
        if (best < 0 || rank(c) < rank(configs[best]))
            best = i;
    }
    return best;
}

}  // namespace saverkit
