#pragma once

#include <saverkit/Color.h>
#include <saverkit/PixelTarget.h>

namespace saverkit {

class Canvas;

// The drawing state of one view's canvas. The host makes it current around each frame.
class GraphicsContext {
public:
    explicit GraphicsContext(Canvas& canvas) : canvas_(canvas) { setColor(color_); }

    // The context the drawing calls go to; null outside a frame.
    static GraphicsContext* currentContext() { return current_; }

    bool shouldAntialias() const { return shouldAntialias_; }
    void setShouldAntialias(bool antialias) { shouldAntialias_ = antialias; }

    const Color& color() const { return color_; }
    void setColor(const Color& color);

    Canvas& canvas() const { return canvas_; }
    // The state of the direct fills; the canvas keeps its buffer fields up to date.
    PixelTarget& pixelTarget() { return target_; }

private:
    friend struct HostServices;  // sets the current context
    // Read inline by every drawing call; one copy for the whole process, in saverkit.
    __attribute__((visibility("default"))) static GraphicsContext* current_;

    PixelTarget target_;
    Canvas& canvas_;
    bool shouldAntialias_ = true;
    Color color_ = Color::blackColor();
};

}  // namespace saverkit
