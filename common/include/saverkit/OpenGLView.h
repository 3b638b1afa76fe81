#pragma once

#include <saverkit/View.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace saverkit {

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
    // The attributes without the terminator, each value after its attribute.
    const std::vector<std::uint32_t>& attributes() const { return attributes_; }
    bool hasAttribute(OpenGLPixelFormatAttribute attribute) const;
    int colorSize() const;  // the value after OpenGLPFAColorSize, 0 when absent

private:
    std::vector<std::uint32_t> attributes_;
};

// A GL context bound to its view's drawable (a window, or an off-screen buffer). Its textures
// and display lists are its own: contexts share nothing.
class OpenGLContext {
public:
    virtual ~OpenGLContext() = default;
    // Makes this context and its drawable current on the calling thread.
    virtual void makeCurrentContext() = 0;
    // Makes what was drawn visible (glFlush for single buffering, or a swap).
    virtual void flushBuffer() = 0;
    // The view calls this right after the context is made and at every setFrameSize, with the
    // frame truncated to whole pixels (0 is allowed: nothing is drawn then). The content of the
    // drawable is undefined after a change of size.
    virtual void setDrawableSize(int width, int height) = 0;
    // Host and tests: the drawable's pixels as 0xAARRGGBB (alpha always 0xFF, the drawable
    // being opaque on screen), rows top to bottom. Leaves the current context as it was.
    virtual std::vector<std::uint32_t> readPixels(int& width, int& height) = 0;
    // False when the system gave no context; every call is then harmless and draws nothing.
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

private:
    OpenGLPixelFormat format_;
    std::unique_ptr<OpenGLContext> context_;
};

}  // namespace saverkit
