/*
 * Asks a short-lived X connection for the default screen's size; if none opens, both outputs stay
 * as they were.
 */
#include "X11ScreenSize.h"

#include <X11/Xlib.h>

bool x11ScreenSize(int& width, int& height)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
    XCloseDisplay(display);
    return true;
}
