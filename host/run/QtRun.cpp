// The entry of libsaverhost-commands.so for a live run through the toolkit (see ToolkitRun.h).
#include "run/DisplayCheck.h"
#include "run/QtRunDisplay.h"
#include "run/SessionServices.h"
#include "run/ToolkitRun.h"
#include "run/ToolkitStart.h"

extern "C" __attribute__((visibility("default"))) int saverhostRunOnToolkit(const ToolkitRunRequest& request)
{
    stayOffTheSessionBus();
    const std::unique_ptr<QApplication> app = startApplication(request.display, request.argc, request.argv);
    QtRunDisplay display;
    return runLive(display, request.bundle, request.run, &QApplication::beep);
}
