/*
 * Puts a black full-screen surface on each output and follows the keyboard's focus among them.
 * show() creates a Surface for each known output, and the connection's globalAdded and
 * globalRemoved signals keep the set current while the cover is up. A Surface first commits
 * without a buffer, and gets its pixels only when the compositor's configure event is dispatched,
 * so show() returns before anything is visible. The seat's listener obtains the keyboard, whose
 * enter and leave events maintain focused_ and focusedSinceRaise_, the two fields behind
 * keyboardTaken().
 */
#include "WaylandCover.h"

#include "WaylandConnection.h"

#include "xdg-shell-client-protocol.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

// An opaque black buffer of this size: a fresh memory file is all zeros, XRGB black.
wl_buffer* blackBuffer(wl_shm* shm, int width, int height)
{
    // Four bytes a pixel: at 1920 by 1080 a row takes 7680 bytes and the whole file 8294400.
    const int stride = width * 4;
    const int fd = memfd_create("saverhost-cover", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    wl_buffer* buffer = nullptr;
    if (ftruncate(fd, off_t(stride) * height) == 0) {
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, stride * height);
        buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
        // The buffer keeps the pool's memory alive, so the pool can go at once.
        wl_shm_pool_destroy(pool);
    }
    // libwayland duplicates the descriptor when it queues the request, so this one can be closed
    // before anything is flushed.
    close(fd);
    return buffer;
}

// A client that leaves pings unanswered may be treated as hung by the compositor.
void onPing(void*, xdg_wm_base* base, std::uint32_t serial)
{
    xdg_wm_base_pong(base, serial);
}

const xdg_wm_base_listener baseListener{onPing};

// Of the keyboard only where its focus is; keys reach the daemon through the idle protocol.
void onKeymap(void*, wl_keyboard*, std::uint32_t, int fd, std::uint32_t)
{
    // The descriptor belongs to the receiver, so it is closed even though the keymap is not used;
    // otherwise one would leak with each keymap event.
    close(fd);
}
void onEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*)
{
    static_cast<WaylandCover*>(data)->keyboardEntered(surface);
}
void onLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface)
{
    static_cast<WaylandCover*>(data)->keyboardLeft(surface);
}
void onKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t)
{
}
void onModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t)
{
}

// The seat is bound at version 1 and its keyboard inherits that, so the repeat event in the last
// slot, added in a later version, never comes.
const wl_keyboard_listener keyboardListener{onKeymap, onEnter, onLeave, onKey, onModifiers, nullptr};

// A keyboard may be asked for only once the seat says it has one.
void onCapabilities(void* data, wl_seat*, std::uint32_t capabilities)
{
    static_cast<WaylandCover*>(data)->keyboardOffered((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0);
}

// The empty slot is the seat's name event, which version 1 does not have.
const wl_seat_listener seatListener{onCapabilities, nullptr};

}  // namespace

// One output's cover. It owns the output proxy and the shell objects, while shm is borrowed from
// WaylandCover. The listeners hold its address, so it must not be copied or moved; the map keeps
// it behind a unique_ptr.
struct WaylandCover::Surface {
    Surface(wl_compositor* compositor, xdg_wm_base* base, wl_shm* shm, wl_output* output)
        : shm(shm), output(output), surface(wl_compositor_create_surface(compositor)),
          xdgSurface(xdg_wm_base_get_xdg_surface(base, surface)), toplevel(xdg_surface_get_toplevel(xdgSurface))
    {
        static const xdg_surface_listener surfaceListener{onConfigure};
        // Bound at version 1: the later events (bounds, capabilities) never come.
        static const xdg_toplevel_listener toplevelListener{onToplevelConfigure, onClose, nullptr, nullptr};
        xdg_surface_add_listener(xdgSurface, &surfaceListener, this);
        xdg_toplevel_add_listener(toplevel, &toplevelListener, this);
        xdg_toplevel_set_title(toplevel, "saverhost");
        xdg_toplevel_set_app_id(toplevel, "saverhost-cover");
        xdg_toplevel_set_fullscreen(toplevel, output);
        // The first commit has no buffer: the compositor answers with the output's size.
        wl_surface_commit(surface);
    }
    ~Surface()
    {
        // xdg-shell wants the role object destroyed before its xdg_surface, and that before the
        // wl_surface.
        xdg_toplevel_destroy(toplevel);
        xdg_surface_destroy(xdgSurface);
        wl_surface_destroy(surface);
        if (buffer)
            wl_buffer_destroy(buffer);
        wl_output_destroy(output);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    static void onToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*)
    {
        auto* self = static_cast<Surface*>(data);
        // Only remembered here: the size takes effect with the xdg_surface configure event that
        // closes the sequence.
        self->pendingWidth = width;
        self->pendingHeight = height;
    }
    // A request to close is ignored; the cover stays until hide() or until its output goes.
    static void onClose(void*, xdg_toplevel*) {}
    static void onConfigure(void* data, xdg_surface* xdgSurface, std::uint32_t serial)
    {
        auto* self = static_cast<Surface*>(data);
        // The acknowledgement must precede the commit that answers this configure event.
        xdg_surface_ack_configure(xdgSurface, serial);
        // A compositor that leaves the size to us gets a small surface it scales to full screen.
        const int width = self->pendingWidth > 0 ? self->pendingWidth : 64;
        const int height = self->pendingHeight > 0 ? self->pendingHeight : 64;
        // A repeated configure with the same size, such as one after raise(), reuses the buffer.
        // Going from 1920 by 1080 to 1280 by 720 makes a new one.
        if (!self->buffer || width != self->width || height != self->height) {
            if (self->buffer)
                wl_buffer_destroy(self->buffer);
            self->buffer = blackBuffer(self->shm, width, height);
            self->width = width;
            self->height = height;
        }
        wl_surface_attach(self->surface, self->buffer, 0, 0);
        wl_surface_damage(self->surface, 0, 0, width, height);
        wl_surface_commit(self->surface);
    }

