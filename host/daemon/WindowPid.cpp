/*
 * Reads one CARDINAL property through Xlib and checks its type, format and count before trusting
 * the value; otherwise the initial -1 stands.
 */
#include "WindowPid.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

pid_t windowPid(Display* display, unsigned long window)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = -1;
    // Xlib returns format-32 items as unsigned longs, whatever their size, hence the cast.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                           &format, &items, &after, &data)
            == Success
        && data && format == 32 && items == 1)
        pid = pid_t(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}
