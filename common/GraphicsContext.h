#pragma once

#include "Color.h"

class Canvas;

// The drawing state of one view's canvas. The host makes it current around each frame.
class GraphicsContext {
public:
    explicit GraphicsContext(Canvas& canvas) : canvas_(canvas) {}

    // The context the drawing calls go to; null outside a frame.
    static GraphicsContext* currentContext();
    // Host side.
    static void setCurrentContext(GraphicsContext* context);

    bool shouldAntialias() const { return shouldAntialias_; }
    void setShouldAntialias(bool antialias) { shouldAntialias_ = antialias; }

    const Color& color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }

    Canvas& canvas() const { return canvas_; }

private:
    Canvas& canvas_;
    bool shouldAntialias_ = true;
    Color color_ = Color::blackColor();
};
