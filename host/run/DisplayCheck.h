#pragma once

#include <string>

struct _XDisplay;

// The display our windows go to, checked before anything draws, so that a missing one is one
// line of ours rather than a toolkit's abort. Chooses X11 when the Wayland display the
// environment names does not answer, and holds its X11 connection until whoever draws has one:
// an X server that resets when its last client leaves (Xvfb does) would reset in between and
// refuse the next.
class DisplayCheck {
public:
    // Throws UsageError when there is no display to draw on.
    DisplayCheck();
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // Whether the display is an X11 one, whose connection this check holds.
    bool onX11() const { return connection_ != nullptr; }
    _XDisplay* connection() const { return connection_; }
    // The connection, the caller's from now on; null when not on X11.
    _XDisplay* takeConnection();
    void closeConnection();
    // As the user knows it, for messages: "display :1", "Wayland display wayland-0".
    const std::string& displayName() const { return displayName_; }

private:
    std::string displayName_;
    _XDisplay* connection_ = nullptr;
};
