/*
 * Seeds a colony of ants and advances it one ant step at a time over a byte board whose cells hold
 * colour indexes. initCrawlgrid picks the colours, prepares their paints, clears the board and
 * passes the ants to initAnt. moveAnt then paints the ant's cell, advances the cell's index, turns
 * the ant by its own table and moves it. Seeding has to come first, since moveAnt uses the board,
 * paints and positions without checking them.
 */
#include "Crawlgrid.h"

#include "RunClock.h"
#include "colors/ColorMaps.h"
#include "colors/RandomRule.h"

#include <algorithm>
#include <cstring>

using namespace saverkit;

namespace {

enum Heading { up = 0, right = 1, down = 2, left = 3 };

}  // namespace

void Crawlgrid::initCrawlgrid()
{
    if (!hasColony())
        return;
    // The table has 256 entries whatever a caller left in colorNumber.
    ncolors = std::clamp(colorNumber, 1, 256);
    switch (colorMode) {
    case 0:
        make_uniform_colormap(colors, &ncolors);
        rotate_colors(colors, ncolors, random_pick(ncolors));
        break;
    case 1: make_smooth_colormap(colors, &ncolors); break;
    case 2: make_random_colormap(colors, &ncolors, false); break;
    case 3: make_color_ramp(startColor, endColor, colors, &ncolors, false); break;
    default:
        // An unknown mode keeps the previous colony's colours.
        break;
    }
    prepareCellPaints();
    std::memset(board, 0, static_cast<std::size_t>(width_b) * static_cast<std::size_t>(height_b));
    // antNumber can change after the array was allocated, so the allocated count also limits the
    // loop.
    for (std::int32_t i = 0; i < antNumber && i < allocatedAnts; ++i)
        initAnt(&ants[i], nullptr);
    targetTime = run_clock_now();
    isInited = true;
}

void Crawlgrid::initAnt(Ant* ant, const std::uint8_t* withDNA)
{
    ant->alive = 1;
    if (antsCentered) {
        ant->x = width_b / 2;
        ant->y = height_b / 2;
    } else {
        ant->x = random_pick(width_b);
        ant->y = random_pick(height_b);
    }
    ant->direction = random_pick(4);
    // One turn per cell state, filled for all 256 states whatever ncolors is; a withDNA table must
    // be as long.
    for (int i = 0; i < 256; ++i)
        ant->dna[i] = withDNA ? withDNA[i] : static_cast<std::uint8_t>(random_pick(2));
}

bool Crawlgrid::moveAnt(Ant* ant)
{
    // A dead ant keeps its position just off the board, so it must not reach the board index
    // below.
    if (!ant->alive)
        return false;
    std::uint8_t& cell = board[ant->x + static_cast<std::size_t>(ant->y) * width_b];
    const std::uint8_t state = cell;
    drawAnt(Point{static_cast<double>(offsetX + ant->x * antSize), static_cast<double>(offsetY + ant->y * antSize)},
            state);

    // 256 colours, or a map that left ncolors at 0, wrap with the byte itself.
    const std::uint8_t next = static_cast<std::uint8_t>(state + 1);
    cell = next == ncolors ? 0 : next;

    // The turn depends on the state found, not the one just stored. Adding 3 modulo 4 is one step
    // back: from up (0), a nonzero entry gives right (1) and a zero entry gives left (3).
    ant->direction = (ant->direction + (ant->dna[state] ? 1 : 3)) & 3;
    switch (ant->direction) {
    case up: ++ant->y; break;
    case right: ++ant->x; break;
    case down: --ant->y; break;
    case left: --ant->x; break;
    }

    if (!torusMode) {
        // A step changes one coordinate by one, so testing for equality catches every exit.
        if (ant->x == -1 || ant->x == width_b || ant->y == -1 || ant->y == height_b) {
            ant->alive = 0;
            return false;
        }
        return true;
    }
    if (ant->x == width_b)
        ant->x = 0;
    else if (ant->x == -1)
        ant->x = width_b - 1;
    if (ant->y == height_b)
        ant->y = 0;
    else if (ant->y == -1)
        ant->y = height_b - 1;
    if (viewAnt)
        drawDot(Point{static_cast<double>(offsetX + ant->x * antSize + footSize / 2),
                      static_cast<double>(offsetY + ant->y * antSize + footSize / 2)});
    return true;
}
