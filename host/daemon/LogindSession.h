#pragma once

#include "HostSettings.h"
#include "SessionBus.h"

#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

class Daemon;

// The daemon's login session as logind (org.freedesktop.login1, on the system bus) sees it: the
// session's Lock signal (`loginctl lock-session`) locks, its Unlock signal ends the saver, and
// its idle hint follows the saver, so that logind's idle action works. Before the system sleeps
// the screen is locked: a delay inhibitor holds the sleep back until the locker holds the
// keyboard, for a bounded time, and is taken again on resume, and from a logind that restarted.
class LogindSession : public QObject {
    Q_OBJECT
public:
    LogindSession(Daemon& daemon, const HostSettings& settings);
    ~LogindSession() override;

    // Finds the session and follows it. Without a system bus, logind or a session, one line
    // says so and the daemon goes on without what it lacks (without a session, sleep is still
    // followed).
    void follow();
    void applySettings(const HostSettings& settings);

private slots:
    void sessionLockAsked();
    void sessionUnlockAsked();
    void sleepComing(bool start);

private:
    // Whether a sleep locks the screen first, and so waits for an inhibitor.
    bool sleepLocks() const;
    // Holds an inhibitor while a sleep would lock first, and none otherwise.
    void updateInhibitor();
    void releaseInhibitor();
    void lockSettled();
    void setIdleHint(bool idle);
    // A new logind (restarted, as on an upgrade) knows nothing of the old one's inhibitor.
    void logindRestarted(const QString& name, const QString& oldOwner, const QString& newOwner);

    Daemon& daemon_;
    HostSettings settings_;
    SessionBus bus_{"saverhost-logind", QDBusConnection::SystemBus};
    bool followed_ = false;
    QString session_;  // the session's object path; empty when logind names none
    QDBusUnixFileDescriptor inhibitor_;
    bool inhibiting_ = false;   // an Inhibit call is on its way
    bool sleeping_ = false;     // between the sleep's start and the resume
    bool waitingLock_ = false;  // the sleep waits for the locker
    bool idleHint_ = false;     // what the session was last told
    bool idleHintRefused_ = false;
    QTimer lockBound_;
    std::chrono::steady_clock::time_point lockHeldAt_;  // when the last lock was held
    QDBusServiceWatcher logindWatcher_;
};
