/*
 * Records a path as a list of elements and hands it to the canvas of the current graphics context.
 * Building a path draws and checks nothing; fill() and stroke() pass it on whole, and Canvas skips
 * it when a point is not finite. Outside a frame there is no current context, so those two do
 * nothing.
 */
#include <saverkit/BezierPath.h>

#include <saverkit/GraphicsContext.h>
#include <saverkit/host/Canvas.h>

namespace saverkit {

namespace {
// Not part of any context, so a change outlasts the frame that made it.
double defaultWidth = 1.0;
}

void BezierPath::fillRectIn(GraphicsContext& context, const Rect& rect)
{
    fillRectIn(context, rect, context.color());
}

void BezierPath::fillRectIn(GraphicsContext& context, const Rect& rect, const Color& color)
{
    context.canvas().fillRect(rect, color, context.shouldAntialias());
}

void BezierPath::strokeLineFromPoint(Point from, Point to)
{
    if (GraphicsContext* context = GraphicsContext::currentContext())
        context->canvas().strokeLine(from, to, defaultWidth, context->color(), context->shouldAntialias());
}

double BezierPath::defaultLineWidth()
{
    return defaultWidth;
}

void BezierPath::setDefaultLineWidth(double width)
{
    defaultWidth = width;
}

void BezierPath::moveToPoint(Point p)
{
    elements_.push_back({Verb::Move, {p, {}, {}}});
}

void BezierPath::lineToPoint(Point p)
{
    elements_.push_back({Verb::Line, {p, {}, {}}});
}

void BezierPath::curveToPoint(Point endPoint, Point controlPoint1, Point controlPoint2)
{
    elements_.push_back({Verb::Curve, {endPoint, controlPoint1, controlPoint2}});
}

void BezierPath::closePath()
{
    elements_.push_back({Verb::Close, {}});
}

void BezierPath::fill() const
{
    if (GraphicsContext* context = GraphicsContext::currentContext())
        context->canvas().fillPath(*this, context->color(), context->shouldAntialias());
}

void BezierPath::stroke() const
{
    if (GraphicsContext* context = GraphicsContext::currentContext())
        context->canvas().strokePath(*this, context->color(), context->shouldAntialias());
}

double BezierPath::lineWidth() const
{
    // Negative means no width of its own: the default is read at each call, so later changes of it
    // apply. Zero counts as a set width.
    return lineWidth_ >= 0 ? lineWidth_ : defaultWidth;
}

}  // namespace saverkit
