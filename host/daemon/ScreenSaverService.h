#pragma once

#include "InhibitList.h"
#include "SessionBus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <vector>

class Daemon;

// The daemon on the session bus: org.freedesktop.ScreenSaver, which video players and browsers
// call to inhibit it, and the daemon's own status interface, both at /org/freedesktop/ScreenSaver
// and /ScreenSaver. Inhibits end when their client asks or leaves the bus, and all of them when
// the bus goes away; the daemon comes back on a bus that comes back.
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
    // For the bus call being answered: the answer comes once the locker holds the keyboard,
    // or as an error when the lock failed.
    void lock();

private slots:
    void busLost();

private:
    void answerLocks(const QString& failure);
    void clientLeft(const QString& client);
    // Ends the client's inhibits at once if it has left the bus already.
    void forgetIfGone(const QString& client);

    Daemon& daemon_;
    InhibitList inhibits_;
    SessionBus bus_{"saverhost-daemon"};
    QDBusServiceWatcher watcher_;
    QStringList owned_;
    std::vector<QDBusMessage> lockCalls_;  // Lock() calls waiting for their answer
    QTimer reconnect_;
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
    // Whether the saver is on; since when (seconds since 1970), the module, the inhibits, and
    // lines on the lock and the display's own idle timeout.
    bool Status(qlonglong& since, QString& module, QStringList& applications, QStringList& reasons, QStringList& notes);

private:
    ScreenSaverService& service_;
};
