#include "Arguments.h"
#include "Commands.h"
#include "HostError.h"
#include "LoadedBundle.h"
#include "RasteriserThreads.h"
#include "run/DisplayCheck.h"
#include "run/ForeignWindow.h"
#include "run/LockerRun.h"
#include "run/RunSession.h"
#include "run/ToolkitRun.h"
#include "run/X11Presenter.h"
#include "run/X11RunDisplay.h"
#include "run/X11ScreenSize.h"

#include <QCoreApplication>

#include <optional>

#include <X11/Xlib.h>

namespace {

X11RunDisplay* bellDisplay = nullptr;

void ringX11Bell()
{
    if (bellDisplay)
        bellDisplay->ringBell();
}

// Before anything starts threads, at the size the views will draw at as far as it is known
// yet: a full screen's views together cover about the screen.
RasteriserThreads::Choice chooseRasteriserThreads(const LoadedBundle& bundle, const LiveRun& run, Display* x11)
{
    int width = 960, height = 600;
    if (run.fullScreen) {
        if (x11) {
            width = DisplayWidth(x11, DefaultScreen(x11));
            height = DisplayHeight(x11, DefaultScreen(x11));
        } else if (!x11ScreenSize(width, height)) {
            width = 1920;
            height = 1080;
        }
    }
    return RasteriserThreads::chooseForFrameRate(bundle, width, height, run.fps);
}

}  // namespace

int runCommand(Arguments& args)
{
    LiveRun run;
    std::optional<unsigned long> windowId;
    const bool inWindow = args.takeFlag("--window");
    if (auto id = args.takeOption("--window-id"))
        windowId = parseWindowId("--window-id", *id);
    if (inWindow && windowId)
        throw UsageError("--window and --window-id exclude each other");
    run.fullScreen = !inWindow;
    if (auto fps = args.takeOption("--fps"))
        run.fps = parseRate("--fps", *fps);
    if (auto seed = args.takeOption("--seed"))
        run.seed = parseSeed("--seed", *seed);
    const std::string module = takeModuleWord(args);
    args.expectEnd();

    LoadedBundle bundle(findBundle(module));
    if (windowId)
        return runInForeignWindow(bundle, *windowId, run.fps, run.seed, args.qtArgc, args.qtArgv);

    DisplayCheck display;
    // The toolkit converts pixels for displays of other depths (16-bit ones, say).
    if (!display.onX11() || !X11Presenter::showsCanvasPixels(display.connection())) {
        run.threads = chooseRasteriserThreads(bundle, run, nullptr);
        return runOnToolkit({bundle, run, display, args.qtArgc, args.qtArgv});
    }
    Display* connection = display.takeConnection();
    run.threads = chooseRasteriserThreads(bundle, run, connection);
    QCoreApplication app(args.qtArgc, args.qtArgv);
    X11RunDisplay x11(connection);
    bellDisplay = &x11;
    const int status = runLive(x11, bundle, run, ringX11Bell);
    bellDisplay = nullptr;
    return status;
}
