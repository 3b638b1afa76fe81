#pragma once

#include <saverkit/Geometry.h>

#include <memory>
#include <vector>

namespace saverkit {

class Window;

// A rectangle of the screen with child views. The superview owns its subviews.
class View {
public:
    View();
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Rect frame() const { return frame_; }
    // The view's own coordinate space: origin (0, 0), the frame's size.
    Rect bounds() const { return Rect{Point{}, frame_.size}; }
    virtual void setFrameSize(Size newSize);
    void setFrameOrigin(Point origin) { frame_.origin = origin; }

    // Takes ownership of `subview`.
    void addSubview(std::unique_ptr<View> subview);
    // Detaches this view from its superview and destroys it.
    void removeFromSuperview();
    View* superview() const { return superview_; }
    const std::vector<std::unique_ptr<View>>& subviews() const { return subviews_; }

    // The window the view is shown in (inherited from the superview when not set); may be null.
    Window* window() const;
    void setWindow(Window* window) { window_ = window; }

protected:
    Rect frame_;

private:
    View* superview_ = nullptr;
    Window* window_ = nullptr;
    std::vector<std::unique_ptr<View>> subviews_;
};

}  // namespace saverkit
