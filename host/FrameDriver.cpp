#include "FrameDriver.h"

#include "BundleLoader.h"
#include "HostError.h"
#include "common/Canvas.h"
#include "common/GraphicsContext.h"
#include "common/OpenGLView.h"
#include "common/ScreenSaverView.h"

FrameDriver::FrameDriver(const LoadedBundle& bundle, Rect frame, bool isPreview, Window* window)
    : view_(bundle.createView())
{
    view_->setWindow(window);
    if (!view_->initWithFrame(frame, isPreview) || !view_->canvas())
        throw UsageError(bundle.info().moduleName + ": the view refused its frame");
}

FrameDriver::~FrameDriver()
{
    stop();
}

void FrameDriver::start()
{
    if (!view_->isAnimating())
        view_->startAnimation();
}

void FrameDriver::tick()
{
    // A view may stop its own animation (a module that only runs on the main screen does).
    if (!view_->isAnimating())
        return;
    GraphicsContext::setCurrentContext(&view_->canvas()->context());
    view_->animateOneFrame();
    GraphicsContext::setCurrentContext(nullptr);
}

void FrameDriver::stop()
{
    if (view_->isAnimating())
        view_->stopAnimation();
}

OpenGLView* FrameDriver::openGLSubview() const
{
    for (const auto& subview : view_->subviews())
        if (auto* gl = dynamic_cast<OpenGLView*>(subview.get()))
            return gl;
    return nullptr;
}
