/*
 * Wraps one X window that shows a canvas or carries an OpenGL context, and turns its X events into
 * signals. The window is created unmapped at 1x1, gets its place from setGeometry() and appears
 * with show(); nothing is presented until the Expose event arrives in handle(). From then on
 * present() sends damaged parts of the canvas, while each completed exposure sends all of it.
 * Input counts as user activity only for a window made with endsOnInput, and pointer movement is
 * measured from where the pointer was at the first exposure.
 */
#include "X11ViewWindow.h"

#include "HostError.h"
#include "run/X11BlankCursor.h"
#include "run/X11Presenter.h"
#include "run/X11RunDisplay.h"
#include <saverkit/host/Canvas.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>

using namespace saverkit;

namespace {

// Windows get a motion event when they appear under the pointer; only a movement away from
// where the pointer was when the window appeared counts.
constexpr int mouseSlack = 8;

}  // namespace

X11ViewWindow::X11ViewWindow(X11RunDisplay& display, const QString& title, bool endsOnInput)
    : display_(display), x_(display.display()), endsOnInput_(endsOnInput)
{
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(x_, DefaultScreen(x_));
    // The server discards the contents on a resize and exposes the window again, so the Expose
    // handler redraws the whole canvas at the new size.
    attributes.bit_gravity = ForgetGravity;
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    if (endsOnInput_) {
        attributes.event_mask |= KeyPressMask | ButtonPressMask | PointerMotionMask;
        attributes.cursor = blankCursor(x_);
    }
    // XCreateWindow reads only the fields named in the mask, so the cursor is named only when it
    // was filled in.
    const unsigned long mask = CWBackPixel | CWBitGravity | CWEventMask | (endsOnInput_ ? CWCursor : 0);
    window_ = XCreateWindow(x_, DefaultRootWindow(x_), 0, 0, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent, mask,
                            &attributes);
    // Registered before anything else is asked of the window, so that its events find this object
    // as soon as the loop reads them.
    display_.addWindow(window_, this);
    setProperties(title);
    presenter_ = X11Presenter::createOn(x_, window_);
    // The destructor does not run for an object whose constructor throws, so the registration and
    // the window are undone by hand here.
    if (!presenter_) {
        display_.removeWindow(window_);
        XDestroyWindow(x_, window_);
        throw CommandFailure("the display's pixels are not 24-bit true colour");
    }
}

X11ViewWindow::~X11ViewWindow()
{
    // The presenter was made on this window, so it goes first. The registration goes before the
    // window does, so that late events cannot reach a destroyed view.
    presenter_.reset();
    display_.removeWindow(window_);
    XDestroyWindow(x_, window_);
    XFlush(x_);
}

// What window managers, pagers and the daemon read: the title, the class, the process, and that
// the manager's close button asks us rather than ends the connection.
void X11ViewWindow::setProperties(const QString& title)
{
    const QByteArray name = title.toUtf8();
    XStoreName(x_, window_, name.constData());
    const X11Atoms& atoms = display_.atoms();
    XChangeProperty(x_, window_, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name.constData()), int(name.size()));
    // WM_CLASS holds two strings, instance and class, each ended by a null byte. sizeof counts
    // both terminators: 9 + 1 + 9 + 1 = 20 bytes.
    static const char windowClass[] = "saverhost\0saverhost";
    XChangeProperty(x_, window_, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(windowClass), sizeof windowClass);
    // Zero-filled, with the last byte kept out of gethostname's reach, so strlen finds an end even
    // when a long name is cut without one.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        XChangeProperty(x_, window_, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(host), int(std::strlen(host)));
    }
    // Xlib takes format 32 data as an array of long, even where long has 64 bits; passing the
    // address of a pid_t would make it read past the value.
    const long pid = getpid();
    XChangeProperty(x_, window_, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XChangeProperty(x_, window_, atoms.wmProtocols, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&atoms.wmDeleteWindow), 1);
}

void X11ViewWindow::setGeometry(QRect geometry)
{
    // Recorded at once, so geometry() answers before the server does, and a ConfigureNotify with
    // this same size emits no deviceSizeChanged. X rejects a width or height of 0, hence the
    // minimum of 1 in the request only.
    geometry_ = geometry;
    XMoveResizeWindow(x_, window_, geometry.x(), geometry.y(), unsigned(std::max(1, geometry.width())),
                      unsigned(std::max(1, geometry.height())));
    // Window managers may choose a place of their own for a new window; the hints say that this
    // position and size were asked for.
    XSizeHints hints{};
    hints.flags = USPosition | USSize | PPosition | PSize;
    hints.x = geometry.x();
    hints.y = geometry.y();
    hints.width = geometry.width();
    hints.height = geometry.height();
    XSetWMNormalHints(x_, window_, &hints);
}

