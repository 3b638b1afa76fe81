#pragma once

#include <sys/types.h>

#include <string>

// A D-Bus session bus of the test's own (dbus-daemon --session), so that the names a test's
// daemon owns and the clients it sees touch no other test. Stopped when this goes.
class OwnSessionBus {
public:
    OwnSessionBus();
    ~OwnSessionBus();
    OwnSessionBus(const OwnSessionBus&) = delete;
    OwnSessionBus& operator=(const OwnSessionBus&) = delete;

    // The bus address for DBUS_SESSION_BUS_ADDRESS, or empty when the bus did not start.
    const std::string& address() const { return address_; }
    // Ends the bus now, as when the session's bus goes away.
    void stop();

private:
    pid_t pid_ = -1;
    std::string address_;
};
