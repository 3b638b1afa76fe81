#include "Arguments.h"
#include "BundleLoader.h"
#include "Commands.h"
#include "HostError.h"
#include "RandomSeed.h"
#include "run/DisplayCheck.h"
#include "run/QuitSignals.h"
#include "run/ToolkitStart.h"
#include "settings/SettingsWindow.h"
#include <saverkit/host/HostServices.h>

#include <QApplication>

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

using namespace saverkit;

namespace {

// Starts this program again with `words` as its arguments, detached (its parent ends at once,
// so nobody needs to wait for it). The words go as bytes: a config folder whose name is not
// UTF-8 reaches the test run as it is.
bool startThisProgram(std::vector<std::string> words)
{
    std::vector<char*> argv{program_invocation_name};
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Only calls that are safe between fork and exec in a program with threads.
        if (fork() == 0) {
            execv("/proc/self/exe", argv.data());
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The Test button: `saverhost run MODULE` in a process of its own, so the test run is exactly
// the real one and ends, as it does, on a key or a mouse movement.
void runFullScreen(const BundleInfo& module)
{
    if (!startThisProgram({"--config-dir", HostServices::configDirectory(), "run", module.moduleName}))
        std::fprintf(stderr, "saverhost: cannot start a test run of %s\n", inQuotes(module.moduleName).c_str());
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
        const auto found
            = std::find_if(modules.begin(), modules.end(), [&](const BundleInfo& b) { return b.path == wanted.path; });
        selected = int(found - modules.begin());
    }
    DisplayCheck display;

    const std::unique_ptr<QApplication> app = startApplication(display, args.qtArgc, args.qtArgv);
    seedRandomGenerator(std::nullopt);
    HostServices::useLiveClock();
    HostServices::setRinger(&QApplication::beep);
    int status = 0;
    {
        SettingsWindow window(std::move(modules), runFullScreen);
        window.resize(900, 560);
        window.show();
        // Without a module asked for, the list shows the daemon's.
        if (module || !window.selectDaemonModule(window.daemonModule()))
            window.selectModule(selected);
        QuitSignals quitSignals([](int) { QCoreApplication::quit(); });
        status = app->exec();
    }
    HostServices::setRinger(nullptr);
    return status;
}
