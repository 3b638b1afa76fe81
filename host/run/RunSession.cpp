#include "RunSession.h"

#include "HostError.h"
#include "LoadedBundle.h"
#include "run/OpenGLWindowContext.h"
#include "run/ReportedScreens.h"
#include "run/UnmanagedViews.h"
#include <saverkit/OpenGLView.h>
#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/host/HostServices.h>

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

using namespace saverkit;

RunSession::RunSession(const LoadedBundle& bundle, bool fullScreen, double fps, KeptCountWatch watch)
    : bundle_(bundle), fullScreen_(fullScreen), watch_(std::move(watch))
{
    if (!registerScreens())
        throw CommandFailure("the display reports no screen");
    HostServices::setContextFactory([this](OpenGLView& view, const OpenGLPixelFormat&) {
        return std::unique_ptr<OpenGLContext>(new OpenGLWindowContext(windowFor(view)));
    });
    if (fullScreen) {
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
                             makeRect(g.x() * ratio, (main.bottom() + 1 - g.bottom() - 1) * ratio, g.width() * ratio,
                                      g.height() * ratio),
                             ratio);
    }
    HostServices::setScreens(std::move(screens));
    return true;
}

// A number per screen for as long as it exists, so that a view's screen and the main screen
// compare alike across changes of the monitor list.
int RunSession::screenNumber(QScreen* screen)
{
    const auto known = screenNumbers_.find(screen);
    if (known != screenNumbers_.end())
        return known->second;
    return screenNumbers_[screen] = nextScreenNumber_++;
}

Screen* RunSession::registeredScreen(QScreen* screen)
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
void RunSession::showOnKeptScreens()
{
    QScreen* main = keptScreens_.front();
    std::erase_if(outputs_, [&](const Output& o) {
        return std::find(keptScreens_.begin(), keptScreens_.end(), o.screen) == keptScreens_.end()
            || o.onMainScreen != (o.screen == main);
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
void RunSession::followMonitors()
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

void RunSession::addOutput(QScreen* screen, QRect geometry, Screen* viewScreen)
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
    if (fullScreen_ && qEnvironmentVariableIsSet(unmanagedViewsVariable)) {
        window.setFlag(Qt::BypassWindowManagerHint);
        window.show();
    } else if (fullScreen_) {
        window.showFullScreen();
    } else {
        window.show();
    }
    // An OpenGL view draws straight on the window, so it starts once the window is shown at
    // its final size: on Wayland a surface must not get a frame before it is configured,
    // and a GL drawable resized between a frame's drawing and its presenting is lost.
    if (output.drawsThroughOpenGL)
        QObject::connect(&window, &SaverWindow::exposed, &window, [driver = output.driver.get()] { driver->start(); });
    else
        output.driver->start();
    outputs_.push_back(std::move(output));
}

// The window an OpenGL view draws on: its own view's window, or the one being set up while
// a view makes its subviews in initWithFrame.
QWindow& RunSession::windowFor(OpenGLView& view)
{
    for (Output& output : outputs_)
        if (output.viewWindow.get() == view.window())
            return *output.window;
    return *settingUp_;
}

void RunSession::tick()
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
        watch_.frameDrawn();
    } catch (...) {
        failure_ = std::current_exception();
        timer_.stop();
        QCoreApplication::exit(1);
    }
}
