/*
 * Runs python-dbusmock's logind template on the bus of bus_ and steers it through gdbus commands,
 * all of them built by call(). Replies are compared as the text gdbus prints, so a failed command
 * simply does not match. addSession() has to come before emitSessionSignal() and idleHint(),
 * because it creates the object they address.
 */
#include "OwnLogind.h"

#include "Eventually.h"

#include <csignal>
#include <unistd.h>

namespace {

constexpr const char* managerPath = "/org/freedesktop/login1";
constexpr const char* mockInterface = "org.freedesktop.DBus.Mock";

}  // namespace

OwnLogind::OwnLogind(bool running)
{
    if (bus_.address().empty())
        return;
    // With `running` false the mock is not started, yet the address is published, so a test can
    // begin without logind and call start() later.
    if (!running || start())
        address_ = bus_.address();
}

bool OwnLogind::start()
{
    // Its log goes to a file: a pipe that nobody reads would block it once full.
    mock_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", "-m", "dbusmock", "--template", "logind", "-l", dir_.file("log")},
        environmentWith("DBUS_SYSTEM_BUS_ADDRESS", bus_.address()));
    // The process exists before it owns its name, so success means that the bus reports an owner.
    return eventually([&] { return running(); });
}

bool OwnLogind::running()
{
    return call("/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.login1").out
        == "(true,)\n";
}

// Needs an earlier start(). The old name must be gone first, or start() could take the old owner
// for the new one. The new process knows nothing of sessions and answers added before.
bool OwnLogind::restart()
{
    mock_->signal(SIGTERM);
    mock_->finish(10000);
    return eventually([&] { return !running(); }) && start();
}

OwnLogind::~OwnLogind()
{
    if (mock_)
        mock_->signal(SIGTERM);
}

// The path picks the destination: the bus daemon itself or the mock. `arguments` goes into the
// command unquoted so that it can hold several words; callers quote the parts that need it.
ProcessResult OwnLogind::call(const std::string& path, const std::string& method, const std::string& arguments)
{
    const std::string destination = path == "/org/freedesktop/DBus" ? "org.freedesktop.DBus" : "org.freedesktop.login1";
    return runShell("DBUS_SYSTEM_BUS_ADDRESS=" + shellQuoted(bus_.address()) + " gdbus call --system --dest "
                    + destination + " --object-path " + path + " --method " + method + " " + arguments);
}

// The second call gives SetIdleHint a Python body that stores its argument in the IdleHint
// property, where idleHint() reads it back.
bool OwnLogind::addSession(const std::string& id)
{
    const std::string session = sessionPath(id);
    return call(managerPath, std::string(mockInterface) + ".AddSession",
                shellQuoted(id) + " seat0 " + std::to_string(getuid()) + " user true")
               .status
        == 0
        && call(session, std::string(mockInterface) + ".AddMethod",
                "org.freedesktop.login1.Session SetIdleHint b '' "
                    + shellQuoted("self.UpdateProperties('org.freedesktop.login1.Session', {'IdleHint': args[0]})"))
               .status
        == 0;
}

// The answer is fixed: whatever process id is asked about, this session's path comes back.
bool OwnLogind::answerSessionByPid(const std::string& id)
{
    return call(managerPath, std::string(mockInterface) + ".AddMethod",
                "org.freedesktop.login1.Manager GetSessionByPID u o "
                    + shellQuoted("ret = dbus.ObjectPath('" + sessionPath(id) + "')"))
               .status
        == 0;
}

// Display is a pair of session id and object path; the angle brackets make it the variant that
// Properties.Set expects.
bool OwnLogind::answerUser(const std::string& display)
{
    const std::string user = "/org/freedesktop/login1/user/" + std::to_string(getuid());
    return call(managerPath, std::string(mockInterface) + ".AddMethod",
                "org.freedesktop.login1.Manager GetUser u o " + shellQuoted("ret = dbus.ObjectPath('" + user + "')"))
               .status
        == 0
        && call(user, "org.freedesktop.DBus.Properties.Set",
                "org.freedesktop.login1.User Display "
                    + shellQuoted("<('" + display + "', objectpath '" + sessionPath(display) + "')>"))
               .status
        == 0;
}

bool OwnLogind::emitSessionSignal(const std::string& id, const std::string& name)
{
    return call(sessionPath(id), std::string(mockInterface) + ".EmitSignal",
                "org.freedesktop.login1.Session " + name + " '' '[]'")
               .status
        == 0;
}

// logind sends true before the sleep and false after waking; the argument list becomes [<true>] or
// [<false>].
bool OwnLogind::emitPrepareForSleep(bool start)
{
    return call(managerPath, std::string(mockInterface) + ".EmitSignal",
                std::string("org.freedesktop.login1.Manager PrepareForSleep b '[<") + (start ? "true" : "false")
                    + ">]'")
               .status
        == 0;
}

// Searches the match rules of all connections, so it tells that somebody listens for the signal,
// not who.
bool OwnLogind::subscribed(const std::string& name)
{
    return call("/org/freedesktop/DBus", "org.freedesktop.DBus.Debug.Stats.GetAllMatchRules", "")
               .out.find("member='" + name + "'")
        != std::string::npos;
}

std::string OwnLogind::inhibitors()
{
    return call(managerPath, "org.freedesktop.login1.Manager.ListInhibitors", "").out;
}

// An empty string means that no hint could be read, for instance for an unknown session.
std::string OwnLogind::idleHint(const std::string& id)
{
    const std::string out
        = call(sessionPath(id), "org.freedesktop.DBus.Properties.Get", "org.freedesktop.login1.Session IdleHint").out;
    if (out == "(<true>,)\n")
        return "true";
    if (out == "(<false>,)\n")
        return "false";
    return "";
}

std::string OwnLogind::calls(const std::string& path, const std::string& method)
{
    return call(path, std::string(mockInterface) + ".GetMethodCalls", method).out;
}
