#include "EraseDrawing.h"
#include "Erasers.h"
#include "SweepPath.h"

#include <algorithm>
#include <cmath>

using namespace saverkit;

// One wedge sweeping a full turn about the centre in 64 slices.

namespace {
constexpr int slices = 64;
}

int circle_wipe(int width, int height)
{
    static double start = -1.0;  // -1: idle
    static double inc = 0.0;
    static int i = 0;
    static Point from;
    static Point center;

    const double radius = std::max(width, height);
    if (start == -1.0) {
        start = unit_random() * twoPi;
        i = 0;
        inc = twoPi / slices;
        if (random_pick(2) == 1)
            inc = -inc;
        center = sweep_center(width, height);
        from = polar_point(center, radius, start);
    }

    // Where the tangents at the slice's two ends meet: the curve stays outside the circle.
    const double controlRadius = radius / std::cos(inc / 2);
    const double middle = start + (i + 0.5) * inc;
    const double end = start + (i + 1) * inc;
    const Point control = polar_point(center, controlRadius, middle);
    const Point to = polar_point(center, radius, end);

    set_black();
    BezierPath path = wedge_path(center, from, to, control);
    fill_and_stroke(path);

    ++i;
    from = to;
    if (i < slices)
        return 1;
    // The 64 slices make a disc of radius max(width, height): the view is covered, no fill.
    start = -1.0;
    return 0;
}
