#include "ModulePreview.h"

#include "common/Canvas.h"
#include "common/OpenGLView.h"
#include "common/ScreenSaverView.h"

ModulePreview::ModulePreview(const BundleInfo& info, int width, int height)
    : bundle_(info), window_(Screen::mainScreen()), driver_(bundle_, makeRect(0, 0, width, height), true, &window_)
{
    driver_.start();
}

void ModulePreview::tick()
{
    driver_.tick();
    // The whole picture is shown every frame; what changed needs no tracking.
    driver_.view().canvas()->takeDamage();
}

QImage ModulePreview::picture() const
{
    if (OpenGLView* gl = driver_.openGLSubview(); gl && gl->openGLContext()) {
        int width = 0, height = 0;
        gl->openGLContext()->makeCurrentContext();
        const std::vector<std::uint32_t> pixels = gl->openGLContext()->readPixels(width, height);
        if (width <= 0 || height <= 0 || pixels.size() < std::size_t(width) * height)
            return {};
        return QImage(reinterpret_cast<const uchar*>(pixels.data()), width, height, width * 4, QImage::Format_RGB32)
            .copy();
    }
    const Canvas& canvas = *driver_.view().canvas();
    return QImage(reinterpret_cast<const uchar*>(canvas.row(0)), canvas.width(), canvas.height(), canvas.stride(),
                  QImage::Format_RGB32)
        .copy();
}
