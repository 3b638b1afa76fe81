#pragma once

#include "colors/RandomRule.h"

#include <saverkit/Geometry.h>

// Small pieces shared by the transitions.

// Makes black the current colour.
void set_black();
// Fills the whole view, origin (0, 0), width x height, with the current colour.
void fill_view(int width, int height);

// A point passed to the drawing calls, rounded to single precision as the transitions compute.
inline saverkit::Point float_point(double x, double y)
{
    return saverkit::Point{static_cast<float>(x), static_cast<float>(y)};
}
