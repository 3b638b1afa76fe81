#pragma once

#include <saverkit/Geometry.h>

#include <memory>

class LoadedBundle;
namespace saverkit {
class OpenGLView;
class ScreenSaverView;
class Window;
}  // namespace saverkit

// The period of the timer that ticks a driver at `fps` frames a second, in whole milliseconds.
int timerPeriodMs(double fps);

// Drives one view through the host's calls: initWithFrame, startAnimation, one
// animateOneFrame per tick with the view's graphics context current, stopAnimation, and
// destruction. Presenting the picture is the caller's business.
class FrameDriver {
public:
    // Makes and initialises a view of the bundle's principal class; throws UsageError when the
    // bundle cannot make one or the view refuses the frame, CommandFailure when there is no
    // memory for its picture. The view is shown in `window` (not owned) from before its
    // initWithFrame.
    FrameDriver(const LoadedBundle& bundle, saverkit::Rect frame, bool isPreview, saverkit::Window* window);
    ~FrameDriver();  // stops the animation and destroys the view
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    void start();
    void tick();
    void stop();

    saverkit::ScreenSaverView& view() const { return *view_; }
    // The view's OpenGL subview, when it draws through one: its picture is the GL drawable's,
    // not the canvas.
    saverkit::OpenGLView* openGLSubview() const;

private:
    std::unique_ptr<saverkit::ScreenSaverView> view_;
};
