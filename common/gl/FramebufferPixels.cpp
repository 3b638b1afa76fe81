/*
 * Reads the current context's framebuffer into opaque 0xAARRGGBB words, turned so that the top row
 * comes first. The caller makes the right context current beforehand.
 */
#include "gl/FramebufferPixels.h"

#include <GL/gl.h>

#include <algorithm>

namespace saverkit {

std::vector<std::uint32_t> readFramebufferPixels(int width, int height)
{
    std::vector<std::uint32_t> pixels(std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0)));
    if (pixels.empty())
        return pixels;
    // The caller's pack alignment is saved and restored. With 8, a row of 3 pixels would take 16
    // bytes instead of 12 and overrun the vector.
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Little-endian words of B, G, R, A bytes are 0xAARRGGBB.
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    // GL counts rows from the bottom.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels.begin() + std::size_t(top) * width, pixels.begin() + std::size_t(top + 1) * width,
                         pixels.begin() + std::size_t(bottom) * width);
    // Whatever alpha the framebuffer held is replaced by full opacity.
    for (std::uint32_t& p : pixels)
        p |= 0xFF000000u;
    return pixels;
}

}  // namespace saverkit
