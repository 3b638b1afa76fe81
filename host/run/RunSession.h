#pragma once

#include "FrameDriver.h"
#include "RasteriserThreadCache.h"
#include "run/SaverWindow.h"
#include <saverkit/PixelTarget.h>
#include <saverkit/Screen.h>

#include <QRect>
#include <QTimer>

#include <exception>
#include <map>
#include <memory>
#include <vector>

class LoadedBundle;
class QScreen;
namespace saverkit {
class OpenGLView;
}

// The views of one `run`, their windows and the timer that drives them: one full-screen view
// per screen, following the monitors as they come and go, or one view in a window on the main
// screen. Needs the application object; the event loop is the caller's.
class RunSession {
public:
    // `watch` sees every frame drawn (see KeptCountWatch).
    RunSession(const LoadedBundle& bundle, bool fullScreen, double fps, KeptCountWatch watch);
    ~RunSession();

    // Rethrows what ended the event loop from a tick (a module that ran out of memory).
    void rethrowFailure() const;

private:
    // One view on one window.
    struct Output {
        QScreen* screen = nullptr;
        bool onMainScreen = false;
        std::unique_ptr<SaverWindow> window;
        std::unique_ptr<saverkit::Window> viewWindow;
        std::unique_ptr<FrameDriver> driver;
        bool drawsThroughOpenGL = false;
        std::vector<saverkit::PixelRect> damage;  // reused: a frame allocates nothing
    };

    bool registerScreens();
    int screenNumber(QScreen* screen);
    saverkit::Screen* registeredScreen(QScreen* screen);
    void showOnKeptScreens();
    void followMonitors();
    void addOutput(QScreen* screen, QRect geometry, saverkit::Screen* viewScreen);
    QWindow& windowFor(saverkit::OpenGLView& view);
    void tick();

    const LoadedBundle& bundle_;
    bool fullScreen_;
    std::vector<QScreen*> keptScreens_;  // main first
    std::map<QScreen*, int> screenNumbers_;
    int nextScreenNumber_ = 0;
    std::vector<Output> outputs_;
    SaverWindow* settingUp_ = nullptr;
    QTimer timer_;
    QTimer relayout_;
    KeptCountWatch watch_;
    std::exception_ptr failure_;
};
