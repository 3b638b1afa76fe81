#include "Erasers.h"
#include "LineWipe.h"

using namespace saverkit;

// Every row, or every column, in shuffled order.

void random_lines_table(int* lines, int max)
{
    for (int k = 0; k < max; ++k)
        lines[k] = k;
    // Each position swaps with one drawn from the whole table.
    for (int k = 0; k < max; ++k) {
        const int j = random_pick(max);
        const int t = lines[k];
        lines[k] = lines[j];
        lines[j] = t;
    }
}

int random_lines(int width, int height)
{
    static LineRun run;
    static bool horiz_p = false;
    if (!run.lines) {
        horiz_p = random_pick(2) != 0;
        const int max = horiz_p ? height : width;
        if (!start_line_run(run, max, width, height))
            return 0;
        random_lines_table(run.lines, max);
    }
    return stroke_full_lines(run, horiz_p, width, height);
}
