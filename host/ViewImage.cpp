#include "ViewImage.h"

#include "FrameDriver.h"
#include "ViewPicture.h"
#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/Canvas.h>

#include <memory>

using namespace saverkit;

QImage viewImage(const FrameDriver& driver)
{
    const ViewPicture picture = viewPicture(driver);
    if (picture.isNull())
        return {};
    const auto* bits = reinterpret_cast<const uchar*>(picture.pixels);
    if (!picture.owned)
        return QImage(bits, picture.width, picture.height, picture.stride, QImage::Format_RGB32);
    // The image keeps the pixels read: no second copy of a large drawable.
    auto* owned = new std::shared_ptr<std::vector<std::uint32_t>>(picture.owned);
    return QImage(
        const_cast<uchar*>(bits), picture.width, picture.height, picture.stride, QImage::Format_RGB32,
        [](void* data) { delete static_cast<std::shared_ptr<std::vector<std::uint32_t>>*>(data); }, owned);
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
