#pragma once

#include "OwnSessionBus.h"
#include "Process.h"
#include "TempDir.h"

#include <memory>
#include <string>

// A logind of the test's own: python3-dbusmock's logind template on a bus of the test's own,
// which stands in for the system bus (DBUS_SYSTEM_BUS_ADDRESS). Sessions are added by the test;
// their idle hint follows SetIdleHint as logind's does. Stopped when this goes.
class OwnLogind {
public:
    // `running` false gives the bus alone: a system bus on which logind is not running.
    explicit OwnLogind(bool running = true);
    ~OwnLogind();
    OwnLogind(const OwnLogind&) = delete;
    OwnLogind& operator=(const OwnLogind&) = delete;

    // The bus address for DBUS_SYSTEM_BUS_ADDRESS; empty when the bus or the mock did not start.
    const std::string& address() const { return address_; }

    // Stops logind and starts it again, as an upgrade does; it knows no session then. Whether
    // it is back.
    bool restart();

    // Adds session `id` of this user; whether logind took it.
    bool addSession(const std::string& id);
    // logind's answer to GetSessionByPID: session `id`, whatever the process.
    bool answerSessionByPid(const std::string& id);
    // logind's answer to GetUser: this user's object, whose Display (the user's graphical
    // session) is session `display`.
    bool answerUser(const std::string& display);
    // Emits a signal of session `id` as logind does ("Lock", "Unlock").
    bool emitSessionSignal(const std::string& id, const std::string& name);
    bool emitPrepareForSleep(bool start);

    // Whether some client of the bus has subscribed to logind's signal `name`.
    bool subscribed(const std::string& name);
    // The inhibitors held, as gdbus prints ListInhibitors' answer.
    std::string inhibitors();
    // The session's IdleHint property, "true" or "false" (empty when it cannot be read).
    std::string idleHint(const std::string& id);
    // The arguments of each call of `method` on `path` so far, as gdbus prints them.
    std::string calls(const std::string& path, const std::string& method);

    static std::string sessionPath(const std::string& id) { return "/org/freedesktop/login1/session/" + id; }

private:
    bool start();
    bool running();
    ProcessResult call(const std::string& path, const std::string& method, const std::string& arguments);

    OwnSessionBus bus_;
    TempDir dir_;
    std::unique_ptr<ChildProcess> mock_;
    std::string address_;
};
