#include "EraseDrawing.h"
#include "Erasers.h"
#include "SweepPath.h"

#include <algorithm>
#include <cmath>

using namespace saverkit;

// Three wedges 120 degrees apart, widening together until they close the circle.

namespace {
constexpr double twoDegrees = 0.03490658503988659;
constexpr double thirdTurn = 2.0943951023931953;
constexpr double sixtyDegrees = 1.0471975511965976;
}  // namespace

int three_circle_wipe(int width, int height)
{
    static double start = -1.0;  // -1: idle
    static double angle = 0.0;   // half-width of each wedge
    static Point center;

    const double radius = std::max(width, height);
    if (start == -1.0) {
        start = unit_random() * thirdTurn;
        center = sweep_center(width, height);
        angle = twoDegrees;
    }

    set_black();
    const double controlRadius = radius / std::cos(angle);
    const double axes[3] = {start, start - thirdTurn, start + thirdTurn};
    BezierPath wedges[3];
    for (int k = 0; k < 3; ++k) {
        const double b = axes[k];
        wedges[k] = wedge_path(center, polar_point(center, radius, b + angle), polar_point(center, radius, b - angle),
                               polar_point(center, controlRadius, b));
    }
    for (BezierPath& wedge : wedges)
        fill_and_stroke(wedge);

    if (angle >= sixtyDegrees) {
        // Three wedges 120 degrees wide close the disc: the view is covered, no fill.
        start = -1.0;
        return 0;
    }
    angle += twoDegrees;
    return 1;
}
