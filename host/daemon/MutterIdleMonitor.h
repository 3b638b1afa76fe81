#pragma once

#include "SessionBus.h"
#include "WaylandIdleSource.h"

#include <QDBusServiceWatcher>

// GNOME's idle monitor (org.gnome.Mutter.IdleMonitor on the session bus), since mutter offers
// no idle protocol to Wayland clients: an idle watch for the delay and one for its notice, a
// user-active watch for the input that follows, all reported by WatchFired.
class MutterIdleMonitor : public WaylandIdleSource {
    Q_OBJECT
public:
    // True when the session bus has the monitor.
    static bool offered();
    MutterIdleMonitor();
    ~MutterIdleMonitor() override;

    std::string name() const override { return "GNOME's org.gnome.Mutter.IdleMonitor"; }
    void setDelay(int seconds, int noticeMs) override;
    void watchForInput() override;
    void restart() override;
    unsigned long idleMilliseconds() const override;

private slots:
    void watchFired(uint id);
    void busLost();

private:
    void watchIdleness();
    uint call(const char* method, const QVariantList& arguments = {});
    void remove(uint& watch);

    mutable SessionBus bus_{"saverhost-idle"};  // asked for the idle time in a const call
    QDBusServiceWatcher watcher_;
    int delaySeconds_ = 0;
    int noticeMs_ = 0;
    uint idleWatch_ = 0, activeWatch_ = 0, returnWatch_ = 0;  // the delay's, the asked input's, restart's
    uint noticeWatch_ = 0, nearWatch_ = 0;                    // the notice's, and the input after it
};
