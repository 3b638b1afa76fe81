#include "Crawlgrid.h"

#include <saverkit/BezierPath.h>
#include <saverkit/Color.h>

using namespace saverkit;

void Crawlgrid::drawAnt(Point p, int withColor)
{
    const double f = footSize;
    const HSBColor& entry = colors[withColor];
    const Color base = Color::colorWithCalibratedHue(entry.hue, entry.saturation, entry.brightness, 1.0);
    base.set();
    BezierPath::fillRect(makeRect(p.x, p.y, f, f));
    if (antSize <= 3)
        return;

    // The blend partners are constants; only the cell's own colour is made afresh.
    static const Color white = Color::whiteColor();
    base.blendedColorWithFraction(0.9, white).set();
    BezierPath::fillRect(makeRect(p.x, p.y, 1, 1));
    if (antSize <= 5)
        return;

    // Bevel: light left and bottom edges, dark right and top edges; the corners stay out.
    static const Color black = Color::blackColor();
    base.blendedColorWithFraction(0.5, white).set();
    BezierPath::fillRect(makeRect(p.x, p.y + 1, 1, f - 2));
    BezierPath::fillRect(makeRect(p.x + 1, p.y, f - 2, 1));
    base.blendedColorWithFraction(0.5, black).set();
    BezierPath::fillRect(makeRect(p.x + f - 1, p.y + 1, 1, f - 2));
    BezierPath::fillRect(makeRect(p.x + 1, p.y + f - 1, f - 2, 1));
    base.blendedColorWithFraction(0.9, black).set();
    BezierPath::fillRect(makeRect(p.x + f - 1, p.y + f - 1, 1, 1));
}

void Crawlgrid::drawDot(Point p)
{
    Color::whiteColor().set();
    BezierPath::fillRect(makeRect(p.x, p.y, 1, 1));
}
