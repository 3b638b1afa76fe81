#include "ForeignWindow.h"

#include "HostError.h"
#include "ViewPicture.h"

#include <QRect>
#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <unistd.h>

using namespace saverkit;

namespace {

// Requests about a window that does not (or no longer) exists fail with BadWindow; the
// default handler would end the process.
int xErrors = 0;
int countError(Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

// Runs `request` and waits for its reply or error; true when the server reported no error.
template<typename Request> bool withoutErrors(Display* display, Request request)
{
    XSync(display, False);
    xErrors = 0;
    XErrorHandler previous = XSetErrorHandler(countError);
    const bool ok = request() && (XSync(display, False), xErrors == 0);
    XSetErrorHandler(previous);
    return ok;
}

// Xlib ends the process when the connection breaks (the X server went away); say so in one
// line rather than Xlib's three.
int connectionLost(Display*)
{
    static const char line[] = "saverhost: the X11 display went away\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    _exit(1);
}

}  // namespace

unsigned long parseWindowId(const std::string& option, const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    const unsigned long long id = std::strtoull(text.c_str(), &end, 0);
    // X resource ids have 29 bits; 0 is "no window".
    if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || id == 0 || id > 0x1fffffffULL)
        throw UsageError(option + " wants an X11 window id, like 0x2a00007, not " + inQuotes(text));
    return static_cast<unsigned long>(id);
}

ForeignWindow::ForeignWindow(unsigned long windowId) : id_(windowId)
{
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        throw UsageError("--window-id needs an X11 display, and none could be opened");
    XWindowAttributes attributes{};
    const bool exists = withoutErrors(display_, [&] {
        if (!XGetWindowAttributes(display_, id_, &attributes))
            return false;
        XSelectInput(display_, id_, StructureNotifyMask | ExposureMask);
        return true;
    });
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", windowId);
    if (!exists) {
        XCloseDisplay(display_);
        throw UsageError(std::string("--window-id ") + hex + ": there is no such window");
    }
    // Our pictures are 0x00RRGGBB words; windows of other visuals would need a conversion that
    // no locker has asked for.
    const Visual* visual = attributes.visual;
    if ((attributes.depth != 24 && attributes.depth != 32) || visual->c_class != TrueColor
        || visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 || visual->blue_mask != 0xff) {
        XCloseDisplay(display_);
        throw UsageError(std::string("--window-id ") + hex + ": the window's pixels are not 24-bit true colour");
    }
    visual_ = attributes.visual;
    depth_ = attributes.depth;
    gc_ = XCreateGC(display_, id_, 0, nullptr);
    size_ = QSize(attributes.width, attributes.height);
}

void ForeignWindow::startWatching()
{
    // These handlers are process-wide, for every Xlib connection. A window that vanishes
    // between two frames makes a drawing request fail: that is no reason to end (its
    // DestroyNotify follows).
    XSetIOErrorHandler(connectionLost);
    XSetErrorHandler(countError);
    notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ForeignWindow::readEvents);
    readEvents();  // what arrived while we were setting up
}

ForeignWindow::~ForeignWindow()
{
    delete notifier_;
    XFreeGC(display_, gc_);
    XCloseDisplay(display_);
}

void ForeignWindow::present(const ViewPicture& picture, const std::vector<PixelRect>& rectangles)
{
    if (picture.isNull() || rectangles.empty() || gone_)
        return;
    // The image borrows the picture's pixels; XPutImage converts them to the server's byte order.
    XImage* image = XCreateImage(display_, static_cast<Visual*>(visual_), unsigned(depth_), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<std::uint32_t*>(picture.pixels)),
                                 unsigned(picture.width), unsigned(picture.height), 32, picture.stride);
    if (!image)
        return;
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    const QRect bounds = QRect(0, 0, picture.width, picture.height).intersected(QRect(QPoint(), size_));
    for (const PixelRect& r : rectangles) {
        const QRect area = QRect(r.x, r.y, r.width, r.height).intersected(bounds);
        if (!area.isEmpty())
            XPutImage(display_, id_, gc_, image, area.x(), area.y(), area.x(), area.y(), unsigned(area.width()),
                      unsigned(area.height()));
    }
    image->data = nullptr;  // the picture's, not Xlib's to free
    XDestroyImage(image);
    XFlush(display_);
}

void ForeignWindow::ringBell()
{
    XBell(display_, 0);
    XFlush(display_);
}

void ForeignWindow::readEvents()
{
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == id_) {
            const QSize size(event.xconfigure.width, event.xconfigure.height);
            if (size != size_) {
                size_ = size;
                emit resized(size);
            }
        } else if (event.type == Expose && event.xexpose.window == id_ && event.xexpose.count == 0) {
            emit exposed();
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == id_) {
            gone_ = true;
            emit gone();
        }
    }
}
