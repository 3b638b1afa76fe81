/*
 * Sets the current colour and fills from the origin, one drawing call each.
 */
#include "EraseDrawing.h"

#include <saverkit/BezierPath.h>
#include <saverkit/Color.h>

using namespace saverkit;

void set_black()
{
    Color::blackColor().set();
}

void fill_view(int width, int height)
{
    BezierPath::fillRect(makeRect(0, 0, width, height));
}
