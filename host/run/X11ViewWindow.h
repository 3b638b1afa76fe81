#pragma once

#include "run/ViewSurface.h"

#include <QString>

#include <memory>
#include <optional>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;
class X11Presenter;
class X11RunDisplay;

// A run's window on an X server, made and read on the run's connection (X11RunDisplay): the
// canvas goes to it through MIT-SHM where the server has it (X11Presenter), an OpenGL view draws
// on it through EGL. Its title, class and process id are set as window managers and the daemon
// look for them.
class X11ViewWindow : public ViewSurface {
    Q_OBJECT
public:
    // Throws CommandFailure when the display's pixels are not laid out as the canvas's.
    X11ViewWindow(X11RunDisplay& display, const QString& title, bool endsOnInput);
    ~X11ViewWindow() override;

    QRect geometry() const override { return geometry_; }
    void setGeometry(QRect geometry) override;
    QSize deviceSize() const override { return geometry_.size(); }
    void show(Placement placement) override;
    void raise() override;
    bool isExposed() const override { return exposed_; }
    void setCanvas(saverkit::Canvas* canvas) override { canvas_ = canvas; }
    void present(const std::vector<saverkit::PixelRect>& damage) override;
    std::unique_ptr<saverkit::OpenGLContext> makeOpenGLContext() override;

    // An event of this window, from the display's loop.
    void handle(XEvent& event);

private:
    void setProperties(const QString& title);
    void presentAll();
    void noticeMotion(QPoint position);

    X11RunDisplay& display_;
    Display* x_;
    unsigned long window_ = 0;
    bool endsOnInput_;
    QRect geometry_{0, 0, 1, 1};
    bool exposed_ = false;
    saverkit::Canvas* canvas_ = nullptr;
    std::unique_ptr<X11Presenter> presenter_;
    std::optional<QPoint> firstPointer_;
};
