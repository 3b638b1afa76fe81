#pragma once

#include "run/RunSession.h"

class DisplayCheck;
class LoadedBundle;

// A live run on a display that is not X11 (a Wayland session, or the platform the toolkit is
// asked for): through Qt's platform plugin, which only libsaverhost-commands.so links.
struct ToolkitRunRequest {
    const LoadedBundle& bundle;
    const LiveRun& run;
    DisplayCheck& display;
    int& argc;
    char** argv;
};

// Loads libsaverhost-commands.so, beside this library, and runs the request there.
int runOnToolkit(const ToolkitRunRequest& request);

// What libsaverhost-commands.so exports for it.
extern "C" int saverhostRunOnToolkit(const ToolkitRunRequest& request);
