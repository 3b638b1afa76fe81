#include "IdleMonitor.h"

#include "HostError.h"
#include "XConnection.h"
#include <saverkit/Log.h>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

using namespace saverkit;

namespace {

int serverTimeout(Display* display)
{
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
    return timeout;
}

std::string describeTimeout(int seconds)
{
    return seconds == 0 ? "the X server's saver is switched off by another program"
                        : "the X server's saver timeout is " + std::to_string(seconds) + " s, set by another program";
}

}  // namespace

IdleMonitor::IdleMonitor(XConnection& connection) : connection_(connection), notice_(connection)
{
    Display* display = connection.display();
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase_, &errorBase))
        throw CommandFailure("the X server has no MIT-SCREEN-SAVER extension, so idleness cannot be watched");
    XGetScreenSaver(display, &savedTimeout_, &savedInterval_, &savedBlanking_, &savedExposures_);
    // The timeout found at the start is taken over: the daemon is the one to say it now.
    written_ = wanted_ = savedTimeout_;
    // A daemon that ended during the saver (killed, or replaced) leaves the server's saver on.
    XScreenSaverInfo info{};
    if (XScreenSaverQueryInfo(display, connection.root(), &info) && info.state == ScreenSaverOn)
        onAtStart_ = info.til_or_since;
    XScreenSaverSelectInput(display, connection.root(), ScreenSaverNotifyMask);
    connection.addEventHandler([this](XEvent& event) {
        if (event.type != eventBase_ + ScreenSaverNotify)
            return;
        // The server's state now decides, not the event's: an event that a later request of
        // ours has overtaken (a quick on and off) must not start or end anything.
        const auto& notify = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
        const bool on = serverSaverOn();
        if (notify.state == ScreenSaverOn && on)
            emit idleBegan();
        else if (notify.state == ScreenSaverOff && !on)
            emit inputReturned();
    });
    connect(&notice_, &IdleTimeAlarm::reached, this, [this] {
        // Another program may have set the server's timeout since: the notice follows it.
        apply();
        if (notice_.isReached())
            emit idleApproaching();
    });
    connect(&notice_, &IdleTimeAlarm::interrupted, this, &IdleMonitor::approachInterrupted);
}

IdleMonitor::~IdleMonitor()
{
    Display* display = connection_.display();
    XScreenSaverSelectInput(display, connection_.root(), 0);
    if (serverTimeout(display) == written_)
        XSetScreenSaver(display, savedTimeout_, savedInterval_, savedBlanking_, savedExposures_);
    XFlush(display);
}

void IdleMonitor::setDelay(int seconds, int noticeMs)
{
    wanted_ = seconds;
    noticeMs_ = noticeMs;
    apply();
}

void IdleMonitor::apply()
{
    follow();
    const long timeoutMs = (foreign_ ? *foreign_ : written_) * 1000L;
    notice_.setThreshold(timeoutMs > 0 && noticeMs_ > 0 && noticeMs_ < timeoutMs ? timeoutMs - noticeMs_ : 0);
}

void IdleMonitor::follow()
{
    Display* display = connection_.display();
    const int now = serverTimeout(display);
    // Only the daemon's own timeout put back makes the timeout the daemon's again: another
    // program's that happens to equal the daemon's wish is still that program's.
    if (now != written_) {
        if (foreign_ != now)
            logMessage("%s; the daemon follows it", describeTimeout(now).c_str());
        foreign_ = now;
        return;
    }
    if (foreign_)
        logMessage("the X server's saver timeout is the daemon's own again");
    foreign_.reset();
    written_ = now;
    if (now == wanted_)
        return;
    XSetScreenSaver(display, wanted_, 0, DontPreferBlanking, DontAllowExposures);
    XFlush(display);
    written_ = wanted_;
}

std::string IdleMonitor::foreignTimeout()
{
    apply();
    return foreign_ ? describeTimeout(*foreign_) : std::string();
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

bool IdleMonitor::serverSaverOn() const
{
    XScreenSaverInfo info{};
    return XScreenSaverQueryInfo(connection_.display(), connection_.root(), &info) && info.state == ScreenSaverOn;
}
