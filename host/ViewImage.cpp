#include "ViewImage.h"

#include "FrameDriver.h"
#include "common/Canvas.h"
#include "common/OpenGLView.h"
#include "common/ScreenSaverView.h"

#include <QImage>

#include <cstring>

bool writeViewImage(const FrameDriver& driver, const std::string& path)
{
    const QString file = QString::fromStdString(path);
    if (OpenGLView* gl = driver.openGLSubview(); gl && gl->openGLContext()) {
        int width = 0, height = 0;
        gl->openGLContext()->makeCurrentContext();
        const std::vector<std::uint32_t> pixels = gl->openGLContext()->readPixels(width, height);
        if (width <= 0 || height <= 0 || pixels.size() < std::size_t(width) * height)
            return false;
        const QImage image(reinterpret_cast<const uchar*>(pixels.data()), width, height, width * 4, QImage::Format_RGB32);
        return image.save(file, "PNG");
    }
    const Canvas& canvas = *driver.view().canvas();
    const QImage image(reinterpret_cast<const uchar*>(canvas.row(0)), canvas.width(), canvas.height(), canvas.stride(),
                       QImage::Format_RGB32);
    return image.save(file, "PNG");
}
