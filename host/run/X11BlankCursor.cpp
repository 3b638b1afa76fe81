#include "X11BlankCursor.h"

#include <X11/Xlib.h>
#include <X11/Xlibint.h>

// Sent as plain requests: XCreatePixmapCursor, and XCreatePixmap for a bitmap, first load the
// cursor-theme library and read the icon themes, for a cursor of none of their shapes. Xlib's
// request macros name the connection `dpy`.
unsigned long blankCursor(Display* dpy)
{
    static Display* madeOn = nullptr;
    static Cursor cursor = 0;
    if (madeOn == dpy)
        return cursor;
    LockDisplay(dpy);
    xCreatePixmapReq* bitmap = nullptr;
    GetReq(CreatePixmap, bitmap);
    const Pixmap empty = bitmap->pid = XAllocID(dpy);
    bitmap->drawable = DefaultRootWindow(dpy);
    bitmap->depth = 1;
    bitmap->width = bitmap->height = 1;
    UnlockDisplay(dpy);
    SyncHandle();
    // A new pixmap's bits are undefined: cleared, no bit of the cursor shows.
    GC clear = XCreateGC(dpy, empty, 0, nullptr);
    XSetForeground(dpy, clear, 0);
    XFillRectangle(dpy, empty, clear, 0, 0, 1, 1);
    XFreeGC(dpy, clear);
    LockDisplay(dpy);
    xCreateCursorReq* request = nullptr;
    GetReq(CreateCursor, request);
    request->cid = cursor = XAllocID(dpy);
    request->source = request->mask = empty;
    request->foreRed = request->foreGreen = request->foreBlue = 0;
    request->backRed = request->backGreen = request->backBlue = 0;
    request->x = request->y = 0;
    UnlockDisplay(dpy);
    SyncHandle();
    XFreePixmap(dpy, empty);
    madeOn = dpy;
    return cursor;
}
