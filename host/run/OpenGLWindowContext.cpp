/*
 * Lets an OpenGL view draw straight on a QWindow. The constructor turns the window into an OpenGL
 * surface and creates a context with the same format; the view then makes it current, draws and
 * calls flushBuffer to show the result. The window is held by reference and must outlive this
 * object.
 */
#include "OpenGLWindowContext.h"

#include <QSurfaceFormat>
#include <QWindow>

#include <GL/gl.h>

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
    if (window_.surfaceType() != QSurface::OpenGLSurface) {
        const bool wasVisible = window_.isVisible();
        // Surface type and format take effect when the native window is created, so an existing
        // one has to go first.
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
    // The module may have made another context current since it drew, and glFlush acts on the
    // current one.
    if (QOpenGLContext::currentContext() != &context_)
        context_.makeCurrent(&window_);
    // With a single buffer the flush is what sends the drawing out; swapBuffers serves a platform
    // that gave two buffers despite the request.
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
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    // On failure the caller gets zeroed pixels in the full count, with width and height already
    // set.
    if (pixels.empty() || !context_.makeCurrent(&window_))
        return pixels;
    std::vector<std::uint32_t> rows(pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // GL rows run bottom to top; ours top to bottom, opaque.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y) * width + x] = rows[std::size_t(height - 1 - y) * width + x] | 0xff000000u;
    return pixels;
}

bool OpenGLWindowContext::isValid() const
{
    return context_.isValid();
}
