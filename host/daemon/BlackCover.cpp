/*
 * Keeps black override-redirect windows and a list of one process's windows at the top of the X
 * stack, the listed windows highest. The handler registered in the constructor sorts the root
 * window's events: a change of monitors leads to rebuild(), and while the cover is shown, a window
 * mapped or moved in the stack leads to keepOnTopSoon(). From there keepOnTop() reads the current
 * stack, othersAbove() judges it and restack() corrects it. The handler and letThrough() fill
 * views_, and both stacking steps depend on that list being current.
 */
#include "BlackCover.h"

#include "WindowPid.h"
#include "XConnection.h"
#include "run/ScreenLayout.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// The most often the windows are restacked: about once a frame.
constexpr std::chrono::milliseconds restackEvery(16);

// An invisible pointer: a 1x1 cursor whose mask shows nothing.
Cursor blankCursor(Display* display, Window root)
{
    static const char nothing[1] = {0};
    const Pixmap pixmap = XCreateBitmapFromData(display, root, nothing, 1, 1);
    XColor black{};
    const Cursor cursor = XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0);
    // The cursor outlives its pixmap, so the pixmap can go as soon as the cursor exists.
    XFreePixmap(display, pixmap);
    return cursor;
}

}  // namespace

BlackCover::BlackCover(XConnection& connection) : connection_(connection)
{
    keepOnTopLater_.setSingleShot(true);
    // hide() leaves a pending timer running, so the timeout has to check shown_ itself.
    connect(&keepOnTopLater_, &QTimer::timeout, this, [this] {
        if (shown_)
            keepOnTop();
    });
    Display* display = connection.display();
    int errorBase = 0;
    // RandR numbers its events from a base the server assigns; -1 marks a server without RandR,
    // for the handler and rebuild() alike.
    if (XRRQueryExtension(display, &randrEventBase_, &errorBase))
        XRRSelectInput(display, connection.root(), RRScreenChangeNotifyMask);
    else
        randrEventBase_ = -1;
    // XSelectInput replaces this client's whole event mask on the root, so show() and hide() must
    // name StructureNotifyMask again or the root's own size changes would go unheard.
    XSelectInput(display, connection.root(), StructureNotifyMask);
    cursor_ = blankCursor(display, connection.root());
    // The two monitor branches come before the shown_ test, so hidden windows follow the monitors
    // too. The root's own ConfigureNotify is told from a child's by its window field; a child's
    // has the root only in its event field.
    connection.addEventHandler([this](XEvent& event) {
        if (randrEventBase_ >= 0 && event.type == randrEventBase_ + RRScreenChangeNotify) {
            // Refreshes the screen size Xlib has cached, which rebuild() reads through
            // DisplayWidth and DisplayHeight when it has no monitors to go by.
            XRRUpdateConfiguration(&event);
            rebuild();
        } else if (event.type == ConfigureNotify && event.xconfigure.window == connection_.root()) {
            // Monitors set by hand (xrandr --setmonitor) say so only through the root window.
            XRRUpdateConfiguration(&event);
            rebuild();
        } else if (!shown_) {
            return;
        } else if (event.type == MapNotify && event.xmap.event == connection_.root()) {
            if (letThrough_ > 0 && belongsTo(event.xmap.window, letThrough_))
                views_.push_back(event.xmap.window);
            keepOnTopSoon();
        } else if ((event.type == ConfigureNotify && event.xconfigure.event == connection_.root())
                   || (event.type == CirculateNotify && event.xcirculate.event == connection_.root())) {
            keepOnTopSoon();
        } else if (event.type == DestroyNotify && event.xdestroywindow.event == connection_.root()) {
            std::erase(views_, event.xdestroywindow.window);
        } else if (event.type == UnmapNotify && event.xunmap.event == connection_.root()) {
            // A view that is mapped again comes back through MapNotify.
            std::erase(views_, event.xunmap.window);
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
    // Xlib queues requests; the flush sends them now.
    XFlush(display);
}

void BlackCover::rebuild()
{
    Display* display = connection_.display();
    const Window root = connection_.root();
    std::vector<ReportedScreen> reported;
    int count = 0;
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
    // The sizes are compared first because this std::equal reads as many elements from areas_ as
    // areas has. Equal areas leave the windows alone, so two events about one change replace them
    // at most once.
    if (areas.size() == areas_.size() && std::equal(areas.begin(), areas.end(), areas_.begin(), [](Area a, Area b) {
            return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
        }))
        return;

    // The new windows go up before the old ones go, so no monitor shows the desktop between.
    std::vector<Window> old = std::move(windows_);
    // A moved-from vector has no promised content, so it is emptied before the new windows are
    // added.
    windows_.clear();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    attributes.cursor = cursor_;
    for (const Area& area : areas) {
        // X refuses a window of zero width or height, hence the minimum of 1.
        const Window window = XCreateWindow(display, root, area.x, area.y, unsigned(std::max(1, area.width)),
                                            unsigned(std::max(1, area.height)), 0, CopyFromParent, InputOutput,
                                            CopyFromParent, CWOverrideRedirect | CWBackPixel | CWCursor, &attributes);
        XStoreName(display, window, "saverhost: cover");
        if (shown_)
            XMapRaised(display, window);
        windows_.push_back(window);
    }
    for (Window window : old)
        XDestroyWindow(display, window);
    areas_ = std::move(areas);
    // The new windows were mapped above the views too; this lifts the views over them again.
    if (shown_)
        keepOnTop();
    XFlush(display);
}

// A pid of 0 or less lets nothing through. For a real one, the windows already on screen must be
// searched for, since MapNotify tells only of later ones.
void BlackCover::letThrough(pid_t pid)
{
    letThrough_ = pid;
    views_.clear();
    if (pid > 0)
        findViewsOf(pid);
}

void BlackCover::findViewsOf(pid_t pid)
{
    Display* display = connection_.display();
    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, connection_.root(), &rootReturn, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && belongsTo(children[i], pid))
            views_.push_back(children[i]);
    }
    if (children)
        XFree(children);
    if (shown_)
        keepOnTop();
}

void BlackCover::show()
{
    Display* display = connection_.display();
    if (!shown_) {
        // Told of top-level windows mapping only while shown: the saver child's, to let through.
        XSelectInput(display, connection_.root(), StructureNotifyMask | SubstructureNotifyMask);
    }
    shown_ = true;
    // Mapping raises each black window over the views as well, which keepOnTop() then puts right.
    for (Window window : windows_)
        XMapRaised(display, window);
    keepOnTop();
    XFlush(display);
}

void BlackCover::hide()
{
    if (!shown_)
        return;
    Display* display = connection_.display();
    shown_ = false;
    XSelectInput(display, connection_.root(), StructureNotifyMask);
    for (Window window : windows_)
        XUnmapWindow(display, window);
    XFlush(display);
}

// Restacks without looking at the stack first, unlike keepOnTop().
void BlackCover::raise()
{
    if (shown_)
        restack();
}

void BlackCover::keepOnTopSoon()
{
    // The pending look reads the stack as it is when the timer fires, so it covers this event too.
    if (keepOnTopLater_.isActive())
        return;
    const auto since = std::chrono::steady_clock::now() - lastRestack_;
    // With the last restack 20 ms ago the stack is checked at once; with it 5 ms ago the timer
    // waits the remaining 11 ms. Only restack() sets lastRestack_, so a check that changes nothing
    // delays no later one.
    if (since >= restackEvery)
        keepOnTop();
    else
        keepOnTopLater_.start(std::chrono::duration_cast<std::chrono::milliseconds>(restackEvery - since));
}

void BlackCover::keepOnTop()
{
    Display* display = connection_.display();
    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, connection_.root(), &rootReturn, &parent, &children, &count))
        return;
    const std::vector<unsigned long> stack(children, children + count);  // bottom to top
    if (children)
        XFree(children);
    if (othersAbove(stack))
        restack();
}

