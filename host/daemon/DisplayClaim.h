#pragma once

#include <QObject>

#include <sys/types.h>

#include <string>

class XConnection;
typedef struct _XDisplay Display;

// One daemon per X display: the daemon owns an X selection of its screen through a window of
// its own that carries its process id, so that others can name it; the server frees the
// selection the moment the daemon's connection ends, however it ends.
class DisplayClaim : public QObject {
    Q_OBJECT
public:
    // Takes the selection. When another daemon holds it, throws UsageError naming its PID,
    // unless `replace`: then it takes the selection over and waits (up to a few seconds) for
    // the other daemon to be gone.
    DisplayClaim(XConnection& connection, bool replace);
    ~DisplayClaim() override;

signals:
    // Another daemon took over with --replace.
    void replaced();

private:
    XConnection& connection_;
    unsigned long atom_ = 0;
    unsigned long window_ = 0;
};

// The PID of the daemon that runs on this display, or 0 when none does; -1 when one runs but
// did not say its PID.
pid_t runningDaemon(Display* display);
