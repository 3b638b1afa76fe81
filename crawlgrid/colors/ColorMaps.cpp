/*
 * Computes colour tables in hue, saturation and brightness. The ramp interpolates between two
 * colours; the path joins several points into a closed loop and passes the two-point case to the
 * ramp; the smooth map picks random points and gives them to the path. The count is both request
 * and result, and the path can lower it, so callers must go on with the returned value. Random
 * values are taken in a fixed order, so the same random() sequence gives the same table.
 */
#include "ColorMaps.h"

#include "RandomRule.h"

#include <saverkit/Log.h>

#include <algorithm>
#include <cmath>

using namespace saverkit;

namespace {

// Sizes the per-segment arrays in make_color_path; points past this number are ignored.
constexpr int maxPathPoints = 49;

// Distance between two hues the short way round the circle.
float hueDistance(float a, float b)
{
    // Hues 0.9 and 0.1 differ by 0.8, which is 0.2 the other way round.
    const float h = std::fabs(a - b);
    return h > 0.5f ? 1.0f - h : h;
}

// Straight-line distance with the hue taken round the circle, so the hue adds at most 0.5 while
// saturation and brightness can each add 1.
double colorDistance(const HSBColor& a, const HSBColor& b)
{
    const double h = hueDistance(a.hue, b.hue);
    const double s = a.saturation - b.saturation;
    const double v = a.brightness - b.brightness;
    return std::sqrt(h * h + s * s + v * v);
}

// +1 when the hue reaches `to` faster going up, -1 going down.
int hueDirection(float from, float to)
{
    // From 0.9 to 0.1 the difference is -0.8, so the hue goes up through 1. An exact half turn up
    // or down follows the sign of the difference.
    const float d = to - from;
    if (d > 0.5f)
        return -1;
    if (d < -0.5f)
        return 1;
    return d >= 0 ? 1 : -1;
}

HSBColor randomSmoothPoint()
{
    HSBColor c;
    c.hue = unit_random();
    c.saturation = unit_random();
    c.brightness = 0.2f + 0.8f * unit_random();
    return c;
}

}  // namespace

void make_color_ramp(HSBColor a, HSBColor b, HSBColor* colors, int* count, bool closed)
{
    const int n = *count;
    const int rising = closed && n >= 1 ? n / 2 + 1 : n;
    if (rising <= 0)
        return;
    // Hue is interpolated as a plain number, not the short way round; make_uniform_colormap relies
    // on this to get a whole circle from 0 to 1.
    const float hueStep = (b.hue - a.hue) / rising;
    const float saturationStep = (b.saturation - a.saturation) / rising;
    const float brightnessStep = (b.brightness - a.brightness) / rising;
    for (int j = 0; j < rising; ++j) {
        colors[j].hue = static_cast<float>(a.hue + static_cast<double>(j) * hueStep);
        colors[j].saturation = static_cast<float>(a.saturation + static_cast<double>(j) * saturationStep);
        colors[j].brightness = static_cast<float>(a.brightness + static_cast<double>(j) * brightnessStep);
    }
    // With 10 entries, 0 to 5 rise and 6 to 9 copy 4 to 1. Entry 0 is not repeated, since it
    // follows when the map cycles.
    if (closed)
        for (int k = rising; k < n; ++k)
            colors[k] = colors[n - k];
}

