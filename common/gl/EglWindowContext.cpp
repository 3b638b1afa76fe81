/*
 * Runs desktop OpenGL on an existing X window through EGL. The display is opened once, on demand,
 * and each window context keeps a copy of its handle, so the EglX11Display must outlive the
 * contexts made from it. A context's constructor goes from the window's visual to a matching
 * configuration, then to a context and a surface. A failure at any of these steps leaves the
 * context invalid, and its later calls then do nothing or return no pixels.
 */
#include "gl/EglWindowContext.h"

#include "gl/FramebufferPixels.h"
#include <saverkit/Log.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <X11/Xlib.h>

#include <vector>

using namespace saverkit;

EglX11Display::~EglX11Display()
{
    if (display_)
        eglTerminate(display_);
}

void* EglX11Display::display()
{
    if (tried_)
        return display_;
    // Set before the attempt, so a failure is remembered too: it is logged once and later calls
    // get null at once.
    tried_ = true;
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, connection_, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        logMessage("OpenGL: no EGL display for X11 (EGL error 0x%x)", eglGetError());
        return display_ = nullptr;
    }
    return display_ = display;
}

namespace {

// A window configuration for desktop OpenGL whose native visual is the window's.
EGLConfig configOfVisual(EGLDisplay display, VisualID visual)
{
    const EGLint wanted[]
        = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_COLOR_BUFFER_TYPE,
           EGL_RGB_BUFFER,   EGL_NONE};
    EGLint count = 0;
    // With no array to fill, this call only counts the matching configurations, which sizes the
    // vector for the second call.
    if (!eglChooseConfig(display, wanted, nullptr, 0, &count) || count <= 0)
        return nullptr;
    std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
    eglChooseConfig(display, wanted, configs.data(), count, &count);
    for (int i = 0; i < count; ++i) {
        EGLint id = 0;
        // The visual has to match because EGL refuses a window surface whose configuration does
        // not fit the window's own visual.
        if (eglGetConfigAttrib(display, configs[std::size_t(i)], EGL_NATIVE_VISUAL_ID, &id) && VisualID(id) == visual)
            return configs[std::size_t(i)];
    }
    return nullptr;
}

}  // namespace

EglWindowContext::EglWindowContext(EglX11Display& display, unsigned long window) : display_(display.display())
{
    if (!display_)
        return;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display.connection(), window, &attributes) || !attributes.visual)
        return;
    const EGLConfig config = configOfVisual(display_, XVisualIDFromVisual(attributes.visual));
    if (!config) {
        logMessage("OpenGL: no EGL configuration for the window's visual 0x%lx",
                   XVisualIDFromVisual(attributes.visual));
        return;
    }
    // eglCreateContext makes a context for the API bound to the calling thread, which is OpenGL ES
    // until another is bound.
    eglBindAPI(EGL_OPENGL_API);
    const EGLint contextAttributes[]
        = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttributes);
    if (context_ == EGL_NO_CONTEXT) {
        logMessage("OpenGL: cannot create a compatibility-profile context (EGL error 0x%x)", eglGetError());
        context_ = nullptr;
        return;
    }
    EGLNativeWindowType native = window;
    surface_ = eglCreateWindowSurface(display_, config, native, nullptr);
    if (surface_ == EGL_NO_SURFACE) {
        logMessage("OpenGL: cannot draw on the window (EGL error 0x%x)", eglGetError());
        // isValid() looks at the context alone, so a context without a surface must not survive: a
        // valid object has both.
        eglDestroyContext(display_, context_);
        context_ = nullptr;
        surface_ = nullptr;
    }
}

EglWindowContext::~EglWindowContext()
{
    if (!isValid())
        return;
    // EGL puts off destroying a context or surface that is still current, so it is released first.
    if (eglGetCurrentContext() == context_)
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display_, surface_);
    eglDestroyContext(display_, context_);
}

bool EglWindowContext::isValid() const
{
    return context_ != nullptr;
}

void EglWindowContext::makeCurrentContext()
{
    // Skips the switch when this context is already current on the calling thread.
    if (isValid() && eglGetCurrentContext() != context_) {
        eglBindAPI(EGL_OPENGL_API);
        eglMakeCurrent(display_, surface_, surface_, context_);
    }
}

void EglWindowContext::flushBuffer()
{
    if (!isValid())
        return;
    // glFlush acts on whichever context is current, and eglSwapBuffers needs the surface bound to
    // it.
    makeCurrentContext();
    glFlush();
    eglSwapBuffers(display_, surface_);
}

void EglWindowContext::setDrawableSize(int, int)
{
    // The drawable is the window, which the host sizes.
}

std::vector<std::uint32_t> EglWindowContext::readPixels(int& width, int& height)
{
    // The caller sees 0 x 0 with the empty result unless the surface reports a real size.
    width = height = 0;
    EGLint w = 0, h = 0;
    if (isValid()) {
        eglQuerySurface(display_, surface_, EGL_WIDTH, &w);
        eglQuerySurface(display_, surface_, EGL_HEIGHT, &h);
    }
    if (w <= 0 || h <= 0)
        return {};
    width = w;
    height = h;
    // Reading needs this context current, so the caller's context, surfaces and display are noted
    // first and put back afterwards.
    const EGLContext previousContext = eglGetCurrentContext();
    const EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW), previousRead = eglGetCurrentSurface(EGL_READ);
    const EGLDisplay previousDisplay = eglGetCurrentDisplay();
    makeCurrentContext();
    std::vector<std::uint32_t> pixels = readFramebufferPixels(width, height);
    // With nothing current before, this context is released again; if it was itself the current
    // one, it simply stays so.
    if (previousContext == EGL_NO_CONTEXT)
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    else if (previousContext != context_)
        eglMakeCurrent(previousDisplay, previousDraw, previousRead, previousContext);
    return pixels;
}
