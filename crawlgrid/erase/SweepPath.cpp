/*
 * Builds closed paths around a centre from points given by radius and angle, and paints them in
 * the current colour.
 */
#include "SweepPath.h"

#include "EraseDrawing.h"

#include <cmath>

using namespace saverkit;

Point sweep_center(int width, int height)
{
    // Integer division: a width of 101 gives 50, not 50.5.
    return float_point(width / 2, height / 2);
}

Point polar_point(Point center, double radius, double angle)
{
    return float_point(center.x + radius * std::cos(angle), center.y + radius * std::sin(angle));
}

BezierPath wedge_path(Point center, Point from, Point to, Point control)
{
    BezierPath path = BezierPath::bezierPath();
    path.moveToPoint(center);
    path.lineToPoint(from);
    // With both control points equal, the curve leaves one end and reaches the other along lines
    // through control.
    path.curveToPoint(to, control, control);
    path.closePath();
    return path;
}

void fill_and_stroke(BezierPath& path)
{
    path.setLineWidth(2);
    path.fill();
    path.stroke();
}
