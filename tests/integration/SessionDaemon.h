#pragma once

#include "HostProcess.h"
#include "OwnSessionBus.h"
#include "OwnXServer.h"
#include "TempDir.h"

#include <map>
#include <string>
#include <vector>

// A saverhost daemon in a desktop session of the test's own: an X server, a session bus and a
// settings folder, with saverhost commands run beside it in the same session.
class SessionDaemon {
public:
    SessionDaemon();

    // Why the session cannot be had; empty when it is there.
    std::string problem() const;

    // Replaces saverhost.ini with these lines (the fixture module unless they name another).
    void writeSettings(const std::string& lines);
    // Starts the daemon on the settings written, with these variables set as well.
    void start(const std::map<std::string, std::string>& environment = {});
    // Ends the daemon as systemd does; what it logged.
    ProcessResult stop();
    pid_t pid() const { return daemon_.pid(); }

    ProcessResult saverhost(const std::vector<std::string>& args);
    // Whether the daemon answers and shows the saver: "active" or "inactive", "" with no answer.
    std::string state();
    // The daemon's status lines, "" with no answer.
    std::string status();

    const std::string& busAddress() const { return bus_.address(); }

    TempDir config;

private:
    OwnXServer server_{"320x240"};
    OwnSessionBus bus_;
    HostProcess daemon_;
};
