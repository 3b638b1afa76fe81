#pragma once

namespace saverkit {

// View geometry: origin at the lower-left corner, x to the right, y up, one unit a pixel.
struct Point {
    double x = 0;
    double y = 0;
};

struct Size {
    double width = 0;
    double height = 0;
};

struct Rect {
    Point origin;
    Size size;
};

inline Rect makeRect(double x, double y, double width, double height)
{
    return Rect{Point{x, y}, Size{width, height}};
}

inline bool operator==(Point a, Point b)
{
    return a.x == b.x && a.y == b.y;
}
inline bool operator==(Size a, Size b)
{
    return a.width == b.width && a.height == b.height;
}
inline bool operator==(const Rect& a, const Rect& b)
{
    return a.origin == b.origin && a.size == b.size;
}

}  // namespace saverkit
