#include "Arguments.h"
#include "BundleLoader.h"
#include "Commands.h"
#include "FrameDriver.h"
#include "HostError.h"
#include "RandomSeed.h"
#include "RasteriserThreads.h"
#include <saverkit/host/Canvas.h>
#include <saverkit/OpenGLView.h>
#include <saverkit/Screen.h>
#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/HostServices.h>
#include "run/DisplayCheck.h"
#include "run/ForeignWindow.h"
#include "run/LockerRun.h"
#include "run/OpenGLWindowContext.h"
#include "run/QuitSignals.h"
#include "run/SaverWindow.h"
#include "run/ScreenLayout.h"
#include "run/SessionServices.h"
#include "run/X11ScreenSize.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <map>

using namespace saverkit;

namespace {

enum class Placement { FullScreen, Window, ForeignWindow };

struct RunOptions {
    Placement placement = Placement::FullScreen;
    unsigned long windowId = 0;
    double fps = 30;
    std::optional<unsigned> seed;
};

// One view on one window.
struct Output {
    QScreen* screen = nullptr;
    bool onMainScreen = false;
    std::unique_ptr<SaverWindow> window;
    std::unique_ptr<Window> viewWindow;
    std::unique_ptr<FrameDriver> driver;
    bool drawsThroughOpenGL = false;
    std::vector<PixelRect> damage;  // reused: a frame allocates nothing
};

// The views of one `run`, their windows and the timer that drives them.
class RunSession {
public:
    RunSession(const LoadedBundle& bundle, const RunOptions& options) : bundle_(bundle), options_(options)
    {
        if (!registerScreens())
            throw CommandFailure("the display reports no screen");
        HostServices::setContextFactory([this](OpenGLView& view, const OpenGLPixelFormat&) {
            return std::unique_ptr<OpenGLContext>(new OpenGLWindowContext(windowFor(view)));
        });
        if (options.placement == Placement::FullScreen) {
            showOnKeptScreens();
            followMonitors();
        } else {
            QScreen* main = keptScreens_.front();
            QRect frame(QPoint(), QSize(960, 600).boundedTo(main->availableSize()));
            frame.moveCenter(main->availableGeometry().center());
            addOutput(main, frame, Screen::mainScreen());
        }
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.start(timerPeriodMs(options.fps));
    }

    ~RunSession()
    {
        timer_.stop();
        outputs_.clear();
        HostServices::setContextFactory({});
    }

    // Rethrows what ended the event loop from a tick (a module that ran out of memory).
    void rethrowFailure() const
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    // The screens that get views (see ScreenLayout), main first, registered for the modules;
    // false when the window system reports no screen at all.
    bool registerScreens()
    {
        const QList<QScreen*> all = QGuiApplication::screens();
        const ScreenLayout layout = layOutScreens(reportedScreens(all));
        if (layout.main < 0)  // between the last monitor going and the next coming
            return false;
        keptScreens_.clear();
        for (int i : layout.stacking)
            keptScreens_.push_back(all[i]);
        std::rotate(keptScreens_.rbegin(), keptScreens_.rbegin() + 1, keptScreens_.rend());
        const QRect main = keptScreens_.front()->geometry();
        std::vector<Screen> screens;
        for (QScreen* s : keptScreens_) {
            // Screen frames in device pixels, with y up from the main screen's bottom edge.
            const qreal ratio = s->devicePixelRatio();
            const QRect g = s->geometry();
            screens.emplace_back(screenNumber(s),
                                 makeRect(g.x() * ratio, (main.bottom() + 1 - g.bottom() - 1) * ratio,
                                          g.width() * ratio, g.height() * ratio),
                                 ratio);
        }
        HostServices::setScreens(std::move(screens));
        return true;
    }

    // A number per screen for as long as it exists, so that a view's screen and the main screen
    // compare alike across changes of the monitor list.
    int screenNumber(QScreen* screen)
    {
        const auto known = screenNumbers_.find(screen);
        if (known != screenNumbers_.end())
            return known->second;
        return screenNumbers_[screen] = nextScreenNumber_++;
    }

    Screen* registeredScreen(QScreen* screen)
    {
        const int number = screenNumber(screen);
        for (Screen* s : Screen::screens())
            if (s->screenNumber() == number)
                return s;
        return nullptr;
    }

    // One full-screen view per kept screen: views of screens no longer kept go, new ones come,
    // and a view whose screen became or stopped being the main one starts over, since a view
    // decides at its start whether it is on the main screen. The main view is raised last.
    void showOnKeptScreens()
    {
        QScreen* main = keptScreens_.front();
        std::erase_if(outputs_, [&](const Output& o) {
            return std::find(keptScreens_.begin(), keptScreens_.end(), o.screen) == keptScreens_.end() ||
                   o.onMainScreen != (o.screen == main);
        });
        for (Output& output : outputs_)
            if (output.window->geometry() != output.screen->geometry())
                output.window->setGeometry(output.screen->geometry());
        for (auto s = keptScreens_.rbegin(); s != keptScreens_.rend(); ++s)
            if (std::none_of(outputs_.begin(), outputs_.end(), [&](const Output& o) { return o.screen == *s; }))
                addOutput(*s, (*s)->geometry(), registeredScreen(*s));
        for (Output& output : outputs_)
            if (output.onMainScreen)
                output.window->raise();
    }

