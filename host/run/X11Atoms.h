#pragma once

typedef struct _XDisplay Display;

// The atoms a run's windows name, interned together: one round trip to the server for all of
// them instead of one each. Atoms are Xlib's unsigned long.
struct X11Atoms {
    explicit X11Atoms(Display* display);

    unsigned long netWmName = 0, utf8String = 0, netWmPid = 0, wmProtocols = 0, wmDeleteWindow = 0, netWmState = 0,
                  netWmStateFullScreen = 0;
};
