/*
 * Connects to the compositor, keeps its list of globals and pumps its events through Qt's loop.
 * One blocking roundtrip in the constructor fills the list; from then on a read notifier and the
 * dispatcher's aboutToBlock signal drive the work. Reading only queues events, and
 * dispatchAndFlush runs their handlers and then sends what those queued. Failures on these paths
 * go through checkError, which sets lost_ and emits lost a single time, after which reading,
 * dispatching and roundtrips return early.
 */
#include "WaylandConnection.h"

#include "HostError.h"
#include "WaylandSessionClaim.h"

#include <QAbstractEventDispatcher>

#include <wayland-client.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::string displayName()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name && *name ? name : "wayland-0";
}

}  // namespace

WaylandConnection::WaylandConnection() : name_(displayName()), socket_(waylandSocketPath())
{
    display_ = wl_display_connect(nullptr);
    if (!display_)
        throw CommandFailure("cannot connect to the Wayland display " + inQuotes(name_) + " (no compositor answers at "
                             + socket_ + ": " + std::strerror(errno) + ")");
    // Static because libwayland keeps the pointer to the listener rather than a copy of it.
    static const wl_registry_listener listener{onGlobal, onGlobalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
    // The compositor announces its globals before it answers the roundtrip, so find() and bind()
    // work as soon as the constructor returns. The destructor does not run when a constructor
    // throws, hence the cleanup by hand below.
    if (wl_display_roundtrip(display_) < 0) {
        wl_registry_destroy(registry_);
        wl_display_disconnect(display_);
        throw CommandFailure("the Wayland compositor of " + inQuotes(name_) + " closed the connection");
    }
    readable_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    connect(readable_.get(), &QSocketNotifier::activated, this, &WaylandConnection::readAndDispatch);
    // Only while the socket's buffer is full: then what is left goes out once it drains.
    writable_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Write);
    writable_->setEnabled(false);
    connect(writable_.get(), &QSocketNotifier::activated, this, &WaylandConnection::dispatchAndFlush);
    // Requests made by the daemon's handlers, and events read along with a roundtrip's reply,
    // are handled and sent before every sleep.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &WaylandConnection::dispatchAndFlush);
}

WaylandConnection::~WaylandConnection()
{
    // The notifiers watch the display's descriptor, so they go before the disconnect closes it.
    readable_.reset();
    writable_.reset();
    wl_registry_destroy(registry_);
    // Disconnecting does not send what is still queued, so the last requests are flushed first.
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

std::uint32_t WaylandConnection::find(const char* interface) const
{
    for (const auto& [name, global] : globals_)
        if (global.interface == interface)
            return name;
    return 0;
}

void* WaylandConnection::bind(std::uint32_t name, const wl_interface* interface, std::uint32_t version) const
{
    const auto global = globals_.find(name);
    if (global == globals_.end())
        return nullptr;
    // Asked for version 4, a compositor offering 6 gives 4 and one offering 3 gives 3; binding
    // above the offered version would be a protocol error.
    return wl_registry_bind(registry_, name, interface, std::min(version, global->second.version));
}

bool WaylandConnection::roundtrip()
{
    if (lost_)
        return false;
    if (wl_display_roundtrip(display_) < 0)
        return !checkError();
    return true;
}

void WaylandConnection::readAndDispatch()
{
    if (lost_)
        return;
    // This thread alone reads the connection, so nothing can come between preparing and reading.
    while (wl_display_prepare_read(display_) != 0) {
        // Preparing to read fails while events are still queued, so they are dispatched until the
        // queue is empty.
        if (wl_display_dispatch_pending(display_) < 0) {
            checkError();
            return;
        }
    }
    if (wl_display_read_events(display_) < 0 && errno != EAGAIN) {
        checkError();
        return;
    }
    dispatchAndFlush();
}

void WaylandConnection::dispatchAndFlush()
{
    if (lost_)
        return;
    if (wl_display_dispatch_pending(display_) < 0) {
        checkError();
        return;
    }
    const int sent = wl_display_flush(display_);
    writable_->setEnabled(sent < 0 && errno == EAGAIN);
    if (sent < 0 && errno != EAGAIN)
        checkError();
}

bool WaylandConnection::checkError()
{
    const int error = wl_display_get_error(display_);
    if (error == 0 && !lost_)
        return false;
    // Set before the signal, so a handler that calls roundtrip() gets false at once. The notifiers
    // are disabled because a closed socket stays ready and would wake the loop without end.
    if (!lost_) {
        lost_ = true;
        readable_->setEnabled(false);
        writable_->setEnabled(false);
        std::string why = error == EPROTO ? "sent a protocol error" : "closed the connection";
        if (error != EPROTO && error != EPIPE && error != ECONNRESET)
            why += std::string(" (") + std::strerror(error) + ")";
        emit lost(why);
    }
    return true;
}

void WaylandConnection::onGlobal(void* data, wl_registry*, std::uint32_t name, const char* interface,
                                 std::uint32_t version)
{
    auto* self = static_cast<WaylandConnection*>(data);
    self->globals_[name] = Global{interface, version};
    emit self->globalAdded(name, interface);
}

void WaylandConnection::onGlobalRemove(void* data, wl_registry*, std::uint32_t name)
{
    auto* self = static_cast<WaylandConnection*>(data);
    const auto global = self->globals_.find(name);
    if (global == self->globals_.end())
        return;
    // Copied because the erase destroys the original; receivers of the signal then see globals()
    // without the entry.
    const std::string interface = global->second.interface;
    self->globals_.erase(global);
    emit self->globalRemoved(name, interface);
}
