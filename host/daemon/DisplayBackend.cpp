#include "DisplayBackend.h"

#include "HostError.h"
#include "X11Backend.h"

#include <cstdlib>

std::unique_ptr<DisplayBackend> openDisplayBackend(bool replace)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        if (std::getenv("WAYLAND_DISPLAY"))
            throw CommandFailure(
                "idle activation needs X11, and this Wayland session has no X server (DISPLAY is not set)");
        throw CommandFailure("idle activation needs an X11 display, and DISPLAY is not set");
    }
    return std::make_unique<X11Backend>(replace);
}
