/*
 * Turns what the X server reports into monitor lists and window events for a run. Events enter at
 * handle(), which the constructor registers on the connection: a root or RandR event makes
 * monitors() query the server again and goes out as signals, and other events are looked up by
 * window id and passed to the view registered for it. The monitor keys found by the last query are
 * shared between monitors() and handle(), so removals come from comparing two queries.
 */
#include "X11RunDisplay.h"

#include "run/X11ViewWindow.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

X11RunDisplay::X11RunDisplay(Display* connection)
    : connection_(connection, "saverhost: the X11 display went away\n"), atoms_(connection)
{
    Display* x = display();
    int errors = 0, major = 0, minor = 0;
    // Monitors came with RandR 1.5; before it the screen is one monitor.
    if (XRRQueryExtension(x, &randrEvents_, &errors) && XRRQueryVersion(x, &major, &minor)
        && (major > 1 || (major == 1 && minor >= 5)))
        XRRSelectInput(x, DefaultRootWindow(x),
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask
                           | RROutputPropertyNotifyMask);
    else
        randrEvents_ = -1;
    // A monitor set or deleted through RandR shows only as the root window's configuration.
    XSelectInput(x, DefaultRootWindow(x), StructureNotifyMask);
    connection_.addEventHandler([this](XEvent& event) { handle(event); });
}

X11RunDisplay::~X11RunDisplay() = default;

saverkit::X11OpenGLDisplay* X11RunDisplay::openGLDisplay()
{
    if (!openGL_)
        openGL_ = saverkit::openX11OpenGLDisplay(display());
    return openGL_.get();
}

std::string X11RunDisplay::atomName(unsigned long atom) const
{
    auto known = atomNames_.find(atom);
    if (known != atomNames_.end())
        return known->second;
    char* name = atom ? XGetAtomName(display(), atom) : nullptr;
    std::string text = name ? name : "";
    if (name)
        XFree(name);
    // The server keeps an atom's name for as long as it runs, so one round trip per atom is
    // enough. Atom 0 and a failed lookup are cached too, as an empty string.
    return atomNames_[atom] = text;
}

std::vector<RunMonitor> X11RunDisplay::monitors() const
{
    Display* x = display();
    std::vector<RunMonitor> found;
    if (randrEvents_ >= 0) {
        // The primary monitor is the one RandR marks, or the one showing the primary output.
        const RROutput primaryOutput = XRRGetOutputPrimary(x, DefaultRootWindow(x));
        int count = 0;
        // True asks for active monitors only. The array belongs to Xlib until XRRFreeMonitors, so
        // each entry is copied into `found` first.
        XRRMonitorInfo* monitors = XRRGetMonitors(x, DefaultRootWindow(x), True, &count);
        for (int i = 0; i < count; ++i) {
            const XRRMonitorInfo& m = monitors[i];
            const QRect geometry(m.x, m.y, m.width, m.height);
            bool primary = m.primary != 0;
            for (int o = 0; o < m.noutput && primaryOutput; ++o)
                primary = primary || m.outputs[o] == primaryOutput;
            found.push_back(
                {std::uintptr_t(m.name), {QString::fromStdString(atomName(m.name)), geometry, primary}, 1, geometry});
        }
        if (monitors)
            XRRFreeMonitors(monitors);
    }
    if (found.empty()) {  // no RandR, or no monitor it knows: the screen as one
        const QRect screen(0, 0, DisplayWidth(x, DefaultScreen(x)), DisplayHeight(x, DefaultScreen(x)));
        found.push_back({0, {"screen", screen, true}, 1, screen});
    }
    // A lone monitor counts as primary even when RandR marks none.
    if (found.size() == 1)
        found.front().reported.primary = true;
    // Even a const query replaces the known keys, which is why handle() copies them before it
    // calls monitors().
    knownMonitors_.clear();
    for (const RunMonitor& monitor : found)
        knownMonitors_.insert(monitor.key);
    return found;
}

std::unique_ptr<ViewSurface> X11RunDisplay::makeSurface(std::uintptr_t, const QString& title, bool endsOnInput)
{
    return std::make_unique<X11ViewWindow>(*this, title, endsOnInput);
}

void X11RunDisplay::ringBell()
{
    XBell(display(), 0);
    XFlush(display());
}

void X11RunDisplay::addWindow(unsigned long window, X11ViewWindow* view)
{
    windows_[window] = view;
}

void X11RunDisplay::removeWindow(unsigned long window)
{
    windows_.erase(window);
}

void X11RunDisplay::handle(XEvent& event)
{
    const bool rootChanged = event.type == ConfigureNotify && event.xconfigure.window == DefaultRootWindow(display());
    const bool randr = randrEvents_ >= 0 && event.type >= randrEvents_ && event.type <= randrEvents_ + RRNotify;
    if (rootChanged || randr) {
        // Xlib caches the screen size; without this call DisplayWidth and DisplayHeight would give
        // monitors() the old size when it falls back to the whole screen.
        XRRUpdateConfiguration(&event);
        const std::set<std::uintptr_t> before = knownMonitors_;
        monitors();
        // With keys {70, 71} before and {70} now, monitorRemoved(71) goes out, then
        // monitorsChanged. A monitor that only moved or resized keeps its key and is not reported
        // as removed.
        for (std::uintptr_t key : before)
            if (!knownMonitors_.contains(key))
                emit monitorRemoved(key);
        emit monitorsChanged();
        return;
    }
    // Events still queued for a window that has been unregistered find no entry and are dropped.
    const auto window = windows_.find(event.xany.window);
    if (window != windows_.end())
        window->second->handle(event);
}
