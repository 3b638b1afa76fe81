#include "Arguments.h"
#include "BundleLoader.h"
#include "Commands.h"
#include "FrameDriver.h"
#include "HostError.h"
#include "common/Beep.h"
#include "common/Canvas.h"
#include "common/Clock.h"
#include "common/OpenGLView.h"
#include "common/Screen.h"
#include "common/ScreenSaverView.h"
#include "run/ForeignWindow.h"
#include "run/OpenGLWindowContext.h"
#include "run/QuitSignals.h"
#include "run/SaverWindow.h"
#include "run/ScreenLayout.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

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
};

// The views of one `run`, their windows and the timer that drives them.
class RunSession {
public:
    RunSession(const LoadedBundle& bundle, const RunOptions& options, QWindow* foreignParent)
        : bundle_(bundle), options_(options)
    {
        if (!registerScreens())
            throw CommandFailure("the display reports no screen");
        OpenGLView::setContextFactory([this](OpenGLView& view, const OpenGLPixelFormat&) {
            return std::unique_ptr<OpenGLContext>(new OpenGLWindowContext(windowFor(view)));
        });
        if (options.placement == Placement::FullScreen) {
            showOnKeptScreens();
            followMonitors();
        } else if (options.placement == Placement::Window) {
            QScreen* main = keptScreens_.front();
            QRect frame(QPoint(), QSize(960, 600).boundedTo(main->availableSize()));
            frame.moveCenter(main->availableGeometry().center());
            addOutput(main, frame, nullptr, Screen::mainScreen());
        } else {
            const QSize size = foreignParent->size();
            addOutput(keptScreens_.front(), QRect(QPoint(), size), foreignParent, Screen::mainScreen());
        }
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.start(std::max(1, int(std::lround(1000 / options.fps))));
    }

    ~RunSession()
    {
        timer_.stop();
        outputs_.clear();
        OpenGLView::setContextFactory({});
    }

    // Follows a foreign window's new size (in device pixels).
    void resizeTo(QSize deviceSize)
    {
        for (Output& output : outputs_)
            output.window->resize(deviceSize / output.window->devicePixelRatio());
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
        Screen::setScreens(std::move(screens));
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
                addOutput(*s, (*s)->geometry(), nullptr, registeredScreen(*s));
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

    void addOutput(QScreen* screen, QRect geometry, QWindow* parent, Screen* viewScreen)
    {
        Output output;
        output.screen = screen;
        output.onMainScreen = viewScreen == Screen::mainScreen();
        output.window = std::make_unique<SaverWindow>(options_.placement != Placement::ForeignWindow, parent);
        SaverWindow& window = *output.window;
        if (!parent)
            window.setScreen(screen);
        else  // the locker owns input: pointer and keys go through to its window
            window.setFlag(Qt::WindowTransparentForInput);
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
        for (Output& output : outputs_) {
            if (output.drawsThroughOpenGL && !output.window->isExposed())
                continue;
            output.driver->tick();
            std::vector<PixelRect> damage = output.driver->view().canvas()->takeDamage();
            output.window->present(damage);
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
};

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

    LoadedBundle bundle(findBundle(module));
    // Embedding another client's window is an X11 matter.
    if (options.placement == Placement::ForeignWindow && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    requireDisplay();
    std::unique_ptr<ForeignWindow> foreign;
    if (options.placement == Placement::ForeignWindow)
        foreign = std::make_unique<ForeignWindow>(options.windowId);

    QApplication app(args.qtArgc, args.qtArgv);
    std::unique_ptr<QWindow> foreignParent;
    if (foreign) {
        foreignParent.reset(QWindow::fromWinId(options.windowId));
        foreignParent->resize(foreign->size() / foreignParent->devicePixelRatio());
    }
    if (options.seed)
        srandom(*options.seed);
    Clock::useLive();
    BeepForHost::setRinger(&QApplication::beep);

    int status = 0;
    {
        RunSession session(bundle, options, foreignParent.get());
        QuitSignals quitSignals([](int) { QCoreApplication::quit(); });
        if (foreign) {
            foreign->startWatching();
            QObject::connect(foreign.get(), &ForeignWindow::resized, [&session](QSize size) { session.resizeTo(size); });
            QObject::connect(foreign.get(), &ForeignWindow::gone, [&foreign] {
                std::fprintf(stderr, "saverhost: window 0x%lx is gone; stopping\n", foreign->id());
                // Our child window went with it; Qt's complaints about it are no news.
                QLoggingCategory::setFilterRules("qt.qpa.*=false");
                QCoreApplication::quit();
            });
        }
        status = app.exec();
    }
    BeepForHost::setRinger(nullptr);
    return status;
}
