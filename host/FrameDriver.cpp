#include "FrameDriver.h"

#include "HostError.h"
#include "LoadedBundle.h"
#include <saverkit/OpenGLView.h>
#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/host/HostServices.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

using namespace saverkit;

int timerPeriodMs(double fps)
{
    return std::max(1, int(std::lround(1000 / fps)));
}

FrameDriver::FrameDriver(const LoadedBundle& bundle, Rect frame, bool isPreview, Window* window)
    : view_(bundle.createView())
{
    view_->setWindow(window);
    if (view_->initWithFrame(frame, isPreview) && view_->canvas())
        return;
    // A frame within the canvas's limits is refused when its picture could not be allocated.
    const double width = frame.size.width, height = frame.size.height;
    if (width >= 0 && height >= 0 && width <= Canvas::kMaxSide && height <= Canvas::kMaxSide
        && width * height <= double(Canvas::kMaxPixels)) {
        char size[64];
        std::snprintf(size, sizeof size, "%.0f x %.0f", width, height);
        throw CommandFailure(bundle.info().moduleName + ": out of memory for its " + size + " picture");
    }
    throw UsageError(bundle.info().moduleName + ": the view refused its frame");
}

#if defined(__SANITIZE_ADDRESS__)
// Mesa unloads its driver when the last GL display closes, at the end of the process; the leak
// checker then cannot name the blocks the driver keeps (which the suppressions name) and blames
// whatever library now lies at their addresses. Keeping loaded drivers loaded avoids that.
static int pinGraphicsDriver(dl_phdr_info* info, size_t, void*)
{
    const std::string_view path = info->dlpi_name;
    if (path.size() > 7 && path.substr(path.size() - 7) == "_dri.so")
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}
#endif

FrameDriver::~FrameDriver()
{
    stop();
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(pinGraphicsDriver, nullptr);
#endif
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
    HostServices::setCurrentContext(&view_->canvas()->context());
    view_->animateOneFrame();
    HostServices::setCurrentContext(nullptr);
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
