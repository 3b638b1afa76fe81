#pragma once

#include <saverkit/PixelTarget.h>

#include <QObject>
#include <QSize>

#include <functional>
#include <vector>

struct ViewPicture;
class QSocketNotifier;
struct _XDisplay;
struct _XGC;

// A window of another client, handed to us by id (a screen locker's). Watched and drawn on a
// connection of our own: the window tree is the locker's, so we make no window in it and send
// no window-manager message about it; its resizes, exposures and its destruction reach us.
class ForeignWindow : public QObject {
    Q_OBJECT
public:
    // Throws UsageError when there is no display, no such window, or a window whose pixels are
    // not 24-bit true colour. Needs no application object, so a bad id is reported before Qt
    // starts.
    explicit ForeignWindow(unsigned long windowId);
    ~ForeignWindow() override;

    // Starts reporting resized() and gone(); needs the application object.
    void startWatching();

    unsigned long id() const { return id_; }
    QSize size() const { return size_; }  // in device pixels

    // Copies these rectangles of `picture` (one pixel per window pixel) into the window.
    void present(const ViewPicture& picture, const std::vector<saverkit::PixelRect>& rectangles);
    // Sounds the bell of the window's display.
    void ringBell();

signals:
    void resized(QSize size);
    void exposed();  // the window's content was lost: present the whole picture again
    void gone();

private:
    void readEvents();

    unsigned long id_;
    QSize size_;
    _XDisplay* display_ = nullptr;
    _XGC* gc_ = nullptr;
    void* visual_ = nullptr;
    int depth_ = 0;
    bool gone_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

// Parses a window id as lockers pass it: decimal or 0x-prefixed hexadecimal.
unsigned long parseWindowId(const std::string& option, const std::string& text);
