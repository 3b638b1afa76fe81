#pragma once

#include "BezierPath.h"
#include "Geometry.h"

// Pieces of the curved sweeps: pixel points about the view's centre, filled and stroked paths.

inline constexpr double twoPi = 6.283185307179586;

// (width / 2, height / 2) in whole pixels.
Point sweep_center(int width, int height);
// center + radius * (cos angle, sin angle), rounded to single precision.
Point polar_point(Point center, double radius, double angle);
// The closed piece center -> from, then a curve to `to` with both control points at `control`.
BezierPath wedge_path(Point center, Point from, Point to, Point control);
// Fills the path and strokes it at width 2, which closes the seams between neighbouring pieces.
void fill_and_stroke(BezierPath& path);
