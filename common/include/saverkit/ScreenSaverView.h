#pragma once

#include <saverkit/View.h>

#include <memory>

namespace saverkit {

class Canvas;

// Base class of every screen-saver module's principal class.
//
// The host calls, in this order: initWithFrame, startAnimation, animateOneFrame once per tick,
// stopAnimation, and finally destroys the view. Options-sheet calls arrive between frames.
class ScreenSaverView : public View {
public:
    ScreenSaverView();
    ~ScreenSaverView() override;

    // Returns false (the view is unusable and must be destroyed) for a frame whose size is
    // negative, not finite, or too large for a canvas (Canvas::kMaxSide, kMaxPixels). Gives the
    // view a black drawing canvas of the frame's size truncated to whole pixels.
    virtual bool initWithFrame(Rect frame, bool isPreview);
    virtual void startAnimation();
    virtual void stopAnimation();
    virtual void animateOneFrame() {}
    virtual bool hasConfigureSheet() { return false; }
    virtual Window* configureSheet() { return nullptr; }
    void setFrameSize(Size newSize) override;

    bool isPreview() const { return isPreview_; }
    bool isAnimating() const { return isAnimating_; }

    // Host side: the picture the view draws into. Null before initWithFrame succeeds.
    Canvas* canvas() const { return canvas_.get(); }

private:
    bool isPreview_ = false;
    bool isAnimating_ = false;
    std::unique_ptr<Canvas> canvas_;
};

}  // namespace saverkit
