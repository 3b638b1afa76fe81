#include "Erasers.h"
#include "LineWipe.h"

// Four interleaved sweeps advancing together: even rows upwards and odd rows downwards, even
// columns rightwards and odd columns leftwards.

int quad_wipe_entries(int width, int height)
{
    return width + height;
}

void quad_wipe_table(int* lines, int width, int height)
{
    const int steps = (width + height) / 4;
    // The reversed sweeps start on the last line of the other parity: height - 1 and
    // width - 1 on even sizes, one line further in on odd ones (the fill takes the last).
    const int lastOddRow = 2 * (height / 2) - 1;
    const int lastOddColumn = height + 2 * (width / 2) - 1;
    for (int k = 0; k < steps; ++k) {
        lines[4 * k] = 2 * k;
        lines[4 * k + 1] = lastOddRow - 2 * k;
        lines[4 * k + 2] = height + 2 * k;
        lines[4 * k + 3] = lastOddColumn - 2 * k;
    }
}

int quad_wipe(int width, int height)
{
    static LineRun run;
    static bool flip_x = false;
    static bool flip_y = false;
    if (!run.lines) {
        flip_x = random_pick(2) != 0;
        flip_y = random_pick(2) != 0;
        if (!start_line_run(run, quad_wipe_entries(width, height), width, height))
            return 0;
        quad_wipe_table(run.lines, width, height);
    }
    return stroke_line_run(run, width, height, [&](int v) {
        stroke_mirrored_entry(v, width, height, flip_x, flip_y);
    });
}
