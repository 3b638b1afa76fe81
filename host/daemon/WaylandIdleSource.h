#pragma once

#include <QObject>

#include <memory>
#include <string>

class WaylandConnection;

// Where a Wayland session says that the user is idle and when input comes back: the
// compositor's idle protocol, or GNOME's idle monitor on the session bus. Each sleeps until
// the compositor speaks.
class WaylandIdleSource : public QObject {
    Q_OBJECT
public:
    // The protocol or service, for the log and `status`.
    virtual std::string name() const = 0;
    // Idleness of this many seconds brings idleBegan; 0 turns it off (while an inhibit stands).
    // idleApproaching comes `noticeMs` earlier, when that is shorter than the delay.
    virtual void setDelay(int seconds, int noticeMs) = 0;
    // The next input brings inputReturned, even when the delay has not passed (a saver asked for).
    virtual void watchForInput() = 0;
    // Counts idleness from now; a watch for input ends.
    virtual void restart() = 0;
    // Milliseconds since the last input, as far as the source tells.
    virtual unsigned long idleMilliseconds() const = 0;

signals:
    void idleApproaching();
    // After idleApproaching: input came, or the count started anew.
    void approachInterrupted();
    void idleBegan();
    void inputReturned();
    // The source is gone for good, though the compositor's connection stands (a service that
    // left the bus).
    void lost(const std::string& why);
};

// The first idle source the session offers, in this order: ext_idle_notifier_v1,
// org_kde_kwin_idle, GNOME's org.gnome.Mutter.IdleMonitor. Throws CommandFailure naming what
// is missing when there is none.
std::unique_ptr<WaylandIdleSource> openWaylandIdleSource(WaylandConnection& connection);
