#include "RunSession.h"

#include "HostError.h"
#include "LoadedBundle.h"
#include "RandomSeed.h"
#include "run/QuitSignals.h"
#include "run/ReleaseGate.h"
#include "run/UnmanagedViews.h"
#include <saverkit/OpenGLView.h>
#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/host/HostServices.h>

#include <QCoreApplication>

#include <algorithm>
#include <utility>

using namespace saverkit;

RunSession::RunSession(RunDisplay& display, const LoadedBundle& bundle, bool fullScreen, double fps,
                       KeptCountWatch watch)
    : display_(display), bundle_(bundle), fullScreen_(fullScreen), watch_(std::move(watch))
{
    if (!registerScreens())
        throw CommandFailure("the display reports no screen");
    HostServices::setContextFactory(
        [this](OpenGLView& view, const OpenGLPixelFormat&) { return windowFor(view).makeOpenGLContext(); });
    if (fullScreen) {
        showOnKeptScreens();
        followMonitors();
    } else {
        const RunMonitor main = keptScreens_.front();
        QRect frame(QPoint(), QSize(960, 600).boundedTo(main.availableGeometry.size()));
        frame.moveCenter(main.availableGeometry.center());
        addOutput(main, frame, Screen::mainScreen());
    }
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.start(timerPeriodMs(fps));
}

RunSession::~RunSession()
{
    timer_.stop();
    outputs_.clear();
    HostServices::setContextFactory({});
}

void RunSession::rethrowFailure() const
{
    if (failure_)
        std::rethrow_exception(failure_);
}

// The screens that get views (see ScreenLayout), main first, registered for the modules;
// false when the window system reports no screen at all.
bool RunSession::registerScreens()
{
    const std::vector<RunMonitor> all = display_.monitors();
    std::vector<ReportedScreen> reported;
    for (const RunMonitor& monitor : all)
        reported.push_back(monitor.reported);
    const ScreenLayout layout = layOutScreens(reported);
    if (layout.main < 0)  // between the last monitor going and the next coming
        return false;
    keptScreens_.clear();
    for (int i : layout.stacking)
        keptScreens_.push_back(all[i]);
    std::rotate(keptScreens_.rbegin(), keptScreens_.rbegin() + 1, keptScreens_.rend());
    const QRect main = keptScreens_.front().reported.geometry;
    std::vector<Screen> screens;
    for (const RunMonitor& s : keptScreens_) {
        // Screen frames in device pixels, with y up from the main screen's bottom edge.
        const double ratio = s.devicePixelRatio;
        const QRect g = s.reported.geometry;
        screens.emplace_back(screenNumber(s.key),
                             makeRect(g.x() * ratio, (main.bottom() + 1 - g.bottom() - 1) * ratio, g.width() * ratio,
                                      g.height() * ratio),
                             ratio);
    }
    HostServices::setScreens(std::move(screens));
    return true;
}

// A number per screen for as long as it exists, so that a view's screen and the main screen
// compare alike across changes of the monitor list.
int RunSession::screenNumber(std::uintptr_t monitor)
{
    const auto known = screenNumbers_.find(monitor);
    if (known != screenNumbers_.end())
        return known->second;
    return screenNumbers_[monitor] = nextScreenNumber_++;
}

Screen* RunSession::registeredScreen(std::uintptr_t monitor)
{
    const int number = screenNumber(monitor);
    for (Screen* s : Screen::screens())
        if (s->screenNumber() == number)
            return s;
    return nullptr;
}

// One full-screen view per kept screen: views of screens no longer kept go, new ones come,
// and a view whose screen became or stopped being the main one starts over, since a view
// decides at its start whether it is on the main screen. The main view is raised last.
void RunSession::showOnKeptScreens()
{
    const auto kept = [this](std::uintptr_t key) {
        return std::find_if(keptScreens_.begin(), keptScreens_.end(),
                            [key](const RunMonitor& m) { return m.key == key; });
    };
    const std::uintptr_t main = keptScreens_.front().key;
    std::erase_if(outputs_, [&](const Output& o) {
        return kept(o.monitor) == keptScreens_.end() || o.onMainScreen != (o.monitor == main);
    });
    for (Output& output : outputs_) {
        const QRect geometry = kept(output.monitor)->reported.geometry;
        if (output.window->geometry() != geometry)
            output.window->setGeometry(geometry);
    }
    for (auto s = keptScreens_.rbegin(); s != keptScreens_.rend(); ++s)
        if (std::none_of(outputs_.begin(), outputs_.end(), [&](const Output& o) { return o.monitor == s->key; }))
            addOutput(*s, s->reported.geometry, registeredScreen(s->key));
    for (Output& output : outputs_)
        if (output.onMainScreen)
            output.window->raise();
}

