// The default OpenGL context: EGL on Mesa's surfaceless platform, drawing into a pbuffer of the
// view's size. Needs no window system.

#include "gl/HeadlessGLContext.h"

#include "gl/FramebufferConfigChoice.h"
#include "gl/FramebufferPixels.h"
#include <saverkit/Log.h>
#include <saverkit/OpenGLView.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <algorithm>
#include <memory>

namespace saverkit {

namespace {

// The surfaceless display, initialised once and kept for the life of the process: terminating
// it would unload the driver with allocations of its own still in its hands.
EGLDisplay surfacelessDisplay()
{
    // The lambda runs once, on the first call, and its result is kept even when it is
    // EGL_NO_DISPLAY: a failure is logged once, later calls do not try again, and every context
    // made afterwards is invalid.
    static const EGLDisplay display = [] {
        auto getPlatformDisplay
            = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        EGLDisplay handle = getPlatformDisplay
            ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
            : EGL_NO_DISPLAY;
        if (handle == EGL_NO_DISPLAY || !eglInitialize(handle, nullptr, nullptr)) {
            logMessage("OpenGL: no headless EGL display (Mesa's surfaceless platform is missing)");
            return EGL_NO_DISPLAY;
        }
        return handle;
    }();
    return display;
}

// Turns an EGL config into the plain record that chooseClosestConfig compares. An attribute the
// driver does not know leaves the query failing, and the fallback then stands: sizes count as 0
// and colour components as fixed point.
FramebufferConfig describe(EGLDisplay display, EGLConfig config)
{
    auto attribute = [&](EGLint name, EGLint fallback) {
        EGLint value = fallback;
        return eglGetConfigAttrib(display, config, name, &value) ? value : fallback;
    };
    FramebufferConfig c;
    c.red = attribute(EGL_RED_SIZE, 0);
    c.green = attribute(EGL_GREEN_SIZE, 0);
    c.blue = attribute(EGL_BLUE_SIZE, 0);
    c.alpha = attribute(EGL_ALPHA_SIZE, 0);
    c.depth = attribute(EGL_DEPTH_SIZE, 0);
    c.stencil = attribute(EGL_STENCIL_SIZE, 0);
    c.samples = attribute(EGL_SAMPLES, 0);
    c.floatComponents = attribute(EGL_COLOR_COMPONENT_TYPE_EXT, EGL_COLOR_COMPONENT_TYPE_FIXED_EXT)
        != EGL_COLOR_COMPONENT_TYPE_FIXED_EXT;
    c.slow = attribute(EGL_CONFIG_CAVEAT, EGL_NONE) == EGL_SLOW_CONFIG;
    return c;
}

// Gives null when EGL offers no pbuffer config for desktop OpenGL or when chooseClosestConfig
// returns a negative index. `described` is filled in the order of `configs`, so one index serves
// both.
EGLConfig chooseConfig(EGLDisplay display, const OpenGLPixelFormat& format)
{
    const EGLint wanted[]
        = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_COLOR_BUFFER_TYPE,
           EGL_RGB_BUFFER,   EGL_NONE};
    EGLint count = 0;
    // With no array passed, EGL only reports how many configs match, which sizes the vector for
    // the second call.
    if (!eglChooseConfig(display, wanted, nullptr, 0, &count) || count <= 0)
        return nullptr;
    std::vector<EGLConfig> configs(count);
    eglChooseConfig(display, wanted, configs.data(), count, &count);
    // The second call may write fewer handles than the first announced; the unwritten null entries
    // must not reach describe.
    configs.resize(std::max(count, 0));

    std::vector<FramebufferConfig> described;
    for (EGLConfig config : configs)
        described.push_back(describe(display, config));
    int chosen = chooseClosestConfig(described, format);
    return chosen >= 0 ? configs[chosen] : nullptr;
}

class HeadlessGLContext final : public OpenGLContext {
public:
    // Any step that fails returns with context_ still EGL_NO_CONTEXT, which is what isValid tests.
    // No surface is made here: until setDrawableSize supplies one, the context has nothing to draw
    // into.
    explicit HeadlessGLContext(const OpenGLPixelFormat& format) : display_(surfacelessDisplay())
    {
        if (display_ == EGL_NO_DISPLAY)
            return;
        config_ = chooseConfig(display_, format);
        if (!config_) {
            logMessage("OpenGL: no off-screen pixel format with at least %d bits of colour", format.colorSize());
            return;
        }
        // eglCreateContext makes a context for the API bound to the thread, and EGL starts out
        // with OpenGL ES; without this line the context would not be a desktop one.
        eglBindAPI(EGL_OPENGL_API);
        const EGLint attributes[]
            = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
        context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, attributes);
        if (context_ == EGL_NO_CONTEXT)
            logMessage("OpenGL: cannot create a compatibility-profile context (EGL error 0x%x)", eglGetError());
    }

