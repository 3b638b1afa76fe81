#include "EraseDrawing.h"
#include "Erasers.h"
#include "SweepPath.h"

#include <algorithm>
#include <cstdint>

using namespace saverkit;

// Four triangles hinged on the corners, leaving a shrinking, turning square in the middle.

namespace {
void draw_triangle(Point a, Point b, Point c, int width, bool flip)
{
    if (flip) {
        a.x = width - a.x;
        b.x = width - b.x;
        c.x = width - c.x;
    }
    BezierPath path = BezierPath::bezierPath();
    path.moveToPoint(a);
    path.lineToPoint(b);
    path.lineToPoint(c);
    path.closePath();
    fill_and_stroke(path);
}
}  // namespace

int squaretate(int width, int height)
{
    static int i = -1;  // step number; -1: idle
    static bool flip = false;

    const int steps = std::max(width, height) / 10;
    if (i == -1) {
        i = 0;
        flip = random_pick(2) != 0;
    }
    set_black();
    if (i < steps) {
        const double a = static_cast<int>(std::int64_t{i} * height / steps);
        const double b = static_cast<int>(std::int64_t{i} * width / steps);
        const double w = width, h = height;
        draw_triangle({0, 0}, {w, 0}, {0, a}, width, flip);
        draw_triangle({0, 0}, {0, h}, {b, h}, width, flip);
        draw_triangle({w, h}, {0, h}, {w, h - a}, width, flip);
        draw_triangle({w, h}, {w, 0}, {w - b, 0}, width, flip);
        ++i;
    }
    // At or past the last step: a view that shrank below the step reached ends the run too.
    if (i < steps)
        return 1;
    fill_view(width, height);
    i = -1;
    return 0;
}
