#pragma once

#include "HostSettings.h"
#include "LockCommand.h"
#include "ModuleChoice.h"
#include "SaverChild.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <ctime>

class DisplayBackend;

// The screen saver of one display: on idleness (unless inhibited) or when asked, it covers
// every monitor in black and starts the savers in a child process; input, a request or a lock
// ends them. A child that dies leaves the screen black and is started once more.
class Daemon : public QObject {
    Q_OBJECT
public:
    Daemon(DisplayBackend& display, const HostSettings& settings);
    ~Daemon() override;

    void applySettings(const HostSettings& settings);
    // While inhibited, idleness does not start the saver; asking still does.
    void setInhibited(bool inhibited);

    void activate();
    void deactivate();
    // Runs the lock command; the saver ends once the locker is up.
    void lock();
    // As if the user had touched a key: the idle time starts anew and the saver ends.
    void simulateUserActivity();

    bool active() const { return active_; }
    // When the saver last came on or went off (the daemon's start, before either).
    std::time_t since() const { return since_; }
    unsigned activeSeconds() const;
    unsigned idleSeconds() const;
    // The module on screen while active, else the one the settings name.
    std::string module() const;
    std::string displayDescription() const;

signals:
    void activeChanged(bool active);

private:
    void startSaver();
    void childEnded(bool cleanly, const std::string& how);
    void scheduleTimers();
    void blank();

    DisplayBackend& display_;
    HostSettings settings_;
    ModuleChoice choice_;
    LockCommand lockCommand_;
    SaverChild child_;  // after the cover: it ends first, while the screen is still black
    QTimer blankTimer_, lockTimer_;
    bool active_ = false;
    bool inhibited_ = false;
    bool blanked_ = false;
    int restarts_ = 0;
    std::string shownModule_;
    std::time_t since_ = std::time(nullptr);
    std::chrono::steady_clock::time_point activeSince_;
};
