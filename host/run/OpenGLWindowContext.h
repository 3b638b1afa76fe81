#pragma once

#include <saverkit/OpenGLView.h>

#include <QOpenGLContext>

class QWindow;

// An OpenGL view's context on screen: a compatibility-profile context drawing on the view's
// window, for modules written against the fixed-function pipeline.
class OpenGLWindowContext : public saverkit::OpenGLContext {
public:
    // Turns `window` into an OpenGL surface (recreating it if it was made for raster drawing).
    explicit OpenGLWindowContext(QWindow& window);

    void makeCurrentContext() override;
    void flushBuffer() override;
    void setDrawableSize(int width, int height) override;
    std::vector<std::uint32_t> readPixels(int& width, int& height) override;
    bool isValid() const override;

private:
    QWindow& window_;
    QOpenGLContext context_;
};
