/*
 * Gives an OpenGL view a context that draws straight on its on-screen QWindow. The constructor
 * readies the window's surface before creating the context, and drawing, flushing and reading back
 * then share that pair. The window is held by reference, so it must outlive this object.
 */
#include "OpenGLWindowContext.h"

#include <saverkit/host/CurrentFramebuffer.h>

#include <QSurfaceFormat>
#include <QWindow>

#include <GL/gl.h>

#include <algorithm>

using namespace saverkit;

namespace {

QSurfaceFormat fixedFunctionFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    format.setSwapBehavior(QSurfaceFormat::SingleBuffer);
    return format;
}

}  // namespace

OpenGLWindowContext::OpenGLWindowContext(QWindow& window) : window_(window)
{
    const QSurfaceFormat format = fixedFunctionFormat();
    // The surface type is fixed when the native window is made, so an existing one is destroyed
    // and created anew, then shown again if it was visible.
    if (window_.surfaceType() != QSurface::OpenGLSurface) {
        const bool wasVisible = window_.isVisible();
        if (window_.handle())
            window_.destroy();
        window_.setSurfaceType(QSurface::OpenGLSurface);
        window_.setFormat(format);
        window_.create();
        if (wasVisible)
            window_.show();
    }
    context_.setFormat(format);
    context_.create();
}

void OpenGLWindowContext::makeCurrentContext()
{
    context_.makeCurrent(&window_);
}

void OpenGLWindowContext::flushBuffer()
{
    if (QOpenGLContext::currentContext() != &context_)
        context_.makeCurrent(&window_);
    // A single-buffered surface has no back buffer to swap, so the flush is what sends the drawing
    // on its way.
    glFlush();
    context_.swapBuffers(&window_);
}

void OpenGLWindowContext::setDrawableSize(int, int)
{
    // The drawable is the window, which the host sizes.
}

std::vector<std::uint32_t> OpenGLWindowContext::readPixels(int& width, int& height)
{
    const QSize size = window_.size() * window_.devicePixelRatio();
    width = size.width();
    height = size.height();
    // Clamping keeps a negative side from becoming a huge size_t: -1 by 600 yields an empty
    // vector. If only makeCurrent fails, the result is full-sized and zeroed.
    if (width <= 0 || height <= 0 || !context_.makeCurrent(&window_))
        return std::vector<std::uint32_t>(std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0)));
    return readCurrentFramebuffer(width, height);
}

bool OpenGLWindowContext::isValid() const
{
    return context_.isValid();
}
