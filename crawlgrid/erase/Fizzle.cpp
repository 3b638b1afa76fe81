#include "EraseDrawing.h"
#include "Erasers.h"

#include <saverkit/Allocation.h>
#include <saverkit/BezierPath.h>

#include <algorithm>

using namespace saverkit;

// 2 x 2 dots scattered over 31 x 31-pixel blocks, every block following its own scrambled
// version of one random order of its 961 points, so the picture dissolves evenly everywhere.
//
// 31 is prime and every multiplier lies in 1 .. 30, so cx -> (sx + cx * mx) mod 31 takes each
// offset once: over the 961 steps every block gets each of its points once, and the dots
// centred on them cover the whole block.

namespace {
constexpr int side = 31;
constexpr int cells = side * side;

bool running = false;
int array[cells];  // step -> cell (cy * 31 + cx)
int i = 0;
int nx = 0;
int ny = 0;
int* skews_x = nullptr;  // nx * ny per-block offsets, row by row; null: all zero
int* skews_y = nullptr;

int blocks_for(int pixels)
{
    return pixels / side + (pixels % side != 0 ? 1 : 0);
}

void release_skews()
{
    freeBlock(skews_x);
    freeBlock(skews_y);
    skews_x = nullptr;
    skews_y = nullptr;
}

void set_up(int width, int height)
{
    int pool[cells];
    for (int k = 0; k < cells; ++k)
        pool[k] = k;
    for (int s = 0; s < cells; ++s) {
        const int k = random_pick(cells - s);
        array[pool[k]] = s;
        pool[k] = pool[cells - 1 - s];
    }

    nx = blocks_for(width);
    ny = blocks_for(height);
    const std::size_t blocks = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    skews_x = static_cast<int*>(allocZeroed(blocks, sizeof(int)));
    skews_y = static_cast<int*>(allocZeroed(blocks, sizeof(int)));
    if (!skews_x || !skews_y) {
        // Without both tables every block goes unskewed: its multipliers alone still cover it.
        release_skews();
    } else {
        for (int bx = 0; bx < nx; ++bx) {
            for (int by = 0; by < ny; ++by) {
                skews_x[by * nx + bx] = random_pick(side);
                skews_y[by * nx + bx] = random_pick(side);
            }
        }
    }
    running = true;
    i = 0;
}

// Steps first .. last - 1, block row by block row: every dot is black, so the order within a
// call does not change the picture, and one block row at a time stays in the cache.
void draw_steps(int first, int last)
{
    for (int by = 0; by < ny; ++by) {
        const int my = by % (side - 1) + 1;
        const int* rowSkewsX = skews_x ? skews_x + by * nx : nullptr;
        const int* rowSkewsY = skews_y ? skews_y + by * nx : nullptr;
        for (int s = first; s < last; ++s) {
            const int cx = array[s] % side;
            const int cy = array[s] / side;
            for (int bx = 0; bx < nx; ++bx) {
                const int mx = bx % (side - 1) + 1;
                const int sx = rowSkewsX ? rowSkewsX[bx] : 0;
                const int sy = rowSkewsY ? rowSkewsY[bx] : 0;
                const int x = side * bx + (sx + cx * mx) % side;
                const int y = side * by + (sy + cy * my) % side;
                BezierPath::fillRect(makeRect(x - 1, y - 1, 2, 2));
            }
        }
    }
}
}  // namespace

int fizzle(int width, int height)
{
    set_black();
    if (!running)
        set_up(width, height);

    // 31 steps a call: a run is 31 calls.
    const int last = std::min(cells, i + side);
    draw_steps(i, last);
    i = last;
    if (i < cells)
        return 1;
    release_skews();
    running = false;
    return 0;
}
