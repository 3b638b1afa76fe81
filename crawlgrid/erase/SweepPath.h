#pragma once

#include <saverkit/BezierPath.h>
#include <saverkit/Geometry.h>

// Pieces of the curved sweeps: pixel points about the view's centre, filled and stroked paths.

inline constexpr double twoPi = 6.283185307179586;

// (width / 2, height / 2) in whole pixels.
saverkit::Point sweep_center(int width, int height);
// center + radius * (cos angle, sin angle), rounded to single precision.
saverkit::Point polar_point(saverkit::Point center, double radius, double angle);
// The closed piece center -> from, then a curve to `to` with both control points at `control`.
saverkit::BezierPath wedge_path(saverkit::Point center, saverkit::Point from, saverkit::Point to,
                                saverkit::Point control);
// Fills the path and strokes it at width 2, which closes the seams between neighbouring pieces.
void fill_and_stroke(saverkit::BezierPath& path);
