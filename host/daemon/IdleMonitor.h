#pragma once

#include <QObject>

#include <optional>
#include <string>

class XConnection;

// The X server's own idle timer (MIT-SCREEN-SAVER): the server says when the user has been
// idle for the delay and when input comes back, so the daemon sleeps in between. The server's
// own blanking stays off; the daemon covers the screen itself. A timeout that another program
// set (`xset s off`, `xset s 300`) is followed, not overwritten, until it is the daemon's own
// again. The server's previous screen-saver settings come back when this goes, unless
// another program has changed them since.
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
    // When the server's saver was on already as this started: for how many milliseconds.
    std::optional<unsigned long> onAtStart() const { return onAtStart_; }
    // A line saying what another program set the server's timeout to, while the daemon
    // follows it; empty while the timeout is the daemon's own.
    std::string foreignTimeout();

signals:
    void idleBegan();
    void inputReturned();

private:
    // Writes the wanted delay unless the server's timeout is another program's.
    void apply();
    bool serverSaverOn() const;

    XConnection& connection_;
    int eventBase_ = 0;
    int savedTimeout_ = 0, savedInterval_ = 0, savedBlanking_ = 0, savedExposures_ = 0;
    int wanted_ = 0;
    int written_ = 0;  // the timeout the daemon last wrote
    std::optional<int> foreign_;
    std::optional<unsigned long> onAtStart_;
};
