#include "Arguments.h"
#include "Commands.h"
#include "HostError.h"
#include "daemon/Daemon.h"
#include "daemon/DisplayClaim.h"
#include "daemon/HostSettingsWatcher.h"
#include "daemon/LogindSession.h"
#include "daemon/ScreenSaverService.h"
#include "daemon/XConnection.h"
#include "run/QuitSignals.h"
#include <saverkit/Log.h>

#include <QCoreApplication>

#include <cstdlib>

using namespace saverkit;

int daemonCommand(Arguments& args)
{
    const bool replace = args.takeFlag("--replace");
    args.expectEnd();
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        if (std::getenv("WAYLAND_DISPLAY"))
            throw CommandFailure(
                "idle activation needs X11, and this Wayland session has no X server (DISPLAY is not set)");
        throw CommandFailure("idle activation needs an X11 display, and DISPLAY is not set");
    }

    QCoreApplication app(args.qtArgc, args.qtArgv);
    XConnection connection;
    DisplayClaim claim(connection, replace);
    HostSettingsWatcher settings;
    Daemon daemon(connection, settings.settings());
    QObject::connect(&settings, &HostSettingsWatcher::changed, &daemon, &Daemon::applySettings);
    ScreenSaverService service(daemon);
    service.publish();
    LogindSession logind(daemon, settings.settings());
    QObject::connect(&settings, &HostSettingsWatcher::changed, &logind, &LogindSession::applySettings);
    logind.follow();
    QObject::connect(&claim, &DisplayClaim::replaced, [] {
        logMessage("another daemon takes over this display; this one ends");
        QCoreApplication::quit();
    });
    QuitSignals quitSignals([](int) { QCoreApplication::quit(); });
    logMessage("watching display %s; the saver starts after %d s of idleness", connection.name().c_str(),
               settings.settings().idleDelay);
    return app.exec();
}
