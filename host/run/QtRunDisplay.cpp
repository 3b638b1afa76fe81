/*
 * Puts a run's monitors and windows on Qt's own screens and QWindows. A monitor's key is the
 * address of its QScreen: monitors() hands it out, makeSurface() turns it back into the screen,
 * and the removal signal carries it so that the run can drop the matching views. Window events
 * reach the run as ViewSurface signals, forwarded from the wrapped SaverWindow.
 */
#include "QtRunDisplay.h"

#include "run/OpenGLWindowContext.h"
#include "run/SaverWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

using namespace saverkit;

namespace {

// The cast checks nothing, so the key must come from monitors() and its screen must still exist.
QScreen* screenOf(std::uintptr_t key)
{
    return reinterpret_cast<QScreen*>(key);
}

// A SaverWindow as a run's window.
class QtViewSurface : public ViewSurface {
public:
    QtViewSurface(QScreen* screen, const QString& title, bool endsOnInput) : window_(endsOnInput)
    {
        window_.setScreen(screen);
        window_.setTitle(title);
        connect(&window_, &SaverWindow::userActivity, this, &ViewSurface::userActivity);
        connect(&window_, &SaverWindow::deviceSizeChanged, this, &ViewSurface::deviceSizeChanged);
        connect(&window_, &SaverWindow::exposed, this, &ViewSurface::exposed);
        // SaverWindow has no signal for being closed, so a filter watches for the Close event.
        window_.installEventFilter(this);
    }

    QRect geometry() const override { return window_.geometry(); }
    void setGeometry(QRect geometry) override { window_.setGeometry(geometry); }
    QSize deviceSize() const override { return window_.deviceSize(); }
    void show(Placement placement) override
    {
        if (placement == Placement::Unmanaged) {
            // Set before show(), so that the window is already outside the window manager's
            // control when it is mapped.
            window_.setFlag(Qt::BypassWindowManagerHint);
            window_.show();
        } else if (placement == Placement::FullScreen) {
            window_.showFullScreen();
        } else {
            window_.show();
        }
    }
    void raise() override { window_.raise(); }
    bool isExposed() const override { return window_.isExposed(); }
    void setCanvas(Canvas* canvas) override { window_.setCanvas(canvas); }
    void present(const std::vector<PixelRect>& damage) override { window_.present(damage); }
    std::unique_ptr<OpenGLContext> makeOpenGLContext() override
    {
        // The context keeps a reference to window_, so it must be gone before this surface is.
        return std::make_unique<OpenGLWindowContext>(window_);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Close)
            emit closed();
        // Returning false lets the window still handle the event itself, the close included.
        return false;
    }

private:
    SaverWindow window_;
};

}  // namespace

QtRunDisplay::QtRunDisplay()
{
    auto watch
        = [this](QScreen* screen) { connect(screen, &QScreen::geometryChanged, this, &RunDisplay::monitorsChanged); };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    // The lambda holds its own copy of watch, since the constructor's local is gone by the time a
    // screen is added. The new screen is watched first, so its later geometry changes are reported
    // too.
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        emit monitorsChanged();
    });
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &RunDisplay::monitorsChanged);
    // Only the address is passed on, as a number to compare with stored keys.
    connect(qApp, &QGuiApplication::screenRemoved, this,
            [this](QScreen* screen) { emit monitorRemoved(reinterpret_cast<std::uintptr_t>(screen)); });
}

std::vector<RunMonitor> QtRunDisplay::monitors() const
{
    std::vector<RunMonitor> monitors;
    for (QScreen* screen : QGuiApplication::screens())
        monitors.push_back({reinterpret_cast<std::uintptr_t>(screen),
                            {screen->name(), screen->geometry(), screen == QGuiApplication::primaryScreen()},
                            screen->devicePixelRatio(),
                            screen->availableGeometry()});
    return monitors;
}

std::unique_ptr<ViewSurface> QtRunDisplay::makeSurface(std::uintptr_t key, const QString& title, bool endsOnInput)
{
    return std::make_unique<QtViewSurface>(screenOf(key), title, endsOnInput);
}
