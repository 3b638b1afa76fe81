/*
 * Runs the daemon until a quit signal or a successor on the same display ends the event loop. The
 * daemon starts with the settings as first read, and a signal connection passes it later changes
 * while exec() runs.
 */
#include "Arguments.h"
#include "Commands.h"
#include "HostError.h"
#include "daemon/Daemon.h"
#include "daemon/DisplayBackend.h"
#include "daemon/HostSettingsWatcher.h"
#include "daemon/ScreenSaverService.h"
#include "run/QuitSignals.h"
#include <saverkit/Log.h>

#include <QCoreApplication>

using namespace saverkit;

int daemonCommand(Arguments& args)
{
    const bool replace = args.takeFlag("--replace");
    args.expectEnd();
    QCoreApplication app(args.qtArgc, args.qtArgv);
    const std::unique_ptr<DisplayBackend> display = openDisplayBackend(replace);
    HostSettingsWatcher settings;
    // Locals are destroyed in reverse order, so the display and the settings watcher outlive the
    // daemon built on them.
    Daemon daemon(*display, settings.settings());
    QObject::connect(&settings, &HostSettingsWatcher::changed, &daemon, &Daemon::applySettings);
    ScreenSaverService service(daemon);
    service.publish();
    QObject::connect(display.get(), &DisplayBackend::replaced, [] {
        logMessage("another daemon takes over this display; this one ends");
        QCoreApplication::quit();
    });
    QuitSignals quitSignals([](int) { QCoreApplication::quit(); });
    logMessage("watching %s; the saver starts after %d s of idleness", display->description().c_str(),
               settings.settings().idleDelay);
    return app.exec();
}
