#pragma once

#include "HostSettings.h"
#include "LockCommand.h"
#include "ModuleChoice.h"
#include "SaverChild.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <ctime>
#include <optional>
#include <vector>

class DisplayBackend;

// The screen saver of one display: on idleness (unless inhibited) or when asked, it covers
// every monitor in black, holds the input and starts the savers in a child process; input or
// a request ends them. A child that dies leaves the screen black and is started once more.
// A lock is handed over, never dropped: the saver stays until the locker holds the keyboard,
// and comes back when the locker fails, at once or later. Shortly before the idle delay ends
// the saver's process starts, showing nothing, so that at the delay its views come at once;
// input before then ends it.
class Daemon : public QObject {
    Q_OBJECT
public:
    Daemon(DisplayBackend& display, const HostSettings& settings);
    ~Daemon() override;

    void applySettings(const HostSettings& settings);
    // While inhibited, idleness does not start the saver; asking still does.
    void setInhibited(bool inhibited);

    void activate();
    // Ends the saver; a lock that is being taken or held stays, for only the locker ends it.
    void deactivate();
    // Covers the screen and runs the lock command; lockHeld or lockFailed tells how it went.
    void lock();
    // Ends the locker the daemon started, and the saver (the saver alone when nothing is locked).
    void unlock();
    // As if the user had touched a key: the idle time starts anew and the saver ends.
    void simulateUserActivity();

    bool active() const { return state_ != State::Inactive; }
    bool locked() const { return state_ == State::Locked; }
    // When the saver last came on or went off (the daemon's start, before either).
    std::time_t since() const { return since_; }
    unsigned activeSeconds() const;
    unsigned idleSeconds() const;
    // The module on screen while active, else the one the settings name.
    std::string module() const;
    // Lines for `status` beyond the first: the lock, a failed lock, another program's timeout,
    // and the display watched.
    std::vector<std::string> notes() const;

signals:
    void activeChanged(bool active);
    // The locker holds the keyboard.
    void lockHeld();
    // The lock did not happen; the saver covers the screen.
    void lockFailed(const QString& cause);

private:
    enum class State { Inactive, Active, Locking, Locked };

    void activateFor(const char* why);
    void end(const char* why);
    void startSaver();
    // The saver's process ready ahead of the idle delay.
    void prepareSaver();
    void dropPreparedSaver();
    void childEnded(bool cleanly, const std::string& how);
    void scheduleTimers();
    void blank();
    void checkLockHeld();
    void lockerExited(bool cleanly, const std::string& how);
    void lockTaken();
    // The saver covers the screen again after a lock that did not hold, and waits for input.
    void failLock(const std::string& cause);
    void updateIdleDelay();

    DisplayBackend& display_;
    HostSettings settings_;
    ModuleChoice choice_;
    LockCommand lockCommand_;
    SaverChild child_;  // after the cover: it ends first, while the screen is still black
    QTimer blankTimer_, lockTimer_;
    QTimer lockProbe_, lockDeadline_;
    QTimer preparedDeadline_;  // a saver made ready that the delay did not come for goes
    State state_ = State::Inactive;
    bool inhibited_ = false;
    bool blanked_ = false;
    bool keyboardTakenBefore_ = false;  // another client held the keyboard as the lock began
    int restarts_ = 0;
    std::string shownModule_;
    std::time_t since_ = std::time(nullptr);
    std::time_t lockedSince_ = 0;
    std::chrono::steady_clock::time_point activeSince_;
    struct LockFailure {
        std::time_t when;
        std::string cause;
    };
    std::optional<LockFailure> lockFailure_;
};
