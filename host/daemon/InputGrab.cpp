/*
 * Grabs the keyboard and the pointer on the root window and keeps trying while another client has
 * either. hold() starts the clock and makes the first attempt; the timer repeats tryGrabs() until
 * both are held, the time runs out or release() is called. Each device has its own flag, so one
 * may be held while the other is still awaited, and input from either is already announced through
 * inputSeen().
 */
#include "InputGrab.h"

#include "XConnection.h"
#include <saverkit/Log.h>

#include <X11/Xlib.h>

#include <string>

using namespace saverkit;

namespace {

// How long, and how often, a grab that another client holds is tried again.
constexpr auto retryFor = std::chrono::seconds(30);
constexpr int retryEveryMs = 100;

// The name of the window with the keyboard focus, or of the first ancestor that has one: X
// does not tell who holds a grab, but the client in focus is the usual one (a menu).
std::string focusName(Display* display)
{
    Window window = None;
    int revert = 0;
    XGetInputFocus(display, &window, &revert);
    // The focus is often on a nameless inner window, so the walk goes up at most eight levels. It
    // ends below the root, whose name would not identify a client; the root itself has parent
    // None, which also ends the loop.
    for (int depth = 0; window != None && window != PointerRoot && depth < 8; ++depth) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            std::string text = name;
            XFree(name);
            return text;
        }
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (parent == root)
            break;
        window = parent;
    }
    return {};
}

}  // namespace

InputGrab::InputGrab(XConnection& connection, unsigned long cursor) : connection_(connection), cursor_(cursor)
{
    retry_.setInterval(retryEveryMs);
    connect(&retry_, &QTimer::timeout, this, &InputGrab::tryGrabs);
    connection.addEventHandler([this](XEvent& event) {
        if (!keyboard_ && !pointer_)
            return;
        if (event.type == KeyPress || event.type == ButtonPress || event.type == MotionNotify)
            emit inputSeen();
    });
}

InputGrab::~InputGrab()
{
    release();
}

void InputGrab::hold()
{
    // A repeated call neither restarts the 30 seconds nor logs again, even after the attempts were
    // given up; release() must come first.
    if (wanted_)
        return;
    wanted_ = true;
    reported_ = false;
    since_ = std::chrono::steady_clock::now();
    tryGrabs();
}

void InputGrab::release()
{
    wanted_ = false;
    retry_.stop();
    Display* display = connection_.display();
    if (keyboard_)
        XUngrabKeyboard(display, CurrentTime);
    if (pointer_)
        XUngrabPointer(display, CurrentTime);
    // Ungrab requests wait in Xlib's buffer, so without the flush other clients could stay cut off
    // from input until something else sends it.
    if (keyboard_ || pointer_)
        XFlush(display);
    keyboard_ = pointer_ = false;
}

void InputGrab::tryGrabs()
{
    Display* display = connection_.display();
    const Window root = connection_.root();
    // A device already held is skipped, so a retry asks just for the missing one.
    if (!keyboard_)
        keyboard_ = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    if (!pointer_)
        pointer_ = XGrabPointer(display, root, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                GrabModeAsync, GrabModeAsync, None, cursor_, CurrentTime)
            == GrabSuccess;
    if (held()) {
        retry_.stop();
        if (reported_)
            logMessage("the daemon holds the keyboard and the pointer now");
        return;
    }
    if (!reported_) {
        reported_ = true;
        const std::string focus = focusName(display);
        logMessage("cannot hold the %s: another client holds it%s; trying again, the screen stays covered",
                   !keyboard_ && !pointer_ ? "keyboard and the pointer"
                       : !keyboard_        ? "keyboard"
                                           : "pointer",
                   focus.empty() ? "" : (" (the focus is in \"" + focus + "\")").c_str());
    }
    // Measured from hold(), not from the last attempt. Giving up stops the timer but keeps a
    // device that was grabbed, until release().
    if (std::chrono::steady_clock::now() - since_ >= retryFor) {
        retry_.stop();
        logMessage("gave up holding the input after %lld s; the saver ends on input as usual",
                   static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(retryFor).count()));
        return;
    }
    if (!retry_.isActive())
        retry_.start();
}

bool InputGrab::keyboardHeldByAnother()
{
    if (keyboard_)
        return false;
    Display* display = connection_.display();
    // The only way to find out is to try: success means that nobody else had it, and the grab is
    // given back at once. Other refusals, such as a window that is not viewable, do not count as
    // another client's grab.
    const int result = XGrabKeyboard(display, connection_.root(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (result == GrabSuccess) {
        XUngrabKeyboard(display, CurrentTime);
        XFlush(display);
    }
    return result == AlreadyGrabbed || result == GrabFrozen;
}
