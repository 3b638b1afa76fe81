#pragma once

#include <QObject>

class XConnection;

// The X server's IDLETIME counter (the SYNC extension) and an alarm on it: the server says when
// the user's idleness reaches a threshold and when input follows, so the daemon sleeps in
// between. A server without the counter says nothing.
class IdleTimeAlarm : public QObject {
    Q_OBJECT
public:
    explicit IdleTimeAlarm(XConnection& connection);
    ~IdleTimeAlarm() override;

    // Milliseconds of idleness for reached(); 0 for none. A threshold that the idleness has
    // passed already is reached at once.
    void setThreshold(unsigned long milliseconds);
    // reached() came, and no input since.
    bool isReached() const { return reached_; }

signals:
    void reached();
    // After reached(): input came, or the threshold changed.
    void interrupted();

private:
    // Sets the alarm for what comes next: the threshold while it is not reached, input while it is.
    void arm();
    long long idleNow() const;

    XConnection& connection_;
    int eventBase_ = -1;
    unsigned long counter_ = 0;  // the IDLETIME counter, 0 without it
    unsigned long alarm_ = 0;
    unsigned long threshold_ = 0;
    bool reached_ = false;
};
