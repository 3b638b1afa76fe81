#pragma once

#include <saverkit/OpenGLView.h>
#include <saverkit/host/OpenGLLibrary.h>

struct _XDisplay;

// EGL on an X connection: initialised at its first use, terminated with this object, before
// the connection closes.
class EglX11Display final : public saverkit::X11OpenGLDisplay {
public:
    explicit EglX11Display(_XDisplay* connection) : connection_(connection) {}
    ~EglX11Display() override;
    EglX11Display(const EglX11Display&) = delete;
    EglX11Display& operator=(const EglX11Display&) = delete;

    // The EGLDisplay, or EGL_NO_DISPLAY (null) when the system has none for X11.
    void* display();
    _XDisplay* connection() const { return connection_; }

private:
    _XDisplay* connection_;
    void* display_ = nullptr;
    bool tried_ = false;
};

// An OpenGL view's context on an X window (see makeX11WindowContext).
class EglWindowContext : public saverkit::OpenGLContext {
public:
    EglWindowContext(EglX11Display& display, unsigned long window);
    ~EglWindowContext() override;
    EglWindowContext(const EglWindowContext&) = delete;
    EglWindowContext& operator=(const EglWindowContext&) = delete;

    void makeCurrentContext() override;
    void flushBuffer() override;
    void setDrawableSize(int width, int height) override;
    std::vector<std::uint32_t> readPixels(int& width, int& height) override;
    bool isValid() const override;

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
};
