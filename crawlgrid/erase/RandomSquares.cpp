/*
 * Covers the view with squares of one random size, ten per call, then fills it whole. The grid and
 * its shuffled order are made on the first call of a run and kept in statics until the last square
 * is drawn.
 */
#include "EraseDrawing.h"
#include "Erasers.h"

#include <saverkit/Allocation.h>
#include <saverkit/Beep.h>
#include <saverkit/BezierPath.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

using namespace saverkit;

// A grid of equal black squares, one column and one row more than fit, drawn in shuffled order.

namespace {
constexpr int squaresPerCall = 10;
}

int random_squares(int width, int height)
{
    static int* squares = nullptr;  // drawing order; null: idle
    static int randsize = 0;
    static int max = 0;
    static int cols = 0;  // of the run's grid, fixed at set-up
    static int i = 0;

    set_black();
    if (!squares) {
        // The shorter side is divided by 16 to 47: 640 x 400 gives squares of 25 down to 8 pixels.
        randsize = std::min(width, height) / (16 + random_pick(32));
        if (randsize == 0)
            randsize = 1;
        cols = width / randsize + 1;
        // Counted in 64 bits, since the product can exceed an int; squares then stays null and the
        // run ends with the beep.
        const std::int64_t count = std::int64_t{cols} * (height / randsize + 1);
        if (count <= INT_MAX)
            squares = static_cast<int*>(allocZeroed(static_cast<std::size_t>(count), sizeof(int)));
        if (!squares) {
            beep();
            return 0;
        }
        max = static_cast<int>(count);
        for (int q = 0; q < max; ++q)
            squares[q] = q;
        for (int p = 0; p < max; ++p) {
            const int j = static_cast<int>(random() % max);
            std::swap(squares[p], squares[j]);
        }
        i = 0;
    }

    for (int drawn = 0; i < max && drawn < squaresPerCall; ++drawn, ++i) {
        const int q = squares[i];
        // With cols 5 and randsize 10, q = 7 is the square at (20, 10).
        BezierPath::fillRect(makeRect((q % cols) * randsize, (q / cols) * randsize, randsize, randsize));
    }
    if (i < max)
        return 1;
    freeBlock(squares);
    squares = nullptr;
    fill_view(width, height);
    return 0;
}