void X11ViewWindow::show(Placement placement)
{
    if (placement == Placement::Unmanaged) {
        // The server looks at override_redirect when the window is mapped, so it has to be set
        // before XMapRaised.
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        XChangeWindowAttributes(x_, window_, CWOverrideRedirect, &attributes);
        // A size asked for before went to the window manager, if one runs, and the manager
        // may drop it now that the window bypasses it: asked again, it is the server's alone.
        XMoveResizeWindow(x_, window_, geometry_.x(), geometry_.y(), unsigned(std::max(1, geometry_.width())),
                          unsigned(std::max(1, geometry_.height())));
    } else if (placement == Placement::FullScreen) {
        // Asked for before the window is mapped, the manager maps it full screen on the monitor
        // it stands on.
        const X11Atoms& atoms = display_.atoms();
        XChangeProperty(x_, window_, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&atoms.netWmStateFullScreen), 1);
    }
    XMapRaised(x_, window_);
    XFlush(x_);
}

void X11ViewWindow::raise()
{
    XRaiseWindow(x_, window_);
    XFlush(x_);
}

void X11ViewWindow::present(const std::vector<PixelRect>& damage)
{
    // Damage that arrives while the window is not exposed can be dropped, because the next Expose
    // presents the whole canvas.
    if (canvas_ && exposed_ && !damage.empty())
        presenter_->present(*canvas_, damage);
}

void X11ViewWindow::presentAll()
{
    if (canvas_)
        present({PixelRect{0, 0, canvas_->width(), canvas_->height()}});
}

std::unique_ptr<OpenGLContext> X11ViewWindow::makeOpenGLContext()
{
    return makeX11WindowContext(display_.openGLDisplay(), window_);
}

void X11ViewWindow::noticeMotion(QPoint position)
{
    // The starting point stays fixed, so slow drift adds up. From (100, 100), a move to (105, 103)
    // is 5 + 3 = 8 and still within the slack; (105, 104) is 9 and counts.
    if (!firstPointer_)
        firstPointer_ = position;
    else if ((position - *firstPointer_).manhattanLength() > mouseSlack)
        emit userActivity();
}

void X11ViewWindow::handle(XEvent& event)
{
    switch (event.type) {
    case Expose:
        // The server sends a run of Expose events for one exposure, with count telling how many
        // follow. Waiting for 0 draws once instead of once per rectangle.
        if (event.xexpose.count > 0)
            break;
        // Taken only at the first exposure and in root coordinates, the same as the motion events
        // use. If the query fails because the pointer is on another screen, noticeMotion() takes
        // the first motion as the starting point.
        if (endsOnInput_ && !firstPointer_) {
            ::Window root = 0, child = 0;
            int rootX = 0, rootY = 0, x = 0, y = 0;
            unsigned buttons = 0;
            if (XQueryPointer(x_, window_, &root, &child, &rootX, &rootY, &x, &y, &buttons))
                firstPointer_ = QPoint(rootX, rootY);
        }
        exposed_ = true;
        presentAll();
        emit exposed();
        break;
    // Mapping the window again brings a new Expose, which sets the flag back.
    case UnmapNotify: exposed_ = false; break;
    case ConfigureNotify:
        // Sizes are the window's own; positions count only from the root (the manager's frame
        // is the parent of a managed window).
        if (event.xconfigure.send_event || event.xconfigure.override_redirect)
            geometry_.moveTo(event.xconfigure.x, event.xconfigure.y);
        // ConfigureNotify also comes for plain moves; comparing sizes keeps those from announcing
        // a new device size.
        if (QSize(event.xconfigure.width, event.xconfigure.height) != geometry_.size()) {
            geometry_.setSize(QSize(event.xconfigure.width, event.xconfigure.height));
            emit deviceSizeChanged(geometry_.size());
        }
        break;
    case KeyPress:
    case ButtonPress:
        if (endsOnInput_)
            emit userActivity();
        break;
    case MotionNotify:
        if (endsOnInput_)
            noticeMotion(QPoint(event.xmotion.x_root, event.xmotion.y_root));
        break;
    case ClientMessage:
        // Only format 32 messages carry their data as longs. The window stays as it is here; what
        // follows a close request is up to whoever receives the signal.
        if (event.xclient.format == 32 && Atom(event.xclient.data.l[0]) == display_.atoms().wmDeleteWindow)
            emit closed();
        break;
    default: break;
    }
}
