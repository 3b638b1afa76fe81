/*
 * Gives each OpenGL view its context and keeps the drawable at the frame's size. An installed
 * factory is asked first; if there is none, or it returns null, the GL library's headless context
 * is used, or an unavailable one without that library. context_ is therefore never null, and a
 * factory affects only views made after it is set.
 */
#include <saverkit/OpenGLView.h>

#include "gl/OpenGLLibraryEntry.h"
#include <saverkit/host/HostServices.h>

#include <climits>

namespace saverkit {

static HostServices::ContextFactory& installedFactory()
{
    static HostServices::ContextFactory factory;
    return factory;
}

void HostServices::setContextFactory(ContextFactory factory)
{
    installedFactory() = std::move(factory);
}

// Frame sizes are whole pixels, truncated; what no drawable can have is clamped.
static int pixels(double length)
{
    // Written as a negation so that NaN also gives 0; 639.9 becomes 639.
    if (!(length > 0))
        return 0;
    return length >= INT_MAX ? INT_MAX : static_cast<int>(length);
}

OpenGLView::OpenGLView(Rect frame, const OpenGLPixelFormat& format) : format_(format)
{
    frame_ = frame;
    if (installedFactory())
        context_ = installedFactory()(*this, format_);
    if (!context_) {
        const OpenGLLibraryEntry* gl = openGLLibrary();
        context_ = gl ? gl->headlessContext(format_) : makeUnavailableContext();
    }
    context_->setDrawableSize(pixels(frame.size.width), pixels(frame.size.height));
}

OpenGLView::~OpenGLView() = default;

void OpenGLView::setFrameSize(Size newSize)
{
    View::setFrameSize(newSize);
    context_->setDrawableSize(pixels(newSize.width), pixels(newSize.height));
}

}  // namespace saverkit
