/*
 * Runs one randomly picked transition over successive calls of eraseScreen. The pick stays in mode
 * until the transition returns 0, so views that call in between advance the same one. Antialiasing
 * is off while a piece is drawn and gets its earlier setting back afterwards.
 */
#include "Erasers.h"

#include "../Crawlgrid.h"
#include "EraseDrawing.h"

#include "GraphicsContext.h"

const EraserFunction erasers[eraserCount] = {
    random_lines, venetian, triple_wipe, quad_wipe, circle_wipe,
    three_circle_wipe, squaretate, fizzle, random_squares, spiral,
};

namespace {
// The transition in progress, shared by every view of the process; -1 between erases.
int mode = -1;
}

int erase_mode()
{
    return mode;
}

void Crawlgrid::eraseScreen()
{
    if (mode == -1) {
        isErasing = true;
        mode = random_pick(eraserCount);
    }
    GraphicsContext* context = GraphicsContext::currentContext();
    const bool savedAntialias = context && context->shouldAntialias();
    if (context)
        context->setShouldAntialias(false);

    const Size size = bounds().size;
    isErasing = erasers[mode](static_cast<int>(size.width), static_cast<int>(size.height)) != 0;

    if (context)
        context->setShouldAntialias(savedAntialias);
    // Back to -1, so the next call picks again.
    if (!isErasing)
        mode = -1;
}
