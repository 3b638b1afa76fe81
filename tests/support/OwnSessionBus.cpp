#include "OwnSessionBus.h"

#include "Process.h"

#include <csignal>
#include <sstream>

OwnSessionBus::OwnSessionBus()
{
    // The bus goes to the background once it listens, and says where and which process it is.
    const ProcessResult started = runShell("dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1");
    std::istringstream lines(started.out);
    std::string address;
    long pid = 0;
    if (started.status == 0 && std::getline(lines, address) && lines >> pid && pid > 0) {
        address_ = address;
        pid_ = pid_t(pid);
    }
}

OwnSessionBus::~OwnSessionBus()
{
    stop();
}

void OwnSessionBus::stop()
{
    if (pid_ > 0)
        kill(pid_, SIGTERM);
    pid_ = -1;
}
