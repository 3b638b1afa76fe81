/*
 * Gives the daemon and each client command the same X display, session bus address and config
 * folder, so a client run here reaches this daemon. Settings go to that folder first, then start()
 * launches the daemon on it.
 */
#include "SessionDaemon.h"

SessionDaemon::SessionDaemon()
{
    writeSettings("idleDelay=600\n");
}

std::string SessionDaemon::problem() const
{
    if (server_.display().empty())
        return "Xvfb did not start: " + server_.problem();
    if (bus_.address().empty())
        return "dbus-daemon did not start";
    return "";
}

void SessionDaemon::writeSettings(const std::string& lines)
{
    // Matches the key only at the start of a line: "idleDelay=1\nmodule=x" names a module,
    // "submodule=x" does not.
    const bool namesModule = lines.rfind("module=", 0) == 0 || lines.find("\nmodule=") != std::string::npos;
    writeFile(config.file("saverhost.ini"), "[General]\n" + std::string(namesModule ? "" : "module=fixture\n") + lines);
}

void SessionDaemon::start(const std::map<std::string, std::string>& environment)
{
    daemon_.setEnvironment("DISPLAY", server_.display());
    daemon_.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus_.address());
    for (const auto& [name, value] : environment)
        daemon_.setEnvironment(name, value);
    daemon_.startDaemon(config);
}

ProcessResult SessionDaemon::stop()
{
    return daemon_.terminate(10000);
}

ProcessResult SessionDaemon::saverhost(const std::vector<std::string>& args)
{
    HostProcess client;
    client.setEnvironment("DISPLAY", server_.display());
    client.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus_.address());
    return client.runOn(config, args, 60000);
}

std::string SessionDaemon::status()
{
    const ProcessResult result = saverhost({"status"});
    // A failed command yields "", whatever it printed, and state() passes that on.
    return result.status == 0 ? result.out : "";
}

std::string SessionDaemon::state()
{
    const std::string lines = status();
    // Without a space find() gives npos, so the whole text is kept.
    return lines.substr(0, lines.find(' '));
}
