#pragma once

#include <saverkit/Geometry.h>

#include <vector>

namespace saverkit {

// A monitor as the window system reports it. The host registers the screens it knows
// (HostServices::setScreens).
class Screen {
public:
    Screen(int screenNumber, Rect frame, double devicePixelRatio = 1.0)
        : screenNumber_(screenNumber), frame_(frame), devicePixelRatio_(devicePixelRatio)
    {
    }

    // The number that identifies the screen to the window system (stable while it runs).
    int screenNumber() const { return screenNumber_; }
    Rect frame() const { return frame_; }
    double devicePixelRatio() const { return devicePixelRatio_; }

    // The primary screen, or null when the host registered none.
    static Screen* mainScreen();
    static const std::vector<Screen*>& screens();

private:
    int screenNumber_;
    Rect frame_;
    double devicePixelRatio_;
};

// The window a view is shown in: full-screen window, preview area, sheet.
class Window {
public:
    explicit Window(Screen* screen = nullptr) : screen_(screen) {}
    virtual ~Window() = default;
    Screen* screen() const { return screen_; }
    void setScreen(Screen* screen) { screen_ = screen; }

private:
    Screen* screen_;
};

}  // namespace saverkit
