/*
 * Runs a module live, full screen, in a window of its own or in a window given by its id. The last
 * kind leaves early for runInForeignWindow; the others choose the rasteriser threads, check the
 * display, start the application and wait to be released. A RunSession then lives for as long as
 * the Qt event loop runs.
 */
#include "Arguments.h"
#include "Commands.h"
#include "HostError.h"
#include "LoadedBundle.h"
#include "RandomSeed.h"
#include "RasteriserThreads.h"
#include "run/DisplayCheck.h"
#include "run/ForeignWindow.h"
#include "run/LockerRun.h"
#include "run/QuitSignals.h"
#include "run/ReleaseGate.h"
#include "run/RunSession.h"
#include "run/SessionServices.h"
#include "run/X11ScreenSize.h"
#include <saverkit/host/HostServices.h>

#include <QApplication>

#include <memory>
#include <optional>

using namespace saverkit;

namespace {

enum class Placement { FullScreen, Window, ForeignWindow };

// windowId counts only with Placement::ForeignWindow.
struct RunOptions {
    Placement placement = Placement::FullScreen;
    unsigned long windowId = 0;
    double fps = 30;
    std::optional<unsigned> seed;
};

// Before the toolkit starts its threads, at the size the views will draw at as far as it is
// known yet: a full screen's views together cover about the X screen.
RasteriserThreads::Choice chooseRasteriserThreads(const LoadedBundle& bundle, const RunOptions& options)
{
    // A window is reckoned at 960 by 600, a full screen at the X screen's size, or at 1920 by 1080
    // when that cannot be read.
    int width = 960, height = 600;
    if (options.placement == Placement::FullScreen && !x11ScreenSize(width, height)) {
        width = 1920;
        height = 1080;
    }
    return RasteriserThreads::chooseForFrameRate(bundle, width, height, options.fps);
}

}  // namespace

int runCommand(Arguments& args)
{
    RunOptions options;
    const bool inWindow = args.takeFlag("--window");
    if (auto id = args.takeOption("--window-id")) {
        options.placement = Placement::ForeignWindow;
        options.windowId = parseWindowId("--window-id", *id);
    }
    // Checked before --window sets the placement, which would otherwise overwrite the one from
    // --window-id.
    if (inWindow && options.placement == Placement::ForeignWindow)
        throw UsageError("--window and --window-id exclude each other");
    if (inWindow)
        options.placement = Placement::Window;
    if (auto fps = args.takeOption("--fps"))
        options.fps = parseRate("--fps", *fps);
    if (auto seed = args.takeOption("--seed"))
        options.seed = parseSeed("--seed", *seed);
    const std::string module = takeModuleWord(args);
    args.expectEnd();

    LoadedBundle bundle(findBundle(module));
    if (options.placement == Placement::ForeignWindow)
        return runInForeignWindow(bundle, options.windowId, options.fps, options.seed, args.qtArgc, args.qtArgv);

    stayOffTheSessionBus();
    const RasteriserThreads::Choice threads = chooseRasteriserThreads(bundle, options);
    DisplayCheck display;
    const std::unique_ptr<QApplication> app = display.startApplication(args.qtArgc, args.qtArgv);
    // A saver the daemon made ready ahead of the idle delay shows nothing until it is let go.
    if (!waitForRelease())
        return 0;
    seedRandomGenerator(options.seed);
    HostServices::useLiveClock();
    HostServices::setRinger(&QApplication::beep);

    int status = 0;
    {
        // The session is destroyed at the end of this block, while the application still exists.
        RunSession session(bundle, options.placement == Placement::FullScreen, options.fps,
                           KeptCountWatch(threads.key, threads.threads, options.fps));
        // A quit signal only ends the event loop, so the session is still taken down in the normal
        // way.
        QuitSignals quitSignals([](int) { QCoreApplication::quit(); });
        status = app->exec();
        // A failure the session has kept is thrown here, outside the event loop, as exceptions
        // must not pass through Qt's event handling.
        session.rethrowFailure();
    }
    HostServices::setRinger(nullptr);
    return status;
}