    // Monitors plugged in, removed, resized or made primary while the run goes on: the screen
    // list is laid out again once the window system has settled.
    void followMonitors()
    {
        relayout_.setSingleShot(true);
        relayout_.setInterval(0);
        QObject::connect(&relayout_, &QTimer::timeout, [this] {
            if (registerScreens())
                showOnKeptScreens();
        });
        auto watch = [this](QScreen* screen) {
            QObject::connect(screen, &QScreen::geometryChanged, &relayout_, qOverload<>(&QTimer::start));
        };
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
        QObject::connect(qApp, &QGuiApplication::screenAdded, &relayout_, [this, watch](QScreen* screen) {
            watch(screen);
            relayout_.start();
        });
        QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, &relayout_, qOverload<>(&QTimer::start));
        // The screen is going: its view goes with it now rather than move to another screen.
        QObject::connect(qApp, &QGuiApplication::screenRemoved, &relayout_, [this](QScreen* screen) {
            std::erase_if(outputs_, [&](const Output& o) { return o.screen == screen; });
            screenNumbers_.erase(screen);
            relayout_.start();
        });
    }

    void addOutput(QScreen* screen, QRect geometry, Screen* viewScreen)
    {
        Output output;
        output.screen = screen;
        output.onMainScreen = viewScreen == Screen::mainScreen();
        output.window = std::make_unique<SaverWindow>(true);
        SaverWindow& window = *output.window;
        window.setScreen(screen);
        window.setTitle(QString::fromStdString("saverhost: " + bundle_.info().moduleName));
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
        QObject::connect(&window, &SaverWindow::deviceSizeChanged, [&view](QSize s) {
            if (view.frame().size != Size{double(s.width()), double(s.height())})
                view.setFrameSize(Size{double(s.width()), double(s.height())});
        });
        QObject::connect(&window, &SaverWindow::userActivity, qApp, &QCoreApplication::quit);
        if (options_.placement == Placement::FullScreen)
            window.showFullScreen();
        else
            window.show();
        // An OpenGL view draws straight on the window, so it starts once the window is shown at
        // its final size: on Wayland a surface must not get a frame before it is configured,
        // and a GL drawable resized between a frame's drawing and its presenting is lost.
        if (output.drawsThroughOpenGL)
            QObject::connect(&window, &SaverWindow::exposed, &window,
                             [driver = output.driver.get()] { driver->start(); });
        else
            output.driver->start();
        outputs_.push_back(std::move(output));
    }

    // The window an OpenGL view draws on: its own view's window, or the one being set up while
    // a view makes its subviews in initWithFrame.
    QWindow& windowFor(OpenGLView& view)
    {
        for (Output& output : outputs_)
            if (output.viewWindow.get() == view.window())
                return *output.window;
        return *settingUp_;
    }

    void tick()
    {
        // An exception must not cross the event loop: it ends the run, and runCommand rethrows it.
        try {
            for (Output& output : outputs_) {
                if (output.drawsThroughOpenGL && !output.window->isExposed())
                    continue;
                output.driver->tick();
                output.driver->view().canvas()->takeDamage(output.damage);
                output.window->present(output.damage);
            }
        } catch (...) {
            failure_ = std::current_exception();
            timer_.stop();
            QCoreApplication::exit(1);
        }
    }

    const LoadedBundle& bundle_;
    RunOptions options_;
    std::vector<QScreen*> keptScreens_;  // main first
    std::map<QScreen*, int> screenNumbers_;
    int nextScreenNumber_ = 0;
    std::vector<Output> outputs_;
    SaverWindow* settingUp_ = nullptr;
    QTimer timer_;
    QTimer relayout_;
    std::exception_ptr failure_;
};

// Before the toolkit starts its threads, at the size the views will draw at as far as it is
// known yet: a full screen's views together cover about the X screen.
void chooseRasteriserThreads(const LoadedBundle& bundle, const RunOptions& options)
{
    int width = 960, height = 600;
    if (options.placement == Placement::FullScreen && !x11ScreenSize(width, height)) {
        width = 1920;
        height = 1080;
    }
    RasteriserThreads::chooseForFrameRate(bundle, width, height, options.fps);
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
    if (inWindow && options.placement == Placement::ForeignWindow)
        throw UsageError("--window and --window-id exclude each other");
    if (inWindow)
        options.placement = Placement::Window;
    if (auto fps = args.takeOption("--fps"))
        options.fps = parseRate("--fps", *fps);
    if (auto seed = args.takeOption("--seed"))
        options.seed = parseSeed("--seed", *seed);
    const std::string module = args.takePositional("MODULE");
    args.expectEnd();

    QuitSignals::catchSignals();
    LoadedBundle bundle(findBundle(module));
    if (options.placement == Placement::ForeignWindow)
        return runInForeignWindow(bundle, options.windowId, options.fps, options.seed, args.qtArgc, args.qtArgv);

    stayOffTheSessionBus();
    chooseRasteriserThreads(bundle, options);
    DisplayCheck display;
    const std::unique_ptr<QApplication> app = display.startApplication(args.qtArgc, args.qtArgv);
    seedRandomGenerator(options.seed);
    HostServices::useLiveClock();
    HostServices::setRinger(&QApplication::beep);

    int status = 0;
    {
        RunSession session(bundle, options);
        QuitSignals quitSignals([](int) { QCoreApplication::quit(); });
        status = app->exec();
        session.rethrowFailure();
    }
    HostServices::setRinger(nullptr);
    return status;
}
