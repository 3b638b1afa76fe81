#pragma once

#include "../colors/RandomRule.h"

#include "Geometry.h"

// Small pieces shared by the transitions.

// Makes black the current colour.
void set_black();
// Fills the whole view, origin (0, 0), width x height, with the current colour.
void fill_view(int width, int height);

// A point passed to the drawing calls, rounded to single precision as the transitions compute.
inline Point float_point(double x, double y)
{
    return Point{static_cast<float>(x), static_cast<float>(y)};
}

// The view size a run was set up for, and whether any later call of the run came with another
// one. Transitions whose pieces cover exactly the set-up view fill the view at the end of a run
// that saw the size change, so that it still ends black.
struct RunSize {
    int width = 0;
    int height = 0;
    bool changed = false;

    void begin(int w, int h)
    {
        width = w;
        height = h;
        changed = false;
    }
    void note(int w, int h) { changed = changed || w != width || h != height; }
};
