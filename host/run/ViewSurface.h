#pragma once

#include <saverkit/PixelTarget.h>

#include <QObject>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

namespace saverkit {
class Canvas;
class OpenGLContext;
}  // namespace saverkit

// A window of the window system that shows one view of a run. For a view that draws into its
// canvas it presents only the damaged pixels; a view with an OpenGL subview draws on the window
// itself through the context the window makes. One view unit is one device pixel.
class ViewSurface : public QObject {
    Q_OBJECT
public:
    // How the window goes up: a window among others, full screen through the window manager,
    // or full screen past it.
    enum class Placement { Window, FullScreen, Unmanaged };

    // Geometry in the window system's units, as its monitors report theirs.
    virtual QRect geometry() const = 0;
    virtual void setGeometry(QRect geometry) = 0;
    virtual QSize deviceSize() const = 0;
    virtual void show(Placement placement) = 0;
    virtual void raise() = 0;
    // Whether the window system shows the window: only then may it be drawn on.
    virtual bool isExposed() const = 0;

    // The canvas shown, or null for a view that draws through OpenGL.
    virtual void setCanvas(saverkit::Canvas* canvas) = 0;
    // Copies these canvas rectangles to the screen.
    virtual void present(const std::vector<saverkit::PixelRect>& damage) = 0;
    // A compatibility-profile context drawing on this window, for modules written against the
    // fixed-function pipeline.
    virtual std::unique_ptr<saverkit::OpenGLContext> makeOpenGLContext() = 0;

signals:
    // The user pressed a key, clicked, turned the wheel or moved the mouse (when the window
    // ends on input).
    void userActivity();
    void deviceSizeChanged(QSize size);
    // The window system shows the window (again): it may be drawn on now.
    void exposed();
    // The window manager closed the window.
    void closed();
};
