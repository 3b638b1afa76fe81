#include "LineWipe.h"

#include "Allocation.h"
#include "Beep.h"

bool start_line_run(LineRun& run, int count, int width, int height)
{
    if (count <= 0) {
        set_black();
        fill_view(width, height);
        return false;
    }
    run.lines = static_cast<int*>(allocZeroed(static_cast<std::size_t>(count), sizeof(int)));
    if (!run.lines) {
        beep();
        return false;
    }
    run.i = 0;
    run.count = count;
    return true;
}

void finish_line_run(LineRun& run, int width, int height)
{
    freeBlock(run.lines);
    run.lines = nullptr;
    fill_view(width, height);
}

void stroke_full_row(int r, int width)
{
    const float y = static_cast<float>(r) + 0.5f;
    BezierPath::strokeLineFromPoint(float_point(0, y), float_point(width, y));
}

void stroke_full_column(int c, int height)
{
    const float x = static_cast<float>(c) + 0.5f;
    BezierPath::strokeLineFromPoint(float_point(x, 0), float_point(x, height));
}

void stroke_mirrored_entry(int v, int width, int height, bool flipX, bool flipY)
{
    Point from, to;
    if (v < height) {
        const float y = static_cast<float>(v) + 0.5f;
        from = float_point(0.5, y);
        to = float_point(width - 0.5, y);
    } else {
        const float x = static_cast<float>(v - height) + 0.5f;
        from = float_point(x, 0.5);
        to = float_point(x, height - 0.5);
    }
    if (flipX) {
        from.x = static_cast<float>(width - from.x);
        to.x = static_cast<float>(width - to.x);
    }
    if (flipY) {
        from.y = static_cast<float>(height - from.y);
        to.y = static_cast<float>(height - to.y);
    }
    BezierPath::strokeLineFromPoint(from, to);
}
