/*
 * Turns what a driver's view shows now into a QImage, read back from the OpenGL drawable when the
 * view has one with a context and wrapped around the canvas's memory otherwise. ownedViewImage
 * calls viewImage and copies the result just where it still borrows the canvas.
 */
#include "ViewImage.h"

#include "FrameDriver.h"
#include <saverkit/OpenGLView.h>
#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/Canvas.h>

#include <cstdint>
#include <memory>
#include <vector>

using namespace saverkit;

QImage viewImage(const FrameDriver& driver)
{
    if (OpenGLView* gl = driver.openGLSubview(); gl && gl->openGLContext()) {
        int width = 0, height = 0;
        gl->openGLContext()->makeCurrentContext();
        auto pixels = std::make_unique<std::vector<std::uint32_t>>(gl->openGLContext()->readPixels(width, height));
        // The product is taken in size_t: 50000 by 50000 is 2.5 billion pixels, more than an int
        // holds.
        if (width <= 0 || height <= 0 || pixels->size() < std::size_t(width) * height)
            return {};
        // The image owns the pixels read: no second copy of a large drawable.
        std::vector<std::uint32_t>* owned = pixels.release();
        // Qt calls the lambda when the last QImage sharing these pixels goes, which frees the
        // vector.
        return QImage(
            reinterpret_cast<uchar*>(owned->data()), width, height, width * 4, QImage::Format_RGB32,
            [](void* data) { delete static_cast<std::vector<std::uint32_t>*>(data); }, owned);
    }
    const Canvas& canvas = *driver.view().canvas();
    return QImage(reinterpret_cast<const uchar*>(canvas.row(0)), canvas.width(), canvas.height(), canvas.stride(),
                  QImage::Format_RGB32);
}

QImage ownedViewImage(const FrameDriver& driver)
{
    const QImage image = viewImage(driver);
    const Canvas* canvas = driver.view().canvas();
    // An OpenGL view's picture is its own already; asking its canvas would make that one black.
    const bool sharesCanvas
        = !driver.openGLSubview() && canvas && image.constBits() == reinterpret_cast<const uchar*>(canvas->row(0));
    return sharesCanvas ? image.copy() : image;
}
