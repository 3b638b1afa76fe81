/*
 * Owns an Xlib connection and feeds it from Qt's event loop. Both constructors end in watch(),
 * which installs the process-wide Xlib error handlers and has dispatchPending() run when the
 * socket is readable and before the loop sleeps. A lost server runs the stored handler, prints
 * lostLine and ends the process.
 */
#include "XConnection.h"

#include "HostError.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <X11/Xlib.h>

#include <cstring>
#include <unistd.h>

namespace {

std::function<void()>& lostHandler()
{
    static std::function<void()> handler;
    return handler;
}

const char* lostLine = "saverhost: the X11 display went away; the daemon ends\n";

int connectionLost(Display*)
{
    // Calling an empty std::function would throw.
    if (lostHandler())
        lostHandler()();
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, lostLine, std::strlen(lostLine));
    // Leaves without destructors or exit handlers, which could use the dead connection again.
    _exit(1);
}

// Replaces Xlib's default handler, which would end the process at the first failed request.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

XConnection::XConnection()
{
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
        const char* name = XDisplayName(nullptr);
        throw CommandFailure("cannot open the X11 display " + inQuotes(name ? name : ""));
    }
    watch();
}

// The destructor closes this display too, so the caller must not. The line is kept as a pointer
// and must stay valid until the process ends.
XConnection::XConnection(Display* opened, const char* line) : display_(opened)
{
    lostLine = line;
    watch();
}

void XConnection::watch()
{
    XSetIOErrorHandler(connectionLost);
    XSetErrorHandler(ignoreError);
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &XConnection::dispatchPending);
    // Replies to our own requests can bring events into Xlib's queue without the socket
    // becoming readable again; look there, and send what is buffered, before every sleep.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &XConnection::dispatchPending);
}

XConnection::~XConnection()
{
    // The notifier goes first, while its socket is still open.
    notifier_.reset();
    XCloseDisplay(display_);
}

unsigned long XConnection::root() const
{
    return DefaultRootWindow(display_);
}

std::string XConnection::name() const
{
    return DisplayString(display_);
}

void XConnection::addEventHandler(std::function<void(XEvent&)> handler)
{
    handlers_.push_back(std::move(handler));
}

void XConnection::setConnectionLostHandler(std::function<void()> handler)
{
    lostHandler() = std::move(handler);
}

void XConnection::dispatchPending()
{
    // XPending sends the buffered requests and reads what has arrived without waiting; XNextEvent
    // would block on an empty queue.
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        for (const auto& handler : handlers_)
            handler(event);
    }
}
