#pragma once

#include <QObject>
#include <QProcessEnvironment>

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

// What the daemon needs of a display, whichever family it belongs to: the user's idleness, a
// black cover over every monitor that lets the saver child's views through, the monitors'
// power and the environment the saver child runs in. The rest of the daemon talks to this
// alone and never knows which family runs.
class DisplayBackend : public QObject {
    Q_OBJECT
public:
    ~DisplayBackend() override = default;

    // For the start line and `status`: which display, and where idleness is learnt from.
    virtual std::string description() const = 0;

    // Seconds of idleness before idleBegan; 0 reports no idleness (while an inhibit stands).
    // idleApproaching comes `noticeMs` earlier (none for 0, or for a notice not shorter than
    // the delay).
    virtual void setIdleDelay(int seconds, int noticeMs) = 0;
    // Counts as idle from now, so that the next input sends inputReturned.
    virtual void forceActive() = 0;
    // Counts idleness from now.
    virtual void resetIdle() = 0;
    virtual unsigned long idleMilliseconds() const = 0;
    // When the display reported idleness already as the daemon started (a daemon before this
    // one ended during the saver): for how many milliseconds.
    virtual std::optional<unsigned long> idleAtStart() const = 0;
    // A line saying that another program set the display's idle timeout, which the daemon
    // follows meanwhile; empty when the timeout is the daemon's own.
    virtual std::string foreignIdleTimeout() = 0;

    virtual void showCover() = 0;
    virtual void hideCover() = 0;
    // Puts the cover back on top (a saver child's views went away).
    virtual void raiseCover() = 0;
    // The views of process `saverChild` go above the cover; 0 lets nothing through.
    virtual void letThrough(pid_t saverChild) = 0;

    // The keyboard and pointer for the daemon alone, while the saver or the cover is up;
    // inputReturned tells of the input that comes to them.
    virtual void holdInput() = 0;
    virtual void releaseInput() = 0;
    // Whether another client holds the keyboard now (a locker that has taken it). Only
    // meaningful while the input is released.
    virtual bool keyboardHeldByAnother() = 0;

    virtual void powerOff() = 0;
    virtual void powerOn() = 0;

    // The environment the saver child starts with.
    virtual QProcessEnvironment saverEnvironment() const = 0;

signals:
    void idleApproaching();
    // The idleness that idleApproaching announced will not come as announced: input came, or
    // the count started anew.
    void approachInterrupted();
    void idleBegan();
    void inputReturned();
    // Another daemon took this display over.
    void replaced();
};

// The back end of the display this session runs on; throws CommandFailure when there is none,
// UsageError when another daemon holds it and `replace` is not given.
std::unique_ptr<DisplayBackend> openDisplayBackend(bool replace);
