#pragma once

#include <sys/types.h>

#include <string>

// One daemon per Wayland display: the daemon holds a lock on a file of the session's runtime
// folder named after the compositor's socket, with its PID written inside. The kernel drops the
// lock the moment the daemon ends, however it ends, so nothing goes stale; the file stays.
class WaylandSessionClaim {
public:
    // Takes the lock. When another daemon holds it, throws UsageError naming its PID, unless
    // `replace`: then asks that daemon to end (SIGTERM) and waits (up to a few seconds) for it.
    WaylandSessionClaim(const std::string& socket, bool replace);
    ~WaylandSessionClaim();
    WaylandSessionClaim(const WaylandSessionClaim&) = delete;
    WaylandSessionClaim& operator=(const WaylandSessionClaim&) = delete;

private:
    int fd_ = -1;
};
