#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <sys/types.h>

#include <memory>
#include <string>

// Whether this is a Wayland session (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland): then
// the compositor is watched, even beside an Xwayland DISPLAY, whose server sees only the X
// clients' input.
bool inWaylandSession();

// The socket that $WAYLAND_DISPLAY names, as libwayland finds it: in $XDG_RUNTIME_DIR unless
// the name is a path.
std::string waylandSocketPath();

// The PID of the daemon that runs on the Wayland display of this socket, or 0 when none does;
// -1 when one runs but has not written its PID yet.
pid_t runningWaylandDaemon(const std::string& socket);

// One daemon per Wayland display: the daemon holds a lock on a file of the session's runtime
// folder named after the compositor's socket, with its PID written inside. The kernel drops the
// lock the moment the daemon ends, however it ends, so nothing goes stale; the file stays.
class WaylandSessionClaim : public QObject {
    Q_OBJECT
public:
    // Takes the lock. When another daemon holds it, throws UsageError naming its PID, unless
    // `replace`: then tells that daemon to give way (SIGUSR1) and waits (up to a few seconds)
    // for it to end.
    WaylandSessionClaim(const std::string& socket, bool replace);
    ~WaylandSessionClaim() override;

signals:
    // Another daemon took over with --replace.
    void replaced();

private:
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};
