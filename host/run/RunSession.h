#pragma once

#include "FrameDriver.h"
#include "RasteriserThreadCache.h"
#include "RasteriserThreads.h"
#include "run/RunDisplay.h"
#include <saverkit/PixelTarget.h>
#include <saverkit/Screen.h>

#include <QRect>
#include <QTimer>

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class LoadedBundle;
namespace saverkit {
class OpenGLView;
}

// The views of one `run`, their windows and the timer that drives them: one full-screen view
// per kept monitor, following the monitors as they come and go, or one view in a window on the
// main monitor. Whatever the window system (see RunDisplay); the event loop is the caller's.
class RunSession {
public:
    // `watch` sees every frame drawn (see KeptCountWatch).
    RunSession(RunDisplay& display, const LoadedBundle& bundle, bool fullScreen, double fps, KeptCountWatch watch);
    ~RunSession();

    // Rethrows what ended the event loop from a tick (a module that ran out of memory).
    void rethrowFailure() const;

private:
    // One view on one window.
    struct Output {
        std::uintptr_t monitor = 0;
        bool onMainScreen = false;
        std::unique_ptr<ViewSurface> window;
        std::unique_ptr<saverkit::Window> viewWindow;
        std::unique_ptr<FrameDriver> driver;
        bool drawsThroughOpenGL = false;
        std::vector<saverkit::PixelRect> damage;  // reused: a frame allocates nothing
    };

    bool registerScreens();
    int screenNumber(std::uintptr_t monitor);
    saverkit::Screen* registeredScreen(std::uintptr_t monitor);
    void showOnKeptScreens();
    void followMonitors();
    void addOutput(const RunMonitor& monitor, QRect geometry, saverkit::Screen* viewScreen);
    ViewSurface& windowFor(saverkit::OpenGLView& view);
    void tick();

    RunDisplay& display_;
    const LoadedBundle& bundle_;
    bool fullScreen_;
    std::vector<RunMonitor> keptScreens_;  // main first
    std::map<std::uintptr_t, int> screenNumbers_;
    int nextScreenNumber_ = 0;
    std::vector<Output> outputs_;
    ViewSurface* settingUp_ = nullptr;
    QTimer timer_;
    QTimer relayout_;
    bool firstFrameDue_ = true;  // no frame drawn yet
    KeptCountWatch watch_;
    std::exception_ptr failure_;
};

// What a live run shows, whatever the window system.
struct LiveRun {
    bool fullScreen = true;
    double fps = 30;
    std::optional<unsigned> seed;
    RasteriserThreads::Choice threads;
};

// Runs the views of `run` on `display` until the user, a quit signal or a failure ends them;
// the application object is the caller's, `ringer` sounds the display's bell. Returns the exit
// status; rethrows what ended the run from a frame.
int runLive(RunDisplay& display, const LoadedBundle& bundle, const LiveRun& run, void (*ringer)());
