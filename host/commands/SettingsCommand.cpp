#include "Arguments.h"
#include "BundleLoader.h"
#include "Commands.h"
#include "HostError.h"
#include "RandomSeed.h"
#include "common/Beep.h"
#include "common/Clock.h"
#include "common/ScreenSaverDefaults.h"
#include "run/DisplayCheck.h"
#include "run/QuitSignals.h"
#include "settings/SettingsWindow.h"

#include <QApplication>
#include <QProcess>

#include <algorithm>

namespace {

// The Test button: `saverhost run MODULE` in a process of its own, so the test run is exactly
// the real one and ends, as it does, on a key or a mouse movement.
void runFullScreen(const BundleInfo& module)
{
    const QStringList arguments{"--config-dir", QString::fromStdString(ScreenSaverDefaults::configDirectory()), "run",
                                QString::fromStdString(module.moduleName)};
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments))
        std::fprintf(stderr, "saverhost: cannot start a test run of %s\n", oneLine(module.moduleName).c_str());
}

}  // namespace

int settingsCommand(Arguments& args)
{
    const std::optional<std::string> module = args.takeOptionalPositional();
    args.expectEnd();
    std::vector<BundleInfo> modules = discoverBundles();
    int selected = modules.empty() ? -1 : 0;
    if (module) {
        const BundleInfo wanted = findBundle(*module);
        const auto found = std::find_if(modules.begin(), modules.end(),
                                        [&](const BundleInfo& b) { return b.path == wanted.path; });
        selected = int(found - modules.begin());
    }
    DisplayCheck display;

    const std::unique_ptr<QApplication> app = display.startApplication(args.qtArgc, args.qtArgv);
    seedRandomGenerator(std::nullopt);
    Clock::useLive();
    BeepForHost::setRinger(&QApplication::beep);
    int status = 0;
    {
        SettingsWindow window(std::move(modules), runFullScreen);
        window.resize(900, 480);
        window.show();
        window.selectModule(selected);
        QuitSignals quitSignals([](int) { QCoreApplication::quit(); });
        status = app->exec();
    }
    BeepForHost::setRinger(nullptr);
    return status;
}
