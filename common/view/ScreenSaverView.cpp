#include <saverkit/ScreenSaverView.h>

#include <saverkit/host/Canvas.h>

#include <cmath>

namespace saverkit {

namespace {
// Whole pixels of a view dimension, or -1 when the canvas cannot have it.
int pixelExtent(double length)
{
    if (!std::isfinite(length) || length < 0 || length >= Canvas::kMaxSide + 1.0)
        return -1;
    return static_cast<int>(length);
}
}  // namespace

ScreenSaverView::ScreenSaverView() = default;
ScreenSaverView::~ScreenSaverView() = default;

bool ScreenSaverView::initWithFrame(Rect frame, bool isPreview)
{
    const int width = pixelExtent(frame.size.width);
    const int height = pixelExtent(frame.size.height);
    if (width < 0 || height < 0)
        return false;
    auto canvas = std::make_unique<Canvas>(width, height);
    if (canvas->width() != width || canvas->height() != height)
        return false;  // too large to allocate
    frame_ = frame;
    isPreview_ = isPreview;
    canvas_ = std::move(canvas);
    return true;
}

void ScreenSaverView::startAnimation()
{
    isAnimating_ = true;
}

void ScreenSaverView::stopAnimation()
{
    isAnimating_ = false;
}

void ScreenSaverView::setFrameSize(Size newSize)
{
    View::setFrameSize(newSize);
    if (!canvas_)
        return;
    const int width = pixelExtent(newSize.width);
    const int height = pixelExtent(newSize.height);
    // A size the canvas cannot take leaves the picture as it was.
    if (width >= 0 && height >= 0)
        canvas_->resize(width, height);
}

}  // namespace saverkit
