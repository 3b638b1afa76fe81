/*
 * Lets one daemon at a time hold a display, using ownership of an X selection as the lock. The
 * owner is a tiny window that carries the daemon's process id, so others can find out who holds
 * it. Taking over means becoming the owner, which the old daemon learns from SelectionClear, and
 * then waiting until its window is destroyed.
 */
#include "DisplayClaim.h"

#include "HostError.h"
#include "WindowPid.h"
#include "XConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace {

// The name ends in the default screen's number, as in _SAVERHOST_DAEMON_S0 for screen 0, so each
// screen has its own claim.
Atom selectionAtom(Display* display)
{
    const std::string name = "_SAVERHOST_DAEMON_S" + std::to_string(DefaultScreen(display));
    return XInternAtom(display, name.c_str(), False);
}

// Waits for the window to be destroyed, reading only its events; false after `limit`.
bool waitForDestruction(Display* display, Window window, std::chrono::milliseconds limit)
{
    // A fixed end point, so events that wake the loop early do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    XEvent event;
    for (;;) {
        if (XCheckTypedWindowEvent(display, window, DestroyNotify, &event))
            return true;
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, int(left.count()));
        // Moves what has arrived from the socket into Xlib's queue, where the next round looks for
        // DestroyNotify. Other events stay queued for later.
        XEventsQueued(display, QueuedAfterReading);
    }
}

}  // namespace

// Returns 0 when nobody owns the selection.
pid_t runningDaemon(Display* display)
{
    const Window owner = XGetSelectionOwner(display, selectionAtom(display));
    return owner == None ? 0 : windowPid(display, owner);
}

DisplayClaim::DisplayClaim(XConnection& connection, bool replace) : connection_(connection)
{
    Display* display = connection.display();
    atom_ = selectionAtom(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    // Never mapped here: it exists to own the selection and to carry the id.
    window_ = XCreateWindow(display, connection.root(), -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                            CWOverrideRedirect, &attributes);
    // Xlib takes 32-bit property data as an array of longs, so a plain pid_t would be too small
    // where long has 64 bits.
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XStoreName(display, window_, "saverhost daemon");

    // Looking and taking in one step, so two daemons starting together cannot both win.
    XGrabServer(display);
    const Window owner = XGetSelectionOwner(display, atom_);
    const pid_t other = owner == None ? 0 : windowPid(display, owner);
    if (owner != None && !replace) {
        // The destructor does not run when a constructor throws, so the server is released and the
        // window destroyed by hand.
        XUngrabServer(display);
        XDestroyWindow(display, window_);
        XFlush(display);
        throw UsageError("a daemon already runs on display " + connection.name()
                         + (other > 0 ? " (PID " + std::to_string(other) + ")" : "") + "; --replace takes over");
    }
    // Asked for while the server is grabbed, so the old owner cannot destroy its window before
    // this request and leave the wait below without its event.
    if (owner != None)
        XSelectInput(display, owner, StructureNotifyMask);
    XSetSelectionOwner(display, atom_, window_, CurrentTime);
    XUngrabServer(display);
    XSync(display, False);
    if (owner != None && !waitForDestruction(display, owner, std::chrono::seconds(5))) {
        XDestroyWindow(display, window_);
        XFlush(display);
        throw CommandFailure("the daemon on display " + connection.name()
                             + (other > 0 ? " (PID " + std::to_string(other) + ")" : "") + " did not end");
    }

    // Another daemon has taken the selection. Ending is left to whoever receives the signal.
    connection.addEventHandler([this](XEvent& event) {
        if (event.type == SelectionClear && event.xselectionclear.window == window_
            && event.xselectionclear.selection == atom_)
            emit replaced();
    });
}

// Destroying the window gives up the selection if it is still held, and sends the DestroyNotify
// that a daemon taking over waits for.
DisplayClaim::~DisplayClaim()
{
    XDestroyWindow(connection_.display(), window_);
    XFlush(connection_.display());
}
