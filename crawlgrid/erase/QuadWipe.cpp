#include "Erasers.h"
#include "LineWipe.h"

using namespace saverkit;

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
    static MirroredRun run;
    return mirrored_line_wipe(run, width, height, quad_wipe_entries, quad_wipe_table);
}
