/*
 * Keeps a set of black override-redirect windows in step with the monitor layout and with the
 * windows of one process that may lie above them. X events drive it: a layout change leads to
 * rebuild(), and a window mapped by the let-through process leads to stackBelow(). Entry i of
 * windows_ covers entry i of areas_, and the stacking code relies on that. The windows exist while
 * hidden too, so show() only has to map them.
 */
#include "BlackCover.h"

#include "WindowPid.h"
#include "XConnection.h"
#include "run/ScreenLayout.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// An invisible pointer: a 1x1 cursor whose mask shows nothing.
Cursor blankCursor(Display* display, Window root)
{
    static const char nothing[1] = {0};
    const Pixmap pixmap = XCreateBitmapFromData(display, root, nothing, 1, 1);
    XColor black{};
    const Cursor cursor = XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0);
    // The cursor does not need the pixmap once it is created, so it can be freed here.
    XFreePixmap(display, pixmap);
    return cursor;
}

}  // namespace

BlackCover::BlackCover(XConnection& connection) : connection_(connection)
{
    Display* display = connection.display();
    int errorBase = 0;
    // -1 marks a server without RandR. The event handler and rebuild() both test for it, so no
    // event type is compared with a meaningless base.
    if (XRRQueryExtension(display, &randrEventBase_, &errorBase))
        XRRSelectInput(display, connection.root(), RRScreenChangeNotifyMask);
    else
        randrEventBase_ = -1;
    XSelectInput(display, connection.root(), StructureNotifyMask);
    cursor_ = blankCursor(display, connection.root());
    connection.addEventHandler([this](XEvent& event) {
        if (randrEventBase_ >= 0 && event.type == randrEventBase_ + RRScreenChangeNotify) {
            // Brings Xlib's own record of the screen size up to date, which DisplayWidth and
            // DisplayHeight in rebuild() read.
            XRRUpdateConfiguration(&event);
            rebuild();
        } else if (event.type == ConfigureNotify && event.xconfigure.window == connection_.root()) {
            // Monitors set by hand (xrandr --setmonitor) say so only through the root window.
            XRRUpdateConfiguration(&event);
            rebuild();
        } else if (event.type == MapNotify && shown_ && letThrough_ > 0 && event.xmap.event == connection_.root()
                   && belongsTo(event.xmap.window, letThrough_)) {
            // Covers windows that map after show(). Those already mapped when the covers are made
            // anew are handled at the end of rebuild().
            stackBelow(event.xmap.window);
        }
    });
    rebuild();
}

BlackCover::~BlackCover()
{
    Display* display = connection_.display();
    for (Window window : windows_)
        XDestroyWindow(display, window);
    XFreeCursor(display, cursor_);
    // Xlib buffers requests, so without a flush the windows could stay on screen until something
    // else sends the buffer.
    XFlush(display);
}

