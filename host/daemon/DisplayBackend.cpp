/*
 * Tries Wayland first and X11 second, and hands the caller the one back end it built.
 */
#include "DisplayBackend.h"

#include "HostError.h"
#include "WaylandBackend.h"
#include "X11Backend.h"

#include <cstdlib>

std::unique_ptr<DisplayBackend> openDisplayBackend(bool replace)
{
    // A Wayland session often sets DISPLAY too, for Xwayland.
    if (inWaylandSession())
        return std::make_unique<WaylandBackend>(replace);
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset.
    if (!display || !*display)
        throw CommandFailure("idle activation needs a Wayland or X11 display, and neither WAYLAND_DISPLAY nor "
                             "DISPLAY is set");
    return std::make_unique<X11Backend>(replace);
}
