#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <vector>

// The benchmark's two monitors, side by side.
struct Monitor {
    int x, y, width, height;
};
inline const Monitor monitors[] = {{0, 0, 640, 480}, {640, 0, 640, 480}};

// A bare client: told of idleness and of input by the server, it maps or unmaps one plain
// window per monitor. `timeout`: the server's idle timeout it sets, in seconds.
struct BareClient {
    explicit BareClient(int timeout = 600)
    {
        display = XOpenDisplay(nullptr);
        int error = 0;
        XScreenSaverQueryExtension(display, &eventBase, &error);
        XScreenSaverSelectInput(display, DefaultRootWindow(display), ScreenSaverNotifyMask);
        XSetScreenSaver(display, timeout, 0, DontPreferBlanking, DontAllowExposures);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0;
        for (const Monitor& m : monitors)
            windows.push_back(XCreateWindow(display, DefaultRootWindow(display), m.x, m.y, unsigned(m.width),
                                            unsigned(m.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                            CWOverrideRedirect | CWBackPixel, &attributes));
        XSync(display, False);
    }
    ~BareClient() { XCloseDisplay(display); }

    // Waits for the server's next notice and maps (idle) or unmaps (input) the windows.
    void answerOne()
    {
        XEvent event;
        do
            XNextEvent(display, &event);
        while (event.type != eventBase + ScreenSaverNotify);
        const bool on = reinterpret_cast<XScreenSaverNotifyEvent&>(event).state == ScreenSaverOn;
        for (Window w : windows)
            on ? XMapRaised(display, w) : XUnmapWindow(display, w);
        XFlush(display);
    }

    Display* display = nullptr;
    int eventBase = 0;
    std::vector<Window> windows;
};