void BlackCover::restack()
{
    lastRestack_ = std::chrono::steady_clock::now();
    Display* display = connection_.display();
    // Top first: each view lies over its own monitor's black, and the black over the rest.
    std::vector<Window> order(views_.begin(), views_.end());
    order.insert(order.end(), windows_.begin(), windows_.end());
    if (order.empty())
        return;
    // XRestackWindows leaves the first window where it is and puts the others beneath it in order,
    // so that first one must be raised beforehand. With view V and covers A and B, V goes to the
    // top, then A and B under it.
    XRaiseWindow(display, order.front());
    XRestackWindows(display, order.data(), int(order.size()));
    XFlush(display);
}

// Whether a window that is not ours shows above the lowest black window, or a black window
// lies above one of the views.
bool BlackCover::othersAbove(const std::vector<unsigned long>& stack) const
{
    const auto isCover
        = [this](unsigned long w) { return std::find(windows_.begin(), windows_.end(), w) != windows_.end(); };
    const auto isView = [this](unsigned long w) { return std::find(views_.begin(), views_.end(), w) != views_.end(); };
    const auto lowestCover = std::find_if(stack.begin(), stack.end(), isCover);
    // base() of the reverse search points just past the highest cover. For the stack P, A, V, B
    // with covers A and B, the range before it holds view V, so the answer is true; for P, A, B, V
    // it does not. With no cover in the stack both ranges are empty and the answer is false.
    const auto highestCover = std::find_if(stack.rbegin(), stack.rend(), isCover).base();
    if (std::any_of(stack.begin(), highestCover, isView))
        return true;
    // The server is asked only about windows that are neither cover nor view; unmapped ones hide
    // nothing and do not count.
    return std::any_of(lowestCover, stack.end(), [&](unsigned long w) {
        XWindowAttributes attributes{};
        return !isCover(w) && !isView(w) && XGetWindowAttributes(connection_.display(), w, &attributes)
            && attributes.map_state == IsViewable;
    });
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
    // Looks one level down only, and stops at the first child that matches.
    if (XQueryTree(display, window, &rootReturn, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !match; ++i)
            match = windowPid(display, children[i]) == pid;
        if (children)
            XFree(children);
    }
    return match;
}
