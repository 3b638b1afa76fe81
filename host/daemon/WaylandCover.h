#pragma once

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>

class WaylandConnection;
struct wl_compositor;
struct wl_keyboard;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct xdg_wm_base;

// Black full-screen surfaces, one on each output, from the daemon's own connection: what the
// screen shows from the first instant of the saver, while a saver child starts, after one died
// and once the outputs are blanked. The saver child's surfaces, mapped later, come above them.
// Outputs that the compositor adds or withdraws while they are up gain or lose theirs.
class WaylandCover : public QObject {
    Q_OBJECT
public:
    explicit WaylandCover(WaylandConnection& connection);
    ~WaylandCover() override;

    // False when the compositor lacks what it takes (xdg_wm_base, wl_shm).
    bool available() const { return base_ && shm_ && compositor_; }
    void show();
    void hide();
    bool shown() const { return shown_; }
    // Asks for full screen again on every output: a compositor that let a later full-screen
    // surface (the saver's) take the output's place may have moved the cover aside.
    void raise();
    // Whether the cover had the keyboard's focus since it was last raised and another client
    // has taken it since.
    bool keyboardTaken() const { return focusedSinceRaise_ && !focused_; }

    // The seat telling whether it has a keyboard, and the keyboard where its focus went.
    void keyboardOffered(bool offered);
    void keyboardEntered(wl_surface* surface)
    {
        focused_ = surface;
        focusedSinceRaise_ = true;
    }
    void keyboardLeft(wl_surface* surface);

    struct Surface;

private:
    void addOutput(std::uint32_t name);

    WaylandConnection& connection_;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* base_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_surface* focused_ = nullptr;
    bool focusedSinceRaise_ = false;
    bool shown_ = false;
    std::map<std::uint32_t, std::unique_ptr<Surface>> surfaces_;  // by the output's global name
};
