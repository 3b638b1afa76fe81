/*
 * Runs a saver inside another client's window until that window is gone or a quit signal comes. A
 * timer ticks the driver, takes the canvas's damage and copies those rectangles into the window.
 * Resize and expose events do not paint: they set wholePicture, and the next tick then sends the
 * entire picture instead of the damage.
 */
#include "LockerRun.h"

#include "FrameDriver.h"
#include "RandomSeed.h"
#include "RasteriserThreadCache.h"
#include "RasteriserThreads.h"
#include "ViewPicture.h"
#include "run/ForeignWindow.h"
#include "run/QuitSignals.h"
#include <saverkit/Screen.h>
#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/host/HostServices.h>

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace saverkit;

namespace {

// The ringer is a plain function that can capture nothing, so it finds its window here; null
// outside runInForeignWindow's main part, where a bell is ignored.
ForeignWindow* bellWindow = nullptr;

void ringLockerBell()
{
    if (bellWindow)
        bellWindow->ringBell();
}

std::vector<PixelRect> whole(const ViewPicture& picture)
{
    return {PixelRect{0, 0, picture.width, picture.height}};
}

}  // namespace

int runInForeignWindow(const LoadedBundle& bundle, unsigned long windowId, double fps, std::optional<unsigned> seed,
                       int& argc, char** argv)
{
    ForeignWindow foreign(windowId);
    const RasteriserThreads::Choice threads
        = RasteriserThreads::chooseForFrameRate(bundle, foreign.size().width(), foreign.size().height(), fps);
    KeptCountWatch watch(threads.key, threads.threads, fps);
    QCoreApplication app(argc, argv);
    seedRandomGenerator(seed);
    HostServices::useLiveClock();
    bellWindow = &foreign;
    HostServices::setRinger(ringLockerBell);
    // The default action of SIGUSR1 would end the process.
    std::signal(SIGUSR1, SIG_IGN);

    const Rect frame = makeRect(0, 0, foreign.size().width(), foreign.size().height());
    HostServices::setScreens({Screen(0, frame)});
    Window viewWindow(Screen::mainScreen());
    int status = 0;
    {
        // The enclosing block destroys the driver before the ringer is cleared, so a bell rung
        // during its teardown still has a window.
        FrameDriver driver(bundle, frame, false, &viewWindow);
        bool wholePicture = true;  // the window holds none of it yet
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            driver.tick();
            std::vector<PixelRect> damage = driver.view().canvas()->takeDamage();
            const ViewPicture picture = viewPicture(driver);
            // An OpenGL view redraws everything every frame.
            if (wholePicture || driver.openGLSubview())
                damage = whole(picture);
            wholePicture = false;
            foreign.present(picture, damage);
            watch.frameDrawn();
        });
        QObject::connect(&foreign, &ForeignWindow::resized, [&](QSize size) {
            // The view takes the new size at once, but the window is painted at the next timer
            // tick.
            driver.view().setFrameSize(Size{double(size.width()), double(size.height())});
            wholePicture = true;
        });
        QObject::connect(&foreign, &ForeignWindow::exposed, [&] { wholePicture = true; });
        QObject::connect(&foreign, &ForeignWindow::gone, [&] {
            std::fprintf(stderr, "saverhost: window 0x%lx is gone; stopping\n", foreign.id());
            QCoreApplication::quit();
        });
        QuitSignals quitSignals([](int) { QCoreApplication::quit(); });
        driver.start();
        // What startAnimation drew (a view blanks its screen there) is shown before the first frame.
        const ViewPicture blank = viewPicture(driver);
        foreign.present(blank, whole(blank));
        // Must come before startWatching, which reads pending events at once: an exposure found
        // there sets the flag again, and clearing it afterwards would lose that repaint.
        wholePicture = false;
        // Comes after the connects above, or the signals from those first events would reach no
        // handler.
        foreign.startWatching();
        timer.setTimerType(Qt::PreciseTimer);
        timer.start(timerPeriodMs(fps));
        status = app.exec();
    }
    HostServices::setRinger(nullptr);
    bellWindow = nullptr;
    return status;
}
