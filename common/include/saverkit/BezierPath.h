#pragma once

#include <saverkit/Geometry.h>
#include <saverkit/GraphicsContext.h>

#include <vector>

namespace saverkit {

// Paths and the immediate-mode fills and strokes, drawn with the current colour into the
// current graphics context (nothing happens without one).
class BezierPath {
public:
    static BezierPath bezierPath() { return BezierPath(); }

    // Small whole-pixel rectangles are filled right here; everything else out of line.
    static void fillRect(const Rect& rect)
    {
        if (GraphicsContext* context = GraphicsContext::currentContext())
            if (!context->pixelTarget().fillWholePixels(rect))
                fillRectIn(*context, rect);
    }
    // The same with `color` in place of the current colour, which stays as it was.
    static void fillRect(const Rect& rect, const FillColor& color)
    {
        if (GraphicsContext* context = GraphicsContext::currentContext())
            if (!context->pixelTarget().fillWholePixels(rect, color.pixel(), color.isOpaque()))
                fillRectIn(*context, rect, color.color());
    }
    static void strokeLineFromPoint(Point from, Point to);
    static double defaultLineWidth();
    static void setDefaultLineWidth(double width);

    void moveToPoint(Point p);
    void lineToPoint(Point p);
    void curveToPoint(Point endPoint, Point controlPoint1, Point controlPoint2);
    void closePath();
    void setLineWidth(double width) { lineWidth_ = width; }
    // The width set on this path, else the default line width at the time of asking.
    double lineWidth() const;

    void fill() const;
    void stroke() const;

    enum class Verb { Move, Line, Curve, Close };
    struct Element {
        Verb verb;
        Point points[3];  // Move/Line: [0]; Curve: end, control 1, control 2
    };
    const std::vector<Element>& elements() const { return elements_; }

private:
    static void fillRectIn(GraphicsContext& context, const Rect& rect);
    static void fillRectIn(GraphicsContext& context, const Rect& rect, const Color& color);

    std::vector<Element> elements_;
    double lineWidth_ = -1.0;  // negative: not set
};

}  // namespace saverkit
