#include "EraseDrawing.h"

#include "BezierPath.h"
#include "Color.h"

void set_black()
{
    Color::blackColor().set();
}

void fill_view(int width, int height)
{
    BezierPath::fillRect(makeRect(0, 0, width, height));
}
