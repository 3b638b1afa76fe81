#pragma once

#include <saverkit/PixelTarget.h>

#include <memory>
#include <vector>

namespace saverkit {
class Canvas;
}
struct _XDisplay;

// Shows rectangles of a canvas in an X window, on an X connection of its own so that nothing
// waits on the toolkit's, or on the caller's. Where the server has MIT-SHM, the rectangles are
// copied into a shared segment the server reads them from, from the second picture on; the
// first, and every one elsewhere, goes as plain image puts straight from the canvas's rows. No
// frame waits for a reply: the segment is only rewritten once the server has said it read the
// last put. Damage is merged into few rectangles first.
class X11Presenter {
public:
    // Null when the display cannot be opened, when file descriptors are scarce, or when the
    // window's pixels are not laid out as the canvas's (32-bit words of 8-bit red, green and
    // blue, in this machine's byte order).
    static std::unique_ptr<X11Presenter> create(const char* displayName, unsigned long window);
    // On the caller's connection, which must outlive the presenter; it leaves every event but
    // its own completions in the connection's queue, for the caller to read.
    static std::unique_ptr<X11Presenter> createOn(_XDisplay* display, unsigned long window);
    ~X11Presenter();
    X11Presenter(const X11Presenter&) = delete;
    X11Presenter& operator=(const X11Presenter&) = delete;

    // Whether windows of the display's default visual take the canvas's pixels as they are.
    static bool showsCanvasPixels(_XDisplay* display);

    // `damage` in the canvas's buffer rows, inside it.
    void present(const saverkit::Canvas& canvas, const std::vector<saverkit::PixelRect>& damage);
    bool usesSharedMemory() const;

    struct Impl;

private:
    explicit X11Presenter(std::unique_ptr<Impl> impl);
    static std::unique_ptr<X11Presenter> setUp(std::unique_ptr<Impl> impl, unsigned long window);
    std::unique_ptr<Impl> impl_;
};

// Merges rectangles in place where one covering both costs few more pixels than the two.
void mergeDamage(std::vector<saverkit::PixelRect>& rects);
