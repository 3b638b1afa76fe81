#include "EraseDrawing.h"
#include "Erasers.h"
#include "SweepPath.h"

#include <cmath>
#include <cstdint>

using namespace saverkit;

// A wedge turning 15 degrees and growing 2 pixels per call, until it passes the corners.

namespace {
constexpr double halfStep = 0.1308996938995747;  // 7.5 degrees
constexpr double step = 0.2617993877991494;      // 15 degrees
}  // namespace

int spiral(int width, int height)
{
    static double angle = 0.0;  // 0: idle
    static double radius = 0.0;
    static bool flip = false;

    if (angle == 0.0) {
        const int k = random_pick(12);
        angle = halfStep + k * step;
        flip = random_pick(2) != 0;
        radius = 5.0;
    }
    const double a = angle;
    const double r = radius;
    const double nextRadius = r + 2;
    const double nextAngle = flip ? a - step : a + step;

    set_black();
    const Point center = sweep_center(width, height);
    const Point p = polar_point(center, r, a);
    const Point next = polar_point(center, nextRadius, nextAngle);
    // The control point is where the tangents at both ends meet; the angles are never a
    // multiple of 90 degrees, so the slopes exist and differ.
    const double m1 = -1 / std::tan(a);
    const double q1 = r / std::sin(a);
    const double m2 = -1 / std::tan(nextAngle);
    const double q2 = nextRadius / std::sin(nextAngle);
    const Point control = float_point(center.x + (q2 - q1) / (m1 - m2), center.y + (q1 * m2 - q2 * m1) / (m2 - m1));
    BezierPath path = wedge_path(center, p, next, control);
    fill_and_stroke(path);

    const std::int64_t w = width, h = height;
    const double halfDiagonal = std::sqrt(static_cast<double>(w * w / 4 + h * h / 4));
    if (r >= halfDiagonal) {
        fill_view(width, height);
        angle = 0.0;
        return 0;
    }
    radius = nextRadius;
    angle = nextAngle;
    return 1;
}
