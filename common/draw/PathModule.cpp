// wrapPixels through the path library, libsaverkit-paths.so beside the kit: Cairo, pixman,
// fontconfig, freetype and the rest are mapped by the first path a process draws, not by every
// process that uses the kit.
#include "draw/PathSurface.h"

#include <saverkit/Log.h>
#include <saverkit/host/LibraryBeside.h>

namespace saverkit {

namespace {

// Loaded once, on first use, and kept: beside the kit. Without it, that is said once.
decltype(&saverkitWrapPixels) pathLibrary()
{
    static const auto wrap = [] {
        std::string problem;
        const auto loaded = entryBeside<decltype(&saverkitWrapPixels)>(
            reinterpret_cast<const void*>(&wrapPixels), "libsaverkit-paths.so", "saverkitWrapPixels", problem);
        if (!loaded)
            logMessage("cannot draw paths: the path library cannot be loaded: %s", problem.c_str());
        return loaded;
    }();
    return wrap;
}

}  // namespace

std::unique_ptr<PathSurface> wrapPixels(std::uint32_t* pixels, int width, int height, int stride)
{
    std::unique_ptr<PathSurface> surface;
    const auto wrap = pathLibrary();
    if (!wrap)
        return surface;
    std::string problem;
    wrap(pixels, width, height, stride, surface, problem);
    if (!surface)
        logMessage("cannot draw paths on a %d x %d picture: %s", width, height, problem.c_str());
    return surface;
}

}  // namespace saverkit
