/*
 * Carries a table of line numbers from its allocation, through strokes in batches, to the closing
 * fill. A non-null run.lines marks a run in progress. Mirroring is applied as each entry is
 * stroked, so the table itself holds unmirrored lines.
 */
#include "LineWipe.h"

#include <saverkit/Allocation.h>
#include <saverkit/Beep.h>

using namespace saverkit;

bool start_line_run(LineRun& run, int count, int width, int height)
{
    // stroke_line_run reads an entry before it tests the count, so an empty table must not reach
    // it.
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

int stroke_full_lines(LineRun& run, bool rows, int width, int height)
{
    return stroke_line_run(run, width, height, [&](int line) {
        const float centre = static_cast<float>(line) + 0.5f;
        if (rows)
            BezierPath::strokeLineFromPoint(float_point(0, centre), float_point(width, centre));
        else
            BezierPath::strokeLineFromPoint(float_point(centre, 0), float_point(centre, height));
    });
}

void stroke_mirrored_entry(int v, int width, int height, bool flipX, bool flipY)
{
    Point from, to;
    // With height 100, v = 99 is the row at y 99.5 and v = 100 the column at x 0.5.
    if (v < height) {
        const float y = static_cast<float>(v) + 0.5f;
        from = float_point(0.5, y);
        to = float_point(width - 0.5, y);
    } else {
        const float x = static_cast<float>(v - height) + 0.5f;
        from = float_point(x, 0.5);
        to = float_point(x, height - 0.5);
    }
    // Pixel centres land on pixel centres: on width 100, 0.5 becomes 99.5.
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

int mirrored_line_wipe(MirroredRun& state, int width, int height, int (*entries)(int, int),
                       void (*build)(int*, int, int))
{
    if (!state.run.lines) {
        state.flip_x = random_pick(2) != 0;
        state.flip_y = random_pick(2) != 0;
        if (!start_line_run(state.run, entries(width, height), width, height))
            return 0;
        build(state.run.lines, width, height);
    }
    return stroke_line_run(state.run, width, height,
                           [&](int v) { stroke_mirrored_entry(v, width, height, state.flip_x, state.flip_y); });
}
