#include "ForeignWindow.h"

#include "HostError.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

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
template <typename Request>
bool withoutErrors(Display* display, Request request)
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
        XSelectInput(display_, id_, StructureNotifyMask);
        return true;
    });
    if (!exists) {
        XCloseDisplay(display_);
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%lx", windowId);
        throw UsageError(std::string("--window-id ") + hex + ": there is no such window");
    }
    size_ = QSize(attributes.width, attributes.height);
}

void ForeignWindow::startWatching()
{
    // After Qt has set up its own connection, whose handler this replaces for every Xlib one.
    XSetIOErrorHandler(connectionLost);
    notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ForeignWindow::readEvents);
    readEvents();  // what arrived while we were setting up
}

ForeignWindow::~ForeignWindow()
{
    delete notifier_;
    XCloseDisplay(display_);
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
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == id_) {
            emit gone();
        }
    }
}