    ~HeadlessGLContext() override
    {
        if (!isValid())
            return;
        // EGL puts off destroying a context or surface that is still current, so the context is
        // released first. The display is shared and stays initialised.
        if (eglGetCurrentContext() == context_)
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface_ != EGL_NO_SURFACE)
            eglDestroySurface(display_, surface_);
        eglDestroyContext(display_, context_);
    }

    bool isValid() const override { return context_ != EGL_NO_CONTEXT; }

    void makeCurrentContext() override
    {
        if (!isValid())
            return;
        // The surface is compared as well as the context, so a context still bound to another
        // surface is bound again.
        if (eglGetCurrentContext() == context_ && eglGetCurrentSurface(EGL_DRAW) == surface_)
            return;
        // The API binding belongs to the thread, which need not be the one that ran the
        // constructor.
        eglBindAPI(EGL_OPENGL_API);
        eglMakeCurrent(display_, surface_, surface_, context_);
    }

    // Waits for the frame: a render draws frames faster than a software rasteriser finishes
    // them, and every frame queued holds its own copy of the scene.
    void flushBuffer() override
    {
        // glFinish acts on whatever context is current on the thread, so makeCurrentContext has to
        // come before this.
        if (isValid())
            glFinish();
    }

    // A pbuffer cannot be resized, so a new size means a new surface. The new one is made and
    // bound before the old one is destroyed, so the context is never left drawing into a surface
    // already given up.
    void setDrawableSize(int width, int height) override
    {
        width = std::max(width, 0);
        height = std::max(height, 0);
        // The same size keeps the surface and its content.
        if (!isValid() || (width == width_ && height == height_))
            return;
        // A zero size has no buffer: the context is then current without a surface and draws nothing.
        EGLSurface surface = EGL_NO_SURFACE;
        if (width > 0 && height > 0) {
            const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
            surface = eglCreatePbufferSurface(display_, config_, attributes);
            if (surface == EGL_NO_SURFACE)
                logMessage("OpenGL: cannot make an off-screen buffer of %dx%d (EGL error 0x%x)", width, height,
                           eglGetError());
        }
        bool wasCurrent = eglGetCurrentContext() == context_;
        EGLSurface old = surface_;
        surface_ = surface;
        // Without a surface the stored size is 0x0, whatever was asked. If 640x480 fails, the next
        // call with 640x480 therefore differs from the stored size and tries again.
        width_ = surface != EGL_NO_SURFACE ? width : 0;
        height_ = surface != EGL_NO_SURFACE ? height : 0;
        // A current context goes on using the old surface until it is bound again; one that is not
        // current picks up surface_ at its next makeCurrentContext.
        if (wasCurrent)
            eglMakeCurrent(display_, surface_, surface_, context_);
        if (old != EGL_NO_SURFACE)
            eglDestroySurface(display_, old);
    }

    std::vector<std::uint32_t> readPixels(int& width, int& height) override
    {
        // An invalid context never gets past 0x0 in setDrawableSize, so this also covers the case
        // of no context.
        width = width_;
        height = height_;
        if (width <= 0 || height <= 0)
            return {};

        // The whole binding is noted before makeCurrentContext replaces it, since another view's
        // context may be current, on a display of its own.
        EGLDisplay previousDisplay = eglGetCurrentDisplay();
        EGLContext previousContext = eglGetCurrentContext();
        EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW);
        EGLSurface previousRead = eglGetCurrentSurface(EGL_READ);
        makeCurrentContext();
        std::vector<std::uint32_t> pixels = readFramebufferPixels(width, height);

        // With nothing current before, previousDisplay is EGL_NO_DISPLAY, which eglMakeCurrent
        // does not accept; the release goes through display_ instead. If this context and surface
        // were already current, neither branch runs.
        if (previousContext == EGL_NO_CONTEXT)
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        else if (previousContext != context_ || previousDraw != surface_)
            eglMakeCurrent(previousDisplay, previousDraw, previousRead, previousContext);
        return pixels;
    }

private:
    // Shared by all headless contexts, not owned.
    EGLDisplay display_;
    EGLConfig config_ = nullptr;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
    // Size of surface_; 0x0 whenever there is none.
    int width_ = 0;
    int height_ = 0;
};

}  // namespace

// Never null: failure shows only in isValid.
std::unique_ptr<OpenGLContext> makeHeadlessContext(const OpenGLPixelFormat& format)
{
    return std::make_unique<HeadlessGLContext>(format);
}

}  // namespace saverkit
