#include "Crawlgrid.h"

#include <saverkit/BezierPath.h>
#include <saverkit/Color.h>

using namespace saverkit;

void Crawlgrid::prepareCellPaints()
{
    // The blend partners are constants; each entry's own colour is made once here.
    static const Color white = Color::whiteColor(), black = Color::blackColor();
    for (int i = 0; i < 256; ++i) {
        const HSBColor& entry = colors[i];
        const Color base = Color::colorWithCalibratedHue(entry.hue, entry.saturation, entry.brightness, 1.0);
        cellPaints.base[i] = FillColor(base);
        cellPaints.highlight[i] = FillColor(base.blendedColorWithFraction(0.9, white));
        cellPaints.light[i] = FillColor(base.blendedColorWithFraction(0.5, white));
        cellPaints.dark[i] = FillColor(base.blendedColorWithFraction(0.5, black));
        cellPaints.shadow[i] = FillColor(base.blendedColorWithFraction(0.9, black));
    }
}

// Built without pairing the point's two coordinates into one vector register: the pair went
// through the stack as two 8-byte stores read back as one 16-byte load, which the processor
// cannot forward, and that stall was about a sixth of every ant step.
__attribute__((optimize("no-tree-slp-vectorize"))) void Crawlgrid::drawAnt(Point p, int withColor)
{
    const double f = footSize;
    BezierPath::fillRect(makeRect(p.x, p.y, f, f), cellPaints.base[withColor]);
    if (antSize <= 3)
        return;
    BezierPath::fillRect(makeRect(p.x, p.y, 1, 1), cellPaints.highlight[withColor]);
    if (antSize <= 5)
        return;

    // Bevel: light left and bottom edges, dark right and top edges; the corners stay out.
    const FillColor &light = cellPaints.light[withColor], &dark = cellPaints.dark[withColor];
    BezierPath::fillRect(makeRect(p.x, p.y + 1, 1, f - 2), light);
    BezierPath::fillRect(makeRect(p.x + 1, p.y, f - 2, 1), light);
    BezierPath::fillRect(makeRect(p.x + f - 1, p.y + 1, 1, f - 2), dark);
    BezierPath::fillRect(makeRect(p.x + 1, p.y + f - 1, f - 2, 1), dark);
    BezierPath::fillRect(makeRect(p.x + f - 1, p.y + f - 1, 1, 1), cellPaints.shadow[withColor]);
}

void Crawlgrid::drawDot(Point p)
{
    Color::whiteColor().set();
    BezierPath::fillRect(makeRect(p.x, p.y, 1, 1));
}