void make_color_path(int npoints, const HSBColor* points, HSBColor* colors, int* count)
{
    const int n = *count;
    if (npoints <= 0 || n <= 0)
        return;
    // A loop through two points is the same line out and back, which the closed ramp makes; the
    // hue then runs linearly between the two values.
    if (npoints == 2) {
        make_color_ramp(points[0], points[1], colors, count, true);
        return;
    }
    const int p = std::min(npoints, maxPathPoints);

    float hueSpan[maxPathPoints];
    double length[maxPathPoints];
    double total = 0;
    for (int i = 0; i < p; ++i) {
        const HSBColor& from = points[i];
        const HSBColor& to = points[(i + 1) % p];
        const float h = hueDistance(from.hue, to.hue);
        const float s = from.saturation - to.saturation;
        const float v = from.brightness - to.brightness;
        hueSpan[i] = h;
        length[i] = std::sqrt(static_cast<double>(h * h) + static_cast<double>(s * s) + static_cast<double>(v * v));
        total += length[i];
    }
    if (total < 0.0001)
        logMessage("Circum = %f", total);

    double shareSum = 0;
    for (int i = 0; i < p; ++i)
        shareSum += length[i] / total;
    if (shareSum < 0.99999 || shareSum > 1.00001)
        logMessage("one_point_oh = %f", shareSum);

    std::fill_n(colors, n, HSBColor{});
    int written = 0;
    // If all points coincide, total is 0: the loop is skipped, the entries stay cleared and the
    // count returns as 0.
    for (int i = 0; i < p && total > 0; ++i) {
        // Truncation can lose entries: 256 over three equal segments gives 85 each, so 255 in all.
        // A segment with a share below one entry is left out.
        const int entries = static_cast<int>(n * (length[i] / total));
        if (entries < 1)
            continue;
        const HSBColor& from = points[i];
        const HSBColor& to = points[(i + 1) % p];
        // Dividing by entries stops the segment one step before its end point, which the next
        // segment starts with, so no colour appears twice in a row at the joint.
        const double hueStep = static_cast<double>(hueSpan[i]) / entries;
        const float saturationStep = (to.saturation - from.saturation) / entries;
        const float brightnessStep = (to.brightness - from.brightness) / entries;
        const int direction = hueDirection(from.hue, to.hue);
        for (int t = 0; t < entries && written < n; ++t, ++written) {
            // From hue 0.9 to 0.1 in 4 entries the step is 0.05; the last value, 1.05, wraps to
            // 0.05.
            double hue = from.hue + t * hueStep * direction;
            if (hue < 0)
                hue += 1;
            else if (hue > 1)
                hue -= 1;
            colors[written].hue = static_cast<float>(hue);
            colors[written].saturation = static_cast<float>(from.saturation + static_cast<double>(t) * saturationStep);
            colors[written].brightness = static_cast<float>(from.brightness + static_cast<double>(t) * brightnessStep);
        }
    }
    if (written < n)
        *count = written;
}

void make_color_loop(HSBColor a, HSBColor b, HSBColor c, HSBColor* colors, int* count)
{
    const HSBColor points[3] = {a, b, c};
    make_color_path(3, points, colors, count);
}

void make_smooth_colormap(HSBColor* colors, int* count)
{
    if (*count <= 0)
        return;
    const int which = random_pick(20);
    // Of the 20 picks, 6 give two points, 10 give three, 3 give four and 1 gives five.
    const int p = which <= 5 ? 2 : which <= 15 ? 3 : which <= 18 ? 4 : 5;

    HSBColor points[5];
    // Draws a whole new set until the average saturation is at least 0.2 and the average
    // brightness at least 0.3.
    for (;;) {
        double saturationSum = 0;
        double brightnessSum = 0;
        for (int i = 0; i < p; ++i) {
            points[i] = randomSmoothPoint();
            // With 4 points, 1 and 2 are each compared with the point before, and 3 with point 0.
            if (i >= 1) {
                // The last point closes the loop, so it must stand apart from the first.
                const HSBColor& reference = points[i == p - 1 ? 0 : i - 1];
                while (colorDistance(points[i], reference) < 0.2)
                    points[i] = randomSmoothPoint();
            }
            // Summed after the redraws, so rejected points do not count towards the averages.
            saturationSum += points[i].saturation;
            brightnessSum += points[i].brightness;
        }
        if (saturationSum / p >= 0.2 && brightnessSum / p >= 0.3)
            break;
    }
    make_color_path(p, points, colors, count);
}

void make_uniform_colormap(HSBColor* colors, int* count)
{
    // Both values are drawn before the count is looked at, so even an empty request uses up two
    // random numbers.
    const float saturation = 0.6f + 0.4f * unit_random();
    const float brightness = 0.6f + 0.4f * unit_random();
    if (*count > 0)
        make_color_ramp({0, saturation, brightness}, {1, saturation, brightness}, colors, count, false);
}

void make_random_colormap(HSBColor* colors, int* count, bool bright)
{
    for (int j = 0; j < *count; ++j) {
        colors[j].hue = unit_random();
        if (bright) {
            colors[j].saturation = 0.3f + 0.7f * unit_random();
            colors[j].brightness = 0.6f + 0.4f * unit_random();
        } else {
            colors[j].saturation = unit_random();
            colors[j].brightness = unit_random();
        }
    }
}

void rotate_colors(HSBColor* colors, int count, int shift)
{
    if (count < 2)
        return;
    int s = shift % count;
    if (s < 0)
        s += count;
    // With 5 entries and a shift of 2, the entry at 3 moves to the front and entry 0 lands at 2.
    // The last modulo turns a shift of 0 into a rotation about the first entry, which changes
    // nothing.
    std::rotate(colors, colors + (count - s) % count, colors + count);
}