// Monitors plugged in, removed, resized or made primary while the run goes on: the screen
// list is laid out again once the window system has settled.
void RunSession::followMonitors()
{
    relayout_.setSingleShot(true);
    relayout_.setInterval(0);
    QObject::connect(&relayout_, &QTimer::timeout, [this] {
        if (registerScreens())
            showOnKeptScreens();
    });
    QObject::connect(&display_, &RunDisplay::monitorsChanged, &relayout_, qOverload<>(&QTimer::start));
    // The monitor is going: its view goes with it now rather than move to another monitor.
    QObject::connect(&display_, &RunDisplay::monitorRemoved, &relayout_, [this](std::uintptr_t monitor) {
        std::erase_if(outputs_, [&](const Output& o) { return o.monitor == monitor; });
        screenNumbers_.erase(monitor);
        relayout_.start();
    });
}

void RunSession::addOutput(const RunMonitor& monitor, QRect geometry, Screen* viewScreen)
{
    Output output;
    output.monitor = monitor.key;
    output.onMainScreen = viewScreen == Screen::mainScreen();
    output.window
        = display_.makeSurface(monitor.key, QString::fromStdString("saverhost: " + bundle_.info().moduleName), true);
    ViewSurface& window = *output.window;
    window.setGeometry(geometry);
    output.viewWindow = std::make_unique<Window>(viewScreen);
    const QSize size = window.deviceSize();
    settingUp_ = &window;
    output.driver = std::make_unique<FrameDriver>(bundle_, makeRect(0, 0, size.width(), size.height()), false,
                                                  output.viewWindow.get());
    settingUp_ = nullptr;
    ScreenSaverView& view = output.driver->view();
    output.drawsThroughOpenGL = output.driver->openGLSubview() != nullptr;
    window.setCanvas(output.drawsThroughOpenGL ? nullptr : view.canvas());
    QObject::connect(&window, &ViewSurface::deviceSizeChanged, [&view](QSize s) {
        if (view.frame().size != Size{double(s.width()), double(s.height())})
            view.setFrameSize(Size{double(s.width()), double(s.height())});
    });
    QObject::connect(&window, &ViewSurface::userActivity, qApp, &QCoreApplication::quit);
    QObject::connect(&window, &ViewSurface::closed, qApp, &QCoreApplication::quit);
    // The first frame right after the first window shows what the view's start drew, not a
    // whole period later.
    QObject::connect(&window, &ViewSurface::exposed, &timer_, [this] {
        if (std::exchange(firstFrameDue_, false))
            QTimer::singleShot(0, &timer_, [this] { tick(); });
    });
    if (!fullScreen_)
        window.show(ViewSurface::Placement::Window);
    else if (qEnvironmentVariableIsSet(unmanagedViewsVariable))
        window.show(ViewSurface::Placement::Unmanaged);
    else
        window.show(ViewSurface::Placement::FullScreen);
    // An OpenGL view draws straight on the window, so it starts once the window is shown at
    // its final size: on Wayland a surface must not get a frame before it is configured,
    // and a GL drawable resized between a frame's drawing and its presenting is lost.
    if (output.drawsThroughOpenGL) {
        QObject::connect(&window, &ViewSurface::exposed, &window, [driver = output.driver.get()] { driver->start(); });
    } else {
        output.driver->start();
        // While the window system maps the window: its first exposure shows the picture at once.
        view.canvas()->makePixelsNow();
    }
    outputs_.push_back(std::move(output));
}

// The window an OpenGL view draws on: its own view's window, or the one being set up while
// a view makes its subviews in initWithFrame.
ViewSurface& RunSession::windowFor(OpenGLView& view)
{
    for (Output& output : outputs_)
        if (output.viewWindow.get() == view.window())
            return *output.window;
    return *settingUp_;
}

void RunSession::tick()
{
    firstFrameDue_ = false;
    // An exception must not cross the event loop: it ends the run, and runCommand rethrows it.
    try {
        for (Output& output : outputs_) {
            if (output.drawsThroughOpenGL && !output.window->isExposed())
                continue;
            output.driver->tick();
            output.driver->view().canvas()->takeDamage(output.damage);
            output.window->present(output.damage);
        }
        watch_.frameDrawn();
    } catch (...) {
        failure_ = std::current_exception();
        timer_.stop();
        QCoreApplication::exit(1);
    }
}

int runLive(RunDisplay& display, const LoadedBundle& bundle, const LiveRun& run, void (*ringer)())
{
    // A saver the daemon made ready ahead of the idle delay shows nothing until it is let go.
    if (!waitForRelease())
        return 0;
    seedRandomGenerator(run.seed);
    HostServices::useLiveClock();
    HostServices::setRinger(ringer);
    int status = 0;
    {
        RunSession session(display, bundle, run.fullScreen, run.fps,
                           KeptCountWatch(run.threads.key, run.threads.threads, run.fps));
        QuitSignals quitSignals([](int) { QCoreApplication::quit(); });
        status = QCoreApplication::exec();
        session.rethrowFailure();
    }
    HostServices::setRinger(nullptr);
    return status;
}
