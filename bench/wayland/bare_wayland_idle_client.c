/* A bare Wayland idle client, the daemon's baseline: it waits on the compositor's idle
 * protocol (org_kde_kwin_idle) for the timeout its argument gives in milliseconds, then maps
 * one black full-screen surface; at the next input ("resumed") it unmaps it again. */
#define _GNU_SOURCE /* memfd_create */
#include "idle-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

/* Runs as a chain of Wayland callbacks that share these file-scope pointers, since the listeners
   are registered with NULL data. main binds the globals, registers the idle timeout and then only
   dispatches events. onIdle creates the surface and its roles, the configure events that follow
   set the size and attach the buffer, and onResumed destroys all of it, so the cycle can repeat. */
static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct wl_seat* seat;
static struct xdg_wm_base* base;
static struct org_kde_kwin_idle* idle;
static struct wl_surface* surface;
static struct xdg_surface* xdg;
static struct xdg_toplevel* toplevel;
static struct wl_buffer* buffer;
static int width, height;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    (void)data, (void)version;
    /* A global that is not announced leaves its pointer null, which main checks after the
       roundtrip. */
    if (!strcmp(interface, wl_compositor_interface.name))
        compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    else if (!strcmp(interface, wl_shm_interface.name))
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (!strcmp(interface, wl_seat_interface.name))
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (!strcmp(interface, xdg_wm_base_interface.name))
        base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
    else if (!strcmp(interface, org_kde_kwin_idle_interface.name))
        idle = wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1);
}

static void globalRemove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data, (void)registry, (void)name;
}

static void ping(void* data, struct xdg_wm_base* wmBase, uint32_t serial)
{
    (void)data;
    /* The compositor may treat a client that leaves pings unanswered as unresponsive. */
    xdg_wm_base_pong(wmBase, serial);
}

static void toplevelConfigure(void* data, struct xdg_toplevel* t, int32_t w, int32_t h, struct wl_array* states)
{
    (void)data, (void)t, (void)states;
    /* A zero size means the compositor leaves the choice to the client, so 64 stands in. This
       event comes before the xdg_surface configure that uses the size. */
    width = w > 0 ? w : 64;
    height = h > 0 ? h : 64;
}

static void toplevelClose(void* data, struct xdg_toplevel* t)
{
    (void)data, (void)t;
}

static void surfaceConfigure(void* data, struct xdg_surface* s, uint32_t serial)
{
    (void)data;
    /* The configure has to be acknowledged before the commit that answers it. */
    xdg_surface_ack_configure(s, serial);
    if (!buffer) {
        int fd = memfd_create("black", MFD_CLOEXEC);
        /* The bytes ftruncate adds read as zero, which is black in XRGB8888, so nothing has to be
           mapped or drawn. At 320 x 240 that is 307200 bytes, with rows of 1280. */
        if (ftruncate(fd, (off_t)width * height * 4) != 0)
            exit(1);
        struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, width * height * 4);
        buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
        /* The buffer keeps the pool's memory alive, so the pool and the descriptor can both go
           now. */
        wl_shm_pool_destroy(pool);
        close(fd);
    }
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, width, height);
    wl_surface_commit(surface);
}

static const struct xdg_wm_base_listener baseListener = {ping};
static const struct xdg_toplevel_listener toplevelListener = {toplevelConfigure, toplevelClose, NULL, NULL};
static const struct xdg_surface_listener surfaceListener = {surfaceConfigure};

static void onIdle(void* data, struct org_kde_kwin_idle_timeout* timeout)
{
    (void)data, (void)timeout;
    surface = wl_compositor_create_surface(compositor);
    xdg = xdg_wm_base_get_xdg_surface(base, surface);
    toplevel = xdg_surface_get_toplevel(xdg);
    xdg_surface_add_listener(xdg, &surfaceListener, NULL);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, NULL);
    xdg_toplevel_set_fullscreen(toplevel, NULL);
    /* This commit carries no buffer: xdg-shell wants it first, to prompt the configure in which
       surfaceConfigure attaches one. */
    wl_surface_commit(surface);
}

static void onResumed(void* data, struct org_kde_kwin_idle_timeout* timeout)
{
    (void)data, (void)timeout;
    /* The role objects go before the surface they were made from, as xdg-shell requires. */
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(xdg);
    wl_surface_destroy(surface);
    if (buffer)
        wl_buffer_destroy(buffer);
    /* Makes the next idle period allocate a fresh buffer at the size configured then. */
    buffer = NULL;
}

static const struct org_kde_kwin_idle_timeout_listener idleListener = {onIdle, onResumed};

int main(int argc, char** argv)
{
    struct wl_display* display = wl_display_connect(NULL);
    if (!display || argc < 2)
        return 1;
    static const struct wl_registry_listener registryListener = {global, globalRemove};
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, NULL);
    /* Waits until the registry's announcements have run through global, so the check below sees
       what was bound. */
    wl_display_roundtrip(display);
    if (!compositor || !shm || !seat || !base || !idle)
        return 1;
    xdg_wm_base_add_listener(base, &baseListener, NULL);
    struct org_kde_kwin_idle_timeout* timeout = org_kde_kwin_idle_get_idle_timeout(idle, seat, (uint32_t)atoi(argv[1]));
    org_kde_kwin_idle_timeout_add_listener(timeout, &idleListener, NULL);
    /* Blocks for events and runs the callbacks; ends when the connection fails. */
    while (wl_display_dispatch(display) >= 0) {}
    return 0;
}
