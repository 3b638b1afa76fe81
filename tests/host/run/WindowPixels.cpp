/*
 * Reads the pixels of X11 windows and makes mapped windows over one Xlib connection, opened in the
 * constructor and closed in the destructor. A failed open leaves the connection null, so callers
 * check isOpen() before they use the other methods.
 */
#include "WindowPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

WindowReader::WindowReader(const char* displayName) : display_(XOpenDisplay(displayName))
{
}

WindowReader::~WindowReader()
{
    if (display_)
        XCloseDisplay(display_);
}

bool WindowReader::hasSharedMemory() const
{
    return XShmQueryExtension(display_);
}

std::vector<std::uint32_t> WindowReader::pixels(unsigned long window, int width, int height) const
{
    XImage* image = XGetImage(display_, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<std::uint32_t> result;
    result.reserve(std::size_t(width) * height);
    // The mask drops whatever a 32-bit visual keeps in the top byte.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            result.push_back(std::uint32_t(XGetPixel(image, x, y) & 0xffffff));
    XDestroyImage(image);
    return result;
}

unsigned long WindowReader::mappedWindow(int width, int height) const
{
    const ::Window window
        = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, unsigned(width), unsigned(height), 0, 0, 0);
    // Selected before the map request: a MapNotify sent before the selection would be lost, and
    // the loop below would block.
    XSelectInput(display_, window, StructureNotifyMask);
    XMapWindow(display_, window);
    XEvent event;
    do
        XWindowEvent(display_, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    return window;
}
