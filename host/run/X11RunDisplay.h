#pragma once

#include "daemon/XConnection.h"
#include "run/RunDisplay.h"
#include "run/X11Atoms.h"
#include <saverkit/host/OpenGLLibrary.h>

#include <map>
#include <memory>
#include <set>

class X11ViewWindow;

// The monitors and windows of a run on an X server, through Xlib and XRandR on one connection
// read by the event loop: RandR's monitors, followed as the server reports changes, and windows
// of our own (X11ViewWindow).
class X11RunDisplay : public RunDisplay {
    Q_OBJECT
public:
    // Takes over `connection` (see DisplayCheck).
    explicit X11RunDisplay(Display* connection);
    ~X11RunDisplay() override;

    std::vector<RunMonitor> monitors() const override;
    std::unique_ptr<ViewSurface> makeSurface(std::uintptr_t key, const QString& title, bool endsOnInput) override;

    Display* display() const { return connection_.display(); }
    const X11Atoms& atoms() const { return atoms_; }
    // EGL on the connection, opened by the first OpenGL view; null without the GL library.
    saverkit::X11OpenGLDisplay* openGLDisplay();
    // Sounds the display's bell.
    void ringBell();

    // The windows made here say when they come and go, so that their events reach them.
    void addWindow(unsigned long window, X11ViewWindow* view);
    void removeWindow(unsigned long window);

private:
    void handle(XEvent& event);
    std::string atomName(unsigned long atom) const;

    XConnection connection_;
    std::unique_ptr<saverkit::X11OpenGLDisplay> openGL_;  // after the connection: terminated before it closes
    X11Atoms atoms_;
    int randrEvents_ = -1;  // the first RandR event number, or -1 without monitors from RandR
    mutable std::map<unsigned long, std::string> atomNames_;
    mutable std::set<std::uintptr_t> knownMonitors_;
    std::map<unsigned long, X11ViewWindow*> windows_;
};
