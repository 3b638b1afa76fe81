#pragma once

#include "View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Attribute values of the pixel-format list (zero-terminated); the back end asks the system
// for the closest format it offers.
enum OpenGLPixelFormatAttribute : std::uint32_t {
    OpenGLPFAAccelerated = 73,
    OpenGLPFAColorSize = 8,
    OpenGLPFAMinimumPolicy = 51,
    OpenGLPFAMaximumPolicy = 52,
};

class OpenGLPixelFormat {
public:
    explicit OpenGLPixelFormat(const std::uint32_t* zeroTerminatedAttributes);
    const std::vector<std::uint32_t>& attributes() const { return attributes_; }
    int colorSize() const;  // the value after OpenGLPFAColorSize, 0 when absent

private:
    std::vector<std::uint32_t> attributes_;
};

// A GL context bound to its view's drawable (a window, or an off-screen buffer).
class OpenGLContext {
public:
    virtual ~OpenGLContext() = default;
    virtual void makeCurrentContext() = 0;
    // Makes what was drawn visible (glFlush for single buffering, or a swap).
    virtual void flushBuffer() = 0;
    // Host side: the drawable follows the view's size.
    virtual void setDrawableSize(int width, int height) = 0;
    // Host and tests: the drawable's pixels as 0xAARRGGBB, rows top to bottom.
    virtual std::vector<std::uint32_t> readPixels(int& width, int& height) = 0;
    virtual bool isValid() const = 0;
};

// A child view that carries an OpenGL context; all its GL drawing goes to that context.
class OpenGLView : public View {
public:
    OpenGLView(Rect frame, const OpenGLPixelFormat& format);
    ~OpenGLView() override;

    OpenGLContext* openGLContext() const { return context_.get(); }
    void setFrameSize(Size newSize) override;
    const OpenGLPixelFormat& pixelFormat() const { return format_; }

    // Host side: how contexts are made. The default is headless (EGL on Mesa's surfaceless
    // platform); the on-screen host installs its own.
    using ContextFactory =
        std::function<std::unique_ptr<OpenGLContext>(OpenGLView& view, const OpenGLPixelFormat& format)>;
    static void setContextFactory(ContextFactory factory);

private:
    OpenGLPixelFormat format_;
    std::unique_ptr<OpenGLContext> context_;
};
