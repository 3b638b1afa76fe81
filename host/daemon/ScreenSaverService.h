#pragma once

#include "InhibitList.h"
#include "SessionBus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>

class Daemon;

// The daemon on the session bus: org.freedesktop.ScreenSaver, which video players and browsers
// call to inhibit it, and the daemon's own status interface, both at /org/freedesktop/ScreenSaver
// and /ScreenSaver. Inhibits end when their client asks or leaves the bus.
class ScreenSaverService : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit ScreenSaverService(Daemon& daemon);
    ~ScreenSaverService() override;

    // Registers on the session bus; what cannot be had is said in one line each, and the daemon
    // goes on without it.
    void publish();

    Daemon& daemon() { return daemon_; }
    const InhibitList& inhibits() const { return inhibits_; }
    // For the bus call being answered: an inhibit for its caller; an error reply when the
    // caller holds too many, or when no inhibit has the cookie.
    std::uint32_t inhibit(const QString& application, const QString& reason);
    void uninhibit(std::uint32_t cookie);

private:
    void clientLeft(const QString& client);
    // Ends the client's inhibits at once if it has left the bus already.
    void forgetIfGone(const QString& client);

    Daemon& daemon_;
    InhibitList inhibits_;
    SessionBus bus_{"saverhost-daemon"};
    QDBusServiceWatcher watcher_;
    QStringList owned_;
};

class ScreenSaverAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    explicit ScreenSaverAdaptor(ScreenSaverService* service);

public slots:
    uint Inhibit(const QString& application, const QString& reason);
    void UnInhibit(uint cookie);
    bool GetActive();
    bool SetActive(bool active);
    uint GetActiveTime();
    uint GetSessionIdleTime();
    void SimulateUserActivity();
    void Lock();

signals:
    void ActiveChanged(bool active);

private:
    ScreenSaverService& service_;
};

class DaemonStatusAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.saverhost.Daemon")
public:
    explicit DaemonStatusAdaptor(ScreenSaverService* service);

public slots:
    // Whether the saver is on; since when (seconds since 1970), the module, and the inhibits.
    bool Status(qlonglong& since, QString& module, QStringList& applications, QStringList& reasons);
    // The display watched and where its idleness comes from.
    QString Display();

private:
    ScreenSaverService& service_;
};
