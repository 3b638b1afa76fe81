#pragma once

#include <QObject>

class XConnection;

// The X server's own idle timer (MIT-SCREEN-SAVER): the server says when the user has been
// idle for the delay and when input comes back, so the daemon sleeps in between. The server's
// own blanking stays off; the daemon covers the screen itself. The server's previous
// screen-saver settings come back when this goes.
class IdleMonitor : public QObject {
    Q_OBJECT
public:
    // Throws CommandFailure when the server lacks the extension.
    explicit IdleMonitor(XConnection& connection);
    ~IdleMonitor() override;

    // Seconds of idleness before idleBegan; 0 turns the timer off (while an inhibit stands).
    void setDelay(int seconds);
    // Puts the server's saver state on now, so that the next input ends it as idleness would.
    void forceActive();
    // Counts idleness from now and ends the server's saver state.
    void reset();
    // Milliseconds since the last input.
    unsigned long idleMilliseconds() const;

signals:
    void idleBegan();
    void inputReturned();

private:
    XConnection& connection_;
    int eventBase_ = 0;
    int savedTimeout_ = 0, savedInterval_ = 0, savedBlanking_ = 0, savedExposures_ = 0;
};