    wl_shm* shm;
    wl_output* output;
    wl_surface* surface;
    xdg_surface* xdgSurface;
    xdg_toplevel* toplevel;
    wl_buffer* buffer = nullptr;
    int width = 0, height = 0;
    int pendingWidth = 0, pendingHeight = 0;
};

WaylandCover::WaylandCover(WaylandConnection& connection) : connection_(connection)
{
    // A missing global makes find() return 0 and bind() return null, which available() then
    // reports as false.
    compositor_ = static_cast<wl_compositor*>(
        connection.bind(connection.find(wl_compositor_interface.name), &wl_compositor_interface, 4));
    shm_ = static_cast<wl_shm*>(connection.bind(connection.find(wl_shm_interface.name), &wl_shm_interface, 1));
    base_ = static_cast<xdg_wm_base*>(
        connection.bind(connection.find(xdg_wm_base_interface.name), &xdg_wm_base_interface, 1));
    if (base_)
        xdg_wm_base_add_listener(base_, &baseListener, nullptr);
    seat_ = static_cast<wl_seat*>(connection.bind(connection.find(wl_seat_interface.name), &wl_seat_interface, 1));
    if (seat_)
        wl_seat_add_listener(seat_, &seatListener, this);
    connect(&connection, &WaylandConnection::globalAdded, this,
            [this](std::uint32_t name, const std::string& interface) {
                if (shown_ && interface == wl_output_interface.name)
                    addOutput(name);
            });
    connect(&connection, &WaylandConnection::globalRemoved, this, [this](std::uint32_t name, const std::string&) {
        // The signal comes for globals of other interfaces too; only names of covered outputs are
        // keys here.
        const auto surface = surfaces_.find(name);
        if (surface == surfaces_.end())
            return;
        // Cleared before the erase destroys the surface, so that focused_ does not dangle.
        if (surface->second->surface == focused_)
            focused_ = nullptr;
        surfaces_.erase(surface);
    });
}

WaylandCover::~WaylandCover()
{
    // The surfaces go first, since destroying xdg_wm_base while xdg_surfaces made from it still
    // exist is a protocol error.
    surfaces_.clear();
    if (keyboard_)
        wl_keyboard_destroy(keyboard_);
    if (seat_)
        wl_seat_destroy(seat_);
    if (base_)
        xdg_wm_base_destroy(base_);
    if (shm_)
        wl_shm_destroy(shm_);
    if (compositor_)
        wl_compositor_destroy(compositor_);
}

void WaylandCover::show()
{
    if (shown_ || !available())
        return;
    shown_ = true;
    for (const auto& [name, global] : connection_.globals())
        if (global.interface == wl_output_interface.name)
            addOutput(name);
}

void WaylandCover::hide()
{
    shown_ = false;
    surfaces_.clear();
    focused_ = nullptr;
    focusedSinceRaise_ = false;
}

void WaylandCover::keyboardOffered(bool offered)
{
    // The seat may repeat its capabilities; a keyboard already obtained is kept, so that only one
    // reports focus.
    if (offered && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &keyboardListener, this);
    } else if (!offered && keyboard_) {
        wl_keyboard_destroy(keyboard_);
        keyboard_ = nullptr;
        focused_ = nullptr;
    }
}

void WaylandCover::keyboardLeft(wl_surface* surface)
{
    if (surface == focused_)
        focused_ = nullptr;
}

void WaylandCover::raise()
{
    // If the cover has the focus now, its loss alone makes keyboardTaken() true. If it does not,
    // the cover must first gain the focus and then lose it, so a focus lost before this call does
    // not count.
    focusedSinceRaise_ = focused_ != nullptr;
    for (const auto& [name, surface] : surfaces_) {
        xdg_toplevel_set_fullscreen(surface->toplevel, surface->output);
        wl_surface_commit(surface->surface);
    }
}

void WaylandCover::addOutput(std::uint32_t name)
{
    // Each Surface gets a binding of its own, which its destructor releases. bind() gives null
    // when the output's name is no longer known.
    auto* output = static_cast<wl_output*>(connection_.bind(name, &wl_output_interface, 1));
    if (output)
        surfaces_[name] = std::make_unique<Surface>(compositor_, base_, shm_, output);
}
