// The least a program must do to show Crawlgrid live: the view draws its frame into its canvas,
// the damaged rectangles are copied into one MIT-SHM segment and put to a window covering the
// screen, one put each, 30 times a second, each frame waiting for the server to have read the
// last. The baseline of saverhost's live run in bench_release.
//
//   bare_presenter CONFIG_DIR      (on $DISPLAY, until SIGTERM)
#include "FrameDriver.h"
#include "LoadedBundle.h"
#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/host/HostServices.h>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/ipc.h>
#include <sys/shm.h>

using namespace saverkit;

namespace {
// The program makes its X window and shared segment first, then runs one loop until the SIGTERM
// handler sets `stopped`. A turn of the loop ticks the driver, takes the canvas's damage, waits
// until the server is done with the segment, copies and puts the rectangles, then sleeps to a
// fixed deadline. `putPending` carries the state between turns: while it is true the server may
// still be reading the segment, so nothing may be written there.
volatile std::sig_atomic_t stopped = 0;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_presenter CONFIG_DIR\n");
        return 2;
    }
    std::signal(SIGTERM, [](int) { stopped = 1; });
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const int width = screen->width_in_pixels, height = screen->height_in_pixels;

    const xcb_window_t window = xcb_generate_id(connection);
    // The values follow the order of the mask's bits, lowest first: 1 goes to override-redirect,
    // which keeps a window manager from placing or framing the window, and the second to the event
    // mask.
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, std::uint16_t(width),
                      std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    // An image put to a window that is not yet viewable is lost, so drawing waits for the first
    // Expose. A null event means the connection broke, and ends the wait too.
    for (xcb_generic_event_t* event; (event = xcb_wait_for_event(connection));) {
        const bool exposed = (event->response_type & 0x7f) == XCB_EXPOSE;
        std::free(event);
        if (exposed)
            break;
    }
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, window, 0, nullptr);

    const std::size_t stride = std::size_t(width) * 4;
    const int segmentId = shmget(IPC_PRIVATE, stride * std::size_t(height), IPC_CREAT | 0600);
    auto* segment = static_cast<unsigned char*>(shmat(segmentId, nullptr, 0));
    const xcb_shm_seg_t serverSegment = xcb_generate_id(connection);
    xcb_shm_attach(connection, serverSegment, std::uint32_t(segmentId), 1);
    // A round trip: the server has attached the segment before it is marked for removal.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // The segment lives on until its last user detaches, so none is left behind however the
    // program ends.
    shmctl(segmentId, IPC_RMID, nullptr);
    // The server assigns extension event codes at run time, hence the sum.
    const std::uint8_t completion = xcb_get_extension_data(connection, &xcb_shm_id)->first_event + XCB_SHM_COMPLETION;

    HostServices::setConfigDirectory(argv[1]);
    srandom(1);
    HostServices::useLiveClock();
    LoadedBundle bundle(findBundle("crawlgrid"));
    FrameDriver driver(bundle, makeRect(0, 0, width, height), false, nullptr);
    Canvas& canvas = *driver.view().canvas();
    driver.start();

    std::vector<PixelRect> damage;
    bool putPending = false;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!stopped) {
        driver.tick();
        canvas.takeDamage(damage);
        // Only the copy below needs the segment free, so the frame is drawn before this wait and
        // overlaps the server's reading.
        while (putPending) {
            xcb_generic_event_t* event = xcb_wait_for_event(connection);
            if (!event)
                return 1;
            putPending = (event->response_type & 0x7f) != completion;
            std::free(event);
        }
        for (std::size_t i = 0; i < damage.size(); ++i) {
            const PixelRect& r = damage[i];
            for (int y = r.y; y < r.y + r.height; ++y)
                std::memcpy(segment + stride * std::size_t(y) + std::size_t(r.x) * 4, canvas.row(y) + r.x,
                            std::size_t(r.width) * 4);
            // The server handles requests in order, so only the last put asks for a completion
            // event: of three rectangles, the third's event covers all. With no damage nothing is
            // put, and the next frame doesn't wait.
            const bool last = i + 1 == damage.size();
            xcb_shm_put_image(connection, window, gc, std::uint16_t(width), std::uint16_t(height), std::int16_t(r.x),
                              std::int16_t(r.y), std::uint16_t(r.width), std::uint16_t(r.height), std::int16_t(r.x),
                              std::int16_t(r.y), screen->root_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, last, serverSegment, 0);
            putPending = putPending || last;
        }
        xcb_flush(connection);
        // The deadline advances from itself, not from the present time, so delays don't add up.
        // One carry is enough: 980,000,000 + 33,333,333 becomes 13,333,333 in the next second.
        next.tv_nsec += 1000000000L / 30;
        if (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        // SIGTERM interrupts this sleep, so the loop ends promptly and the program returns 0,
        // which BenchRelease requires for a figure.
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    xcb_disconnect(connection);
    shmdt(segment);
    return 0;
}
