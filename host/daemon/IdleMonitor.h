#pragma once

#include "IdleTimeAlarm.h"

#include <QObject>

#include <optional>
#include <string>

class XConnection;

// The X server's own idle timer (MIT-SCREEN-SAVER): the server says when the user has been
// idle for the delay and when input comes back, so the daemon sleeps in between. The server's
// own blanking stays off; the daemon covers the screen itself. A timeout that another program
// set (`xset s off`, `xset s 300`) is followed, not overwritten, until it is the daemon's own
// again. The server's previous screen-saver settings come back when this goes, unless
// another program has changed them since. A notice ahead of the timeout comes from the
// server's IDLETIME counter, which leaves the timeout alone.
class IdleMonitor : public QObject {
    Q_OBJECT
public:
    // Throws CommandFailure when the server lacks the extension.
    explicit IdleMonitor(XConnection& connection);
    ~IdleMonitor() override;

    // Seconds of idleness before idleBegan; 0 turns the timer off (while an inhibit stands).
    // idleApproaching comes `noticeMs` before the server's timeout, when that is shorter.
    void setDelay(int seconds, int noticeMs);
    // Puts the server's saver state on now, so that the next input ends it as idleness would.
    void forceActive();
    // Counts idleness from now and ends the server's saver state.
    void reset();
    // Milliseconds since the last input.
    unsigned long idleMilliseconds() const;
    // When the server's saver was on already as this started: for how many milliseconds.
    std::optional<unsigned long> onAtStart() const { return onAtStart_; }
    // A line saying what another program set the server's timeout to, while the daemon
    // follows it; empty while the timeout is the daemon's own.
    std::string foreignTimeout();

signals:
    void idleApproaching();
    // After idleApproaching: input came, or the timeout changed.
    void approachInterrupted();
    void idleBegan();
    void inputReturned();

private:
    // Writes the wanted delay unless the server's timeout is another program's, and sets the
    // notice before whichever timeout holds.
    void apply();
    void follow();
    bool serverSaverOn() const;

    XConnection& connection_;
    int eventBase_ = 0;
    int savedTimeout_ = 0, savedInterval_ = 0, savedBlanking_ = 0, savedExposures_ = 0;
    int wanted_ = 0;
    int noticeMs_ = 0;
    int written_ = 0;  // the timeout the daemon last wrote
    std::optional<int> foreign_;
    std::optional<unsigned long> onAtStart_;
    IdleTimeAlarm notice_;
};
