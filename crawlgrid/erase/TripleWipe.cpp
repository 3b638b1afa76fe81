#include "Erasers.h"
#include "LineWipe.h"

using namespace saverkit;

// Three interleaved sweeps: every second column from the left, every second row from the
// bottom, then the columns in between from the right.

int triple_wipe_entries(int width, int height)
{
    return width + height / 2;
}

void triple_wipe_table(int* lines, int width, int height)
{
    const int w2 = width / 2;
    const int h2 = height / 2;
    for (int k = 0; k < w2; ++k)
        lines[k] = height + 2 * k;
    for (int k = 0; k < h2; ++k)
        lines[w2 + k] = 2 * k;
    // The odd columns, from the far side: 2 * w2 - 1 is width - 1 on an even width and
    // width - 2 on an odd one, whose last (even) column is left to the final fill.
    for (int k = 0; k < w2; ++k)
        lines[w2 + h2 + k] = height + 2 * w2 - 1 - 2 * k;
}

int triple_wipe(int width, int height)
{
    static MirroredRun run;
    return mirrored_line_wipe(run, width, height, triple_wipe_entries, triple_wipe_table);
}
