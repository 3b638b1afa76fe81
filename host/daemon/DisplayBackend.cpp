#include "DisplayBackend.h"

#include "HostError.h"
#include "WaylandBackend.h"
#include "X11Backend.h"

#include <cstdlib>
#include <cstring>

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

std::unique_ptr<DisplayBackend> openDisplayBackend(bool replace)
{
    // A Wayland session is watched through its compositor, even beside an Xwayland DISPLAY,
    // whose server sees only the X clients' input.
    const char* session = std::getenv("XDG_SESSION_TYPE");
    if (isSet("WAYLAND_DISPLAY") || (session && std::strcmp(session, "wayland") == 0))
        return std::make_unique<WaylandBackend>(replace);
    if (!isSet("DISPLAY"))
        throw CommandFailure("idle activation needs a Wayland or X11 display, and neither WAYLAND_DISPLAY nor "
                             "DISPLAY is set");
    return std::make_unique<X11Backend>(replace);
}
