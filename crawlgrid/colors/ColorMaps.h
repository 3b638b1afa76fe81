#pragma once

#include "HSBColor.h"

// Colour maps computed into arrays the caller owns. `count` says on entry how many entries are
// wanted and on return how many were made; no function writes past the count it received.

// Straight ramp from a towards b (b itself is never reached). Closed: rises for count / 2 + 1
// entries, then falls back in mirror order so the map cycles without a jump.
void make_color_ramp(HSBColor a, HSBColor b, HSBColor* colors, int* count, bool closed);

// Closed path through the first min(points, 49) points, the hue going the short way round.
// The colours are shared out by segment length; what truncation loses lowers the count, and
// every requested entry is cleared first. Writes nothing for a count of 0 or less.
void make_color_path(int npoints, const HSBColor* points, HSBColor* colors, int* count);

// The path through three colours, in the order given.
void make_color_loop(HSBColor a, HSBColor b, HSBColor c, HSBColor* colors, int* count);

// A path through two to five random points that are not too close and not too dull.
void make_smooth_colormap(HSBColor* colors, int* count);

// One turn of the hue circle at a random saturation and brightness.
void make_uniform_colormap(HSBColor* colors, int* count);

// Independent random colours; `bright` keeps them saturated and light.
void make_random_colormap(HSBColor* colors, int* count, bool bright);

// Every entry moves `shift` places towards the end, the last ones wrapping to the front.
void rotate_colors(HSBColor* colors, int count, int shift);
