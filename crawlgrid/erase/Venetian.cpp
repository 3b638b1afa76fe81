#include "Erasers.h"
#include "LineWipe.h"

using namespace saverkit;

// Venetian blinds: bands of 16 lines, each closing one line per step, each band starting one
// step after the band below it.

void venetian_table(int* lines, int max, bool reverse)
{
    int p = 0;
    for (int k = 0; k < 2 * max; ++k) {
        const int t = k / linesPerCall;
        const int o = k % linesPerCall;
        const int d = linesPerCall * t - (linesPerCall - 1) * o;
        if (d >= 0 && d < max)
            lines[p++] = reverse ? max - 1 - d : d;
    }
    // Below 232 lines the last bands are not closed within 2 * max steps; the entries left
    // at 0 restroke line 0 and the final fill blackens the rest.
}

int venetian(int width, int height)
{
    static LineRun run;
    static bool horiz_p = false;
    if (!run.lines) {
        horiz_p = random_pick(2) != 0;
        const bool reverse = random_pick(2) != 0;
        const int max = horiz_p ? height : width;
        if (!start_line_run(run, max, width, height))
            return 0;
        venetian_table(run.lines, max, reverse);
    }
    return stroke_full_lines(run, horiz_p, width, height);
}