// Reads the monitors, works out the areas and replaces all windows if any area differs. One layout
// change can arrive both as a RandR event and as a root ConfigureNotify; the second call then
// finds equal areas and leaves the windows alone.
void BlackCover::rebuild()
{
    Display* display = connection_.display();
    const Window root = connection_.root();
    std::vector<ReportedScreen> reported;
    int count = 0;
    // Without RandR the list stays empty, and the whole X screen becomes the single area further
    // down.
    if (randrEventBase_ >= 0)
        if (XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count)) {
            for (int i = 0; i < count; ++i)
                reported.push_back({{},
                                    QRect(monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height),
                                    bool(monitors[i].primary)});
            XRRFreeMonitors(monitors);
        }
    // One black window for each area that gets a view, as the saver child lays them out: a
    // window for a monitor that others cover whole would lie over their views, since it lies
    // under none of them.
    std::vector<Area> areas;
    for (int i : layOutScreens(reported).stacking) {
        const QRect& r = reported[std::size_t(i)].geometry;
        areas.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    if (areas.empty()) {
        const int screen = DefaultScreen(display);
        areas.push_back({0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
    }
    // The comparison goes by position, so the same areas in another order count as a change too.
    if (areas.size() == areas_.size() && std::equal(areas.begin(), areas.end(), areas_.begin(), [](Area a, Area b) {
            return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
        }))
        return;

    // The new windows go up before the old ones go, so no monitor shows the desktop between.
    std::vector<Window> old = std::move(windows_);
    // A moved-from vector has no guaranteed content, so it is emptied before the new windows are
    // added.
    windows_.clear();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    attributes.cursor = cursor_;
    for (const Area& area : areas) {
        // X refuses a window with a width or height of 0, hence the minimum of 1.
        const Window window = XCreateWindow(display, root, area.x, area.y, unsigned(std::max(1, area.width)),
                                            unsigned(std::max(1, area.height)), 0, CopyFromParent, InputOutput,
                                            CopyFromParent, CWOverrideRedirect | CWBackPixel | CWCursor, &attributes);
        XStoreName(display, window, "saverhost: cover");
        // While hidden, new windows stay unmapped until show().
        if (shown_)
            XMapRaised(display, window);
        windows_.push_back(window);
    }
    for (Window window : old)
        XDestroyWindow(display, window);
    // Must be set before the restacking below, as stackBelow() looks up the area of each new
    // window here.
    areas_ = std::move(areas);
    // The new windows were mapped on top of everything, so views already on screen would be hidden
    // without this.
    if (shown_ && letThrough_ > 0)
        stackBelowWindowsOf(letThrough_);
    XFlush(display);
}

// Goes through the root's direct children, which are the top-level windows or the window manager's
// frames around them. If the query fails, the stacking stays as it is.
void BlackCover::stackBelowWindowsOf(pid_t pid)
{
    Display* display = connection_.display();
    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, connection_.root(), &rootReturn, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i)
        if (belongsTo(children[i], pid))
            stackBelow(children[i]);
    if (children)
        XFree(children);
}

// Calling this while shown is allowed: the event mask is left alone and the windows are raised
// again.
void BlackCover::show()
{
    Display* display = connection_.display();
    // XSelectInput replaces this client's whole mask on the root, so StructureNotifyMask is named
    // again. Without it the ConfigureNotify events that trigger rebuild() would stop.
    if (!shown_) {
        // Told of top-level windows mapping only while shown: the saver child's, to let through.
        XSelectInput(display, connection_.root(), StructureNotifyMask | SubstructureNotifyMask);
    }
    shown_ = true;
    for (Window window : windows_)
        XMapRaised(display, window);
    XFlush(display);
}

void BlackCover::hide()
{
    if (!shown_)
        return;
    Display* display = connection_.display();
    shown_ = false;
    // Back to the mask the constructor set, so layout changes are still followed while hidden.
    XSelectInput(display, connection_.root(), StructureNotifyMask);
    for (Window window : windows_)
        XUnmapWindow(display, window);
    XFlush(display);
}

// Unlike show(), this maps nothing and does nothing while hidden.
void BlackCover::raise()
{
    if (!shown_)
        return;
    for (Window window : windows_)
        XRaiseWindow(connection_.display(), window);
    XFlush(connection_.display());
}

// Moves below the given window each cover whose area lies entirely inside it. With two 1920 x 1080
// monitors side by side, a view at 0,0 of that size takes the first cover (0 + 1920 <= 1920) but
// not the second (1920 + 1920 > 1920), which stays on top.
void BlackCover::stackBelow(unsigned long above)
{
    Display* display = connection_.display();
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, above, &attributes))
        return;
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        const Area& a = areas_[i];
        if (a.x >= attributes.x && a.y >= attributes.y && a.x + a.width <= attributes.x + attributes.width
            && a.y + a.height <= attributes.y + attributes.height) {
            XWindowChanges changes{};
            // X accepts a sibling only if both windows have the same parent. That is why callers
            // pass the child of the root, which may be a frame, and not the window inside it that
            // carries the process id.
            changes.sibling = above;
            changes.stack_mode = Below;
            XConfigureWindow(display, windows_[i], CWSibling | CWStackMode, &changes);
        }
    }
    XFlush(display);
}

// A top-level window is the process's when it or, under a window manager's frame, one of its
// children carries the process's id.
bool BlackCover::belongsTo(unsigned long window, pid_t pid) const
{
    Display* display = connection_.display();
    if (windowPid(display, window) == pid)
        return true;
    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    bool match = false;
    // Looks one level down only, and stops asking for ids at the first match.
    if (XQueryTree(display, window, &rootReturn, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !match; ++i)
            match = windowPid(display, children[i]) == pid;
        if (children)
            XFree(children);
    }
    return match;
}
