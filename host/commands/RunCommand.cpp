#include "Arguments.h"
#include "BundleLoader.h"
#include "Commands.h"
#include "FrameDriver.h"
#include "HostError.h"
#include "RandomSeed.h"
#include "common/Beep.h"
#include "common/Canvas.h"
#include "common/Clock.h"
#include "common/OpenGLView.h"
#include "common/Screen.h"
#include "common/ScreenSaverView.h"
#include "run/DisplayCheck.h"
#include "run/ForeignWindow.h"
#include "run/LockerRun.h"
#include "run/OpenGLWindowContext.h"
#include "run/QuitSignals.h"
#include "run/SaverWindow.h"
#include "run/SessionServices.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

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
    std::unique_ptr<SaverWindow> window;
    std::unique_ptr<Window> viewWindow;
    std::unique_ptr<FrameDriver> driver;
    bool drawsThroughOpenGL = false;
};

// The views of one `run`, their windows and the timer that drives them.
class RunSession {
public:
    RunSession(const LoadedBundle& bundle, const RunOptions& options) : bundle_(bundle), options_(options)
    {
        registerScreens();
        OpenGLView::setContextFactory([this](OpenGLView& view, const OpenGLPixelFormat&) {
            return std::unique_ptr<OpenGLContext>(new OpenGLWindowContext(windowFor(view)));
        });
        if (options.placement == Placement::FullScreen) {
            for (qsizetype i = 0; i < qtScreens_.size(); ++i)
                addOutput(qtScreens_[i], QRect(qtScreens_[i]->geometry()), Screen::screens()[std::size_t(i)]);
        } else {
            QScreen* primary = qtScreens_.front();
            QRect frame(QPoint(), QSize(960, 600).boundedTo(primary->availableSize()));
            frame.moveCenter(primary->availableGeometry().center());
            addOutput(primary, frame, Screen::mainScreen());
        }
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.start(timerPeriodMs(options.fps));
    }

    ~RunSession()
    {
        timer_.stop();
        outputs_.clear();
        OpenGLView::setContextFactory({});
    }

    // Rethrows what ended the event loop from a tick (a module that ran out of memory).
    void rethrowFailure() const
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    void registerScreens()
    {
        qtScreens_ = QGuiApplication::screens();
        std::stable_partition(qtScreens_.begin(), qtScreens_.end(),
                              [](QScreen* s) { return s == QGuiApplication::primaryScreen(); });
        const QList<QScreen*> all = QGuiApplication::screens();
        const QRect primary = QGuiApplication::primaryScreen()->geometry();
        std::vector<Screen> screens;
        for (QScreen* s : qtScreens_) {
            // Screen frames in device pixels, with y up from the primary screen's bottom edge.
            const qreal ratio = s->devicePixelRatio();
            const QRect g = s->geometry();
            screens.emplace_back(int(all.indexOf(s)),
                                 makeRect(g.x() * ratio, (primary.bottom() + 1 - g.bottom() - 1) * ratio,
                                          g.width() * ratio, g.height() * ratio),
                                 ratio);
        }
        Screen::setScreens(std::move(screens));
    }

    void addOutput(QScreen* screen, QRect geometry, Screen* viewScreen)
    {
        Output output;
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
                std::vector<PixelRect> damage = output.driver->view().canvas()->takeDamage();
                output.window->present(damage);
            }
        } catch (...) {
            failure_ = std::current_exception();
            timer_.stop();
            QCoreApplication::exit(1);
        }
    }

    const LoadedBundle& bundle_;
    RunOptions options_;
    QList<QScreen*> qtScreens_;
    std::vector<Output> outputs_;
    SaverWindow* settingUp_ = nullptr;
    QTimer timer_;
    std::exception_ptr failure_;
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

    QuitSignals::catchSignals();
    LoadedBundle bundle(findBundle(module));
    if (options.placement == Placement::ForeignWindow)
        return runInForeignWindow(bundle, options.windowId, options.fps, options.seed, args.qtArgc, args.qtArgv);

    stayOffTheSessionBus();
    DisplayCheck display;
    const std::unique_ptr<QApplication> app = display.startApplication(args.qtArgc, args.qtArgv);
    seedRandomGenerator(options.seed);
    Clock::useLive();
    BeepForHost::setRinger(&QApplication::beep);

    int status = 0;
    {
        RunSession session(bundle, options);
        QuitSignals quitSignals([](int) { QCoreApplication::quit(); });
        status = app->exec();
        session.rethrowFailure();
    }
    BeepForHost::setRinger(nullptr);
    return status;
}
