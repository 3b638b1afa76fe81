/*
 * Chooses where a view's picture comes from: the drawable of an OpenGL subview that has a context,
 * or else the canvas's own rows without a copy.
 */
#include "ViewPicture.h"

#include "FrameDriver.h"
#include <saverkit/OpenGLView.h>
#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/Canvas.h>

using namespace saverkit;

ViewPicture viewPicture(const FrameDriver& driver)
{
    ViewPicture picture;
    if (OpenGLView* gl = driver.openGLSubview(); gl && gl->openGLContext()) {
        int width = 0, height = 0;
        gl->openGLContext()->makeCurrentContext();
        auto pixels = std::make_shared<std::vector<std::uint32_t>>(gl->openGLContext()->readPixels(width, height));
        if (width <= 0 || height <= 0 || pixels->size() < std::size_t(width) * height)
            return picture;
        // Braced initializers run left to right, so data() is taken before the vector's pointer is
        // moved into `owned`.
        picture = {pixels->data(), width, height, width * 4, std::move(pixels)};
        return picture;
    }
    const Canvas& canvas = *driver.view().canvas();
    picture = {canvas.row(0), canvas.width(), canvas.height(), canvas.stride(), nullptr};
    return picture;
}
