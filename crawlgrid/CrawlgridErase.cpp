#include "Crawlgrid.h"

#include "erase/EraseDrawing.h"
#include "erase/Erasers.h"

#include <saverkit/GraphicsContext.h>

#include <cstdint>

using namespace saverkit;

namespace {
// The transition in progress, shared by every view of the process; -1 between erases.
int mode = -1;

// Where the run in progress has drawn. A run is shared by every view that erases meanwhile,
// and a view may change size during it; the view that completes a run which drew elsewhere
// too has missed pieces, so it is filled black.
std::uint64_t lastSerial = 0;
std::uint64_t runSerial = 0;
int runWidth = 0;
int runHeight = 0;
bool runDrewElsewhere = false;
}  // namespace

int erase_mode()
{
    return mode;
}

void Crawlgrid::eraseScreen()
{
    if (eraseSerial == 0)
        eraseSerial = ++lastSerial;
    const Size size = bounds().size;
    const int w = static_cast<int>(size.width);
    const int h = static_cast<int>(size.height);

    if (mode == -1) {
        isErasing = true;
        mode = random_pick(eraserCount);
        runSerial = eraseSerial;
        runWidth = w;
        runHeight = h;
        runDrewElsewhere = false;
    }
    runDrewElsewhere = runDrewElsewhere || runSerial != eraseSerial || runWidth != w || runHeight != h;

    GraphicsContext* context = GraphicsContext::currentContext();
    const bool savedAntialias = context && context->shouldAntialias();
    if (context)
        context->setShouldAntialias(false);

    isErasing = erasers[mode](w, h) != 0;
    if (!isErasing && runDrewElsewhere) {
        set_black();
        fill_view(w, h);
    }

    if (context)
        context->setShouldAntialias(savedAntialias);
    if (!isErasing)
        mode = -1;
}
