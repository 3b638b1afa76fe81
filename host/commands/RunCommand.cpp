#include "Arguments.h"
#include "BundleLoader.h"
#include "Commands.h"
#include "FrameDriver.h"
#include "HostError.h"
#include "RasteriserThreads.h"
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
#include "run/X11ScreenSize.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>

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
    std::vector<PixelRect> damage;  // reused: a frame allocates nothing
};

// The views of one `run`, their windows and the timer that drives them.
class RunSession {
public:
    RunSession(const LoadedBundle& bundle, const RunOptions& options, QWindow* foreignParent)
        : bundle_(bundle), options_(options)
    {
        registerScreens();
        OpenGLView::setContextFactory([this](OpenGLView& view, const OpenGLPixelFormat&) {
            return std::unique_ptr<OpenGLContext>(new OpenGLWindowContext(windowFor(view)));
        });
        if (options.placement == Placement::FullScreen) {
            for (qsizetype i = 0; i < qtScreens_.size(); ++i)
                addOutput(qtScreens_[i], QRect(qtScreens_[i]->geometry()), nullptr, Screen::screens()[std::size_t(i)]);
        } else if (options.placement == Placement::Window) {
            QScreen* primary = qtScreens_.front();
            QRect frame(QPoint(), QSize(960, 600).boundedTo(primary->availableSize()));
            frame.moveCenter(primary->availableGeometry().center());
            addOutput(primary, frame, nullptr, Screen::mainScreen());
        } else {
            const QSize size = foreignParent->size();
            addOutput(qtScreens_.front(), QRect(QPoint(), size), foreignParent, Screen::mainScreen());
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

    void addOutput(QScreen* screen, QRect geometry, QWindow* parent, Screen* viewScreen)
    {
        Output output;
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
        window.setCanvas(output.driver->openGLSubview() ? nullptr : view.canvas());
        QObject::connect(&window, &SaverWindow::deviceSizeChanged, [&view](QSize s) {
            if (view.frame().size != Size{double(s.width()), double(s.height())})
                view.setFrameSize(Size{double(s.width()), double(s.height())});
        });
        QObject::connect(&window, &SaverWindow::userActivity, qApp, &QCoreApplication::quit);
        if (options_.placement == Placement::FullScreen)
            window.showFullScreen();
        else
            window.show();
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
            output.driver->tick();
            output.driver->view().canvas()->takeDamage(output.damage);
            output.window->present(output.damage);
        }
    }

    const LoadedBundle& bundle_;
    RunOptions options_;
    QList<QScreen*> qtScreens_;
    std::vector<Output> outputs_;
    SaverWindow* settingUp_ = nullptr;
    QTimer timer_;
};

// Before the toolkit starts its threads, at the size the views will draw at as far as it is
// known yet: a full screen's views together cover about the X screen.
void chooseRasteriserThreads(const LoadedBundle& bundle, const RunOptions& options, const ForeignWindow* foreign)
{
    int width = 960, height = 600;
    if (foreign) {
        width = foreign->size().width();
        height = foreign->size().height();
    } else if (options.placement == Placement::FullScreen && !x11ScreenSize(width, height)) {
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

    LoadedBundle bundle(findBundle(module));
    // Embedding another client's window is an X11 matter.
    if (options.placement == Placement::ForeignWindow && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    requireDisplay();
    std::unique_ptr<ForeignWindow> foreign;
    if (options.placement == Placement::ForeignWindow)
        foreign = std::make_unique<ForeignWindow>(options.windowId);
    chooseRasteriserThreads(bundle, options, foreign.get());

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
