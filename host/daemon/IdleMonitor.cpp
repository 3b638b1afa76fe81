/*
 * Borrows the X server's screen-saver timer and turns its notifications into Qt signals. The
 * constructor saves the server's settings and hooks into the connection's events; the destructor
 * puts the settings back. Requests that expect no reply are flushed at once, since they would
 * otherwise wait in Xlib's buffer while the daemon sleeps.
 */
#include "IdleMonitor.h"

#include "HostError.h"
#include "XConnection.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

IdleMonitor::IdleMonitor(XConnection& connection) : connection_(connection)
{
    Display* display = connection.display();
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase_, &errorBase))
        throw CommandFailure("the X server has no MIT-SCREEN-SAVER extension, so idleness cannot be watched");
    // Must come before the first setDelay, or the destructor would restore the daemon's own
    // values.
    XGetScreenSaver(display, &savedTimeout_, &savedInterval_, &savedBlanking_, &savedExposures_);
    XScreenSaverSelectInput(display, connection.root(), ScreenSaverNotifyMask);
    connection.addEventHandler([this](XEvent& event) {
        // The server assigns extension event numbers at run time, so the type is known only
        // relative to the base.
        if (event.type != eventBase_ + ScreenSaverNotify)
            return;
        const auto& notify = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
        if (notify.state == ScreenSaverOn)
            emit idleBegan();
        else if (notify.state == ScreenSaverOff)
            emit inputReturned();
    });
}

IdleMonitor::~IdleMonitor()
{
    Display* display = connection_.display();
    XScreenSaverSelectInput(display, connection_.root(), 0);
    XSetScreenSaver(display, savedTimeout_, savedInterval_, savedBlanking_, savedExposures_);
    XFlush(display);
}

void IdleMonitor::setDelay(int seconds)
{
    // The interval of 0 turns off the server's periodic pattern change.
    XSetScreenSaver(connection_.display(), seconds, 0, DontPreferBlanking, DontAllowExposures);
    XFlush(connection_.display());
}

void IdleMonitor::forceActive()
{
    XForceScreenSaver(connection_.display(), ScreenSaverActive);
    XFlush(connection_.display());
}

void IdleMonitor::reset()
{
    XForceScreenSaver(connection_.display(), ScreenSaverReset);
    XFlush(connection_.display());
}

unsigned long IdleMonitor::idleMilliseconds() const
{
    XScreenSaverInfo info{};
    // A failed query reads as input just now.
    if (!XScreenSaverQueryInfo(connection_.display(), connection_.root(), &info))
        return 0;
    return info.idle;
}
