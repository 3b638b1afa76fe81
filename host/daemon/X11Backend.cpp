/*
 * Joins the X11 parts behind the DisplayBackend interface: they share one connection, their
 * signals are forwarded as the backend's own, and most calls go straight to one part. The backend
 * itself keeps only the saver child's PID, at file level, so that the handler for a lost X server
 * can end that child.
 */
#include "X11Backend.h"

#include "run/UnmanagedViews.h"

#include <csignal>

namespace {

// The saver child, for the moment the X server goes: the process ends right there.
pid_t runningChild = 0;

}  // namespace

// The members are built in the order of their declaration: the connection first, as the others
// take it, and the cover before the grab, which takes its cursor. If the claim throws, nothing
// after it is built.
X11Backend::X11Backend(bool replace)
    : claim_(connection_, replace), idle_(connection_), cover_(connection_), grab_(connection_, cover_.cursor()),
      power_(connection_)
{
    connect(&grab_, &InputGrab::inputSeen, this, &DisplayBackend::inputReturned);
    connect(&idle_, &IdleMonitor::idleApproaching, this, &DisplayBackend::idleApproaching);
    connect(&idle_, &IdleMonitor::approachInterrupted, this, &DisplayBackend::approachInterrupted);
    connect(&idle_, &IdleMonitor::idleBegan, this, &DisplayBackend::idleBegan);
    connect(&idle_, &IdleMonitor::inputReturned, this, &DisplayBackend::inputReturned);
    connect(&claim_, &DisplayClaim::replaced, this, &DisplayBackend::replaced);
    XConnection::setConnectionLostHandler([] {
        // Only a positive PID names a single process; kill() with 0 would signal the daemon's own
        // process group.
        if (runningChild > 0)
            kill(runningChild, SIGTERM);
    });
}

X11Backend::~X11Backend()
{
    // The handler is static and would outlive this object, so it is cleared before the members,
    // the connection among them, are destroyed.
    XConnection::setConnectionLostHandler({});
    runningChild = 0;
}

std::string X11Backend::description() const
{
    return "display " + connection_.name() + ", idle from MIT-SCREEN-SAVER";
}

void X11Backend::setIdleDelay(int seconds, int noticeMs)
{
    idle_.setDelay(seconds, noticeMs);
}

void X11Backend::forceActive()
{
    idle_.forceActive();
}

void X11Backend::resetIdle()
{
    idle_.reset();
}

unsigned long X11Backend::idleMilliseconds() const
{
    return idle_.idleMilliseconds();
}

std::optional<unsigned long> X11Backend::idleAtStart() const
{
    return idle_.onAtStart();
}

std::string X11Backend::foreignIdleTimeout()
{
    return idle_.foreignTimeout();
}

void X11Backend::holdInput()
{
    grab_.hold();
}

void X11Backend::releaseInput()
{
    grab_.release();
}

bool X11Backend::keyboardHeldByAnother()
{
    return grab_.keyboardHeldByAnother();
}

void X11Backend::showCover()
{
    cover_.show();
}

void X11Backend::hideCover()
{
    cover_.hide();
}

void X11Backend::raiseCover()
{
    cover_.raise();
}

void X11Backend::letThrough(pid_t saverChild)
{
    // Noted on each call, so that the handler for a lost server ends the current child.
    runningChild = saverChild;
    cover_.letThrough(saverChild);
}

void X11Backend::powerOff()
{
    power_.off();
}

void X11Backend::powerOn()
{
    power_.on();
}

QProcessEnvironment X11Backend::saverEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces an inherited DISPLAY, so the saver opens the same display as this connection.
    environment.insert("DISPLAY", QString::fromStdString(connection_.name()));
    environment.insert(unmanagedViewsVariable, "1");
    return environment;
}
