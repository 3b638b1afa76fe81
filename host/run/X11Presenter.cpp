#include "X11Presenter.h"

#include <saverkit/host/Canvas.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>

using namespace saverkit;

namespace {

// Errors on a presenter's connection (a window that went away, a segment the server cannot
// attach) are expected and handled where they show; Xlib's default handler would end the
// process. Errors of every other connection go to the handler installed before.
std::vector<Display*>& presenterDisplays()
{
    static std::vector<Display*> displays;
    return displays;
}

XErrorHandler previousHandler = nullptr;
bool sawError = false;

int presenterErrorHandler(Display* display, XErrorEvent* event)
{
    const auto& displays = presenterDisplays();
    if (std::find(displays.begin(), displays.end(), display) != displays.end()) {
        sawError = true;
        return 0;
    }
    return previousHandler ? previousHandler(display, event) : 0;
}

void registerDisplay(Display* display)
{
    if (presenterDisplays().empty() && !previousHandler)
        previousHandler = XSetErrorHandler(presenterErrorHandler);
    presenterDisplays().push_back(display);
}

void unregisterDisplay(Display* display)
{
    auto& displays = presenterDisplays();
    displays.erase(std::remove(displays.begin(), displays.end(), display), displays.end());
}

// The canvas's pixels are 32-bit words 0xAARRGGBB in this machine's byte order; the window
// must take them as they are.
bool takesCanvasPixels(Display* display, const Visual* visual, int depth)
{
    if (!visual || visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 || visual->blue_mask != 0xff
        || (depth != 24 && depth != 32))
        return false;
    const int hostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    if (ImageByteOrder(display) != hostOrder)
        return false;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool words = false;
    for (int i = 0; i < count; ++i)
        words = words || (formats[i].depth == depth && formats[i].bits_per_pixel == 32);
    XFree(formats);
    return words;
}

}  // namespace

void mergeDamage(std::vector<PixelRect>& rects)
{
    // A put costs the server about as much as copying this many pixels more.
    constexpr long long kSlack = 1024;
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size();) {
                const PixelRect both = rects[i].united(rects[j]);
                if (both.area() <= rects[i].area() + rects[j].area() + kSlack) {
                    rects[i] = both;
                    rects[j] = rects.back();
                    rects.pop_back();
                    merged = true;
                } else {
                    ++j;
                }
            }
    }
}

struct X11Presenter::Impl {
    Display* display = nullptr;
    bool ownsDisplay = true;
    ::Window window = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    bool sharedMemory = false;
    int completionEvent = 0;

    // The shared segment, at least of the canvas's size: a smaller picture reuses it.
    XShmSegmentInfo segment{};
    std::size_t segmentBytes = 0;
    XImage* sharedImage = nullptr;
    bool putPending = false;
    unsigned long lastPut = 0;  // request number of the last put of a frame

    // Without shared memory: an image header over the canvas's own rows.
    XImage* canvasImage = nullptr;

    std::vector<PixelRect> rects;  // kept from frame to frame: no allocation per frame
    bool presentedOnce = false;    // the first picture has gone

    ~Impl()
    {
        if (!display)
            return;
        dropSegment();
        dropCanvasImage();
        if (gc)
            XFreeGC(display, gc);
        unregisterDisplay(display);
        if (ownsDisplay)
            XCloseDisplay(display);
    }

    void dropSegment()
    {
        if (!sharedImage)
            return;
        XShmDetach(display, &segment);
        XDestroyImage(sharedImage);  // frees the header only
        shmdt(segment.shmaddr);
        sharedImage = nullptr;
        segmentBytes = 0;
        putPending = false;
    }

    void dropCanvasImage()
    {
        if (!canvasImage)
            return;
        canvasImage->data = nullptr;  // the canvas's, not ours
        XDestroyImage(canvasImage);
        canvasImage = nullptr;
    }

    // An image of this size over the segment. A picture that outgrows the segment gets a new
    // one with room to grow, so that a window being resized makes a few segments, not one
    // per size; false (no shared memory from now on) when the server cannot attach it, as for
    // a client on another machine.
    bool fitSegment(int width, int height)
    {
        XImage* image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &segment, unsigned(width),
                                        unsigned(height));
        if (!image)
            return false;
        const std::size_t bytes = std::size_t(image->bytes_per_line) * unsigned(height);
        if (sharedImage && bytes <= segmentBytes) {
            image->data = segment.shmaddr;
            XDestroyImage(sharedImage);  // the header only: the segment stays
            sharedImage = image;
            return true;
        }
        const bool grown = sharedImage != nullptr;
        dropSegment();
        return makeSegment(image, bytes, grown ? bytes + bytes / 4 : bytes);
    }

    // A segment of `capacity` bytes for `image`, whose pixels take the first `bytes`.
    bool makeSegment(XImage* image, std::size_t bytes, std::size_t capacity)
    {
        segment.shmid = shmget(IPC_PRIVATE, capacity, IPC_CREAT | 0600);
        if (segment.shmid < 0) {
            XDestroyImage(image);
            return false;
        }
        segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        segment.readOnly = True;
        // Marked for removal at once, so that the kernel frees it with its last user, even when
        // this process is killed before the server has it. Linux lets the server attach a
        // segment so marked while this process holds it.
        shmctl(segment.shmid, IPC_RMID, nullptr);
        if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
            XDestroyImage(image);
            return false;
        }
        // Its pages in one call rather than a fault each as the first frame is copied in (a
        // kernel without the call leaves them to the faults).
        madvise(segment.shmaddr, bytes, MADV_POPULATE_WRITE);
        sawError = false;
        const bool attached = XShmAttach(display, &segment);
        XSync(display, False);  // once per segment: whether the server took it
        if (!attached || sawError) {
            shmdt(segment.shmaddr);
            XDestroyImage(image);
            return false;
        }
        sharedImage = image;
        segmentBytes = capacity;
        return true;
    }

    // The server reads the segment while it handles a put: the segment is rewritten only once
    // it has handled the last one, which it says with a completion event (or, when the put
    // failed, with an error in its place). Bounded, should the server stall.
    void waitForLastPut()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (putPending) {
            // Only completions: on a shared connection the other events are its owner's.
            for (XEvent event; XCheckTypedEvent(display, completionEvent, &event);)
                putPending = false;
            if (!putPending || LastKnownRequestProcessed(display) >= lastPut)
                break;
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, int(left.count()));
        }
        putPending = false;
    }

    void presentShared(const Canvas& canvas)
    {
        if (!sharedImage || sharedImage->width != canvas.width() || sharedImage->height != canvas.height()) {
            if (!fitSegment(canvas.width(), canvas.height())) {
                sharedMemory = false;
                presentPlain(canvas);
                return;
            }
        }
        waitForLastPut();
        const std::size_t stride = std::size_t(sharedImage->bytes_per_line);
        for (const PixelRect& r : rects)
            for (int y = r.y; y < r.y + r.height; ++y)
                std::memcpy(sharedImage->data + stride * unsigned(y) + std::size_t(r.x) * 4, canvas.row(y) + r.x,
                            std::size_t(r.width) * 4);
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const PixelRect& r = rects[i];
            const bool last = i + 1 == rects.size();
            if (last)
                lastPut = NextRequest(display);
            XShmPutImage(display, window, gc, sharedImage, r.x, r.y, r.x, r.y, unsigned(r.width), unsigned(r.height),
                         last ? True : False);
        }
        putPending = true;
    }

    void presentPlain(const Canvas& canvas)
    {
        char* pixels = const_cast<char*>(reinterpret_cast<const char*>(canvas.row(0)));
        if (!canvasImage || canvasImage->data != pixels || canvasImage->width != canvas.width()
            || canvasImage->height != canvas.height() || canvasImage->bytes_per_line != canvas.stride()) {
            dropCanvasImage();
            canvasImage = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, pixels, unsigned(canvas.width()),
                                       unsigned(canvas.height()), 32, canvas.stride());
            if (!canvasImage)
                return;
        }
        for (const PixelRect& r : rects)
            XPutImage(display, window, gc, canvasImage, r.x, r.y, r.x, r.y, unsigned(r.width), unsigned(r.height));
    }
};

std::unique_ptr<X11Presenter> X11Presenter::create(const char* displayName, unsigned long window)
{
    // A connection of its own costs a descriptor: where they are that scarce (a locker's tight
    // limit), the toolkit needs them more and its own path serves.
    rlimit descriptors{};
    if (getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur < 64)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->display = XOpenDisplay(displayName);
    if (!impl->display)
        return nullptr;
    return setUp(std::move(impl), window);
}

std::unique_ptr<X11Presenter> X11Presenter::createOn(Display* display, unsigned long window)
{
    auto impl = std::make_unique<Impl>();
    impl->display = display;
    impl->ownsDisplay = false;
    return setUp(std::move(impl), window);
}

std::unique_ptr<X11Presenter> X11Presenter::setUp(std::unique_ptr<Impl> impl, unsigned long window)
{
    registerDisplay(impl->display);
    impl->window = window;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(impl->display, window, &attributes)
        || !takesCanvasPixels(impl->display, attributes.visual, attributes.depth))
        return nullptr;
    impl->visual = attributes.visual;
    impl->depth = attributes.depth;
    XGCValues values{};
    values.graphics_exposures = False;
    impl->gc = XCreateGC(impl->display, window, GCGraphicsExposures, &values);
    impl->sharedMemory = XShmQueryExtension(impl->display);
    if (impl->sharedMemory)
        impl->completionEvent = XShmGetEventBase(impl->display) + ShmCompletion;
    return std::unique_ptr<X11Presenter>(new X11Presenter(std::move(impl)));
}

X11Presenter::X11Presenter(std::unique_ptr<Impl> impl) : impl_(std::move(impl))
{
}

X11Presenter::~X11Presenter() = default;

void X11Presenter::present(const Canvas& canvas, const std::vector<PixelRect>& damage)
{
    Impl& d = *impl_;
    if (damage.empty() || canvas.width() <= 0 || canvas.height() <= 0)
        return;
    d.rects.assign(damage.begin(), damage.end());
    mergeDamage(d.rects);
    // The first picture goes as a plain put, straight from the canvas: making and filling a
    // segment first would hold it back by the time the kernel takes to give the segment its
    // pages. The segment comes with the next frame.
    if (d.sharedMemory && d.presentedOnce)
        d.presentShared(canvas);
    else
        d.presentPlain(canvas);
    d.presentedOnce = true;
    XFlush(d.display);
}

bool X11Presenter::showsCanvasPixels(Display* display)
{
    const int screen = DefaultScreen(display);
    return takesCanvasPixels(display, DefaultVisual(display, screen), DefaultDepth(display, screen));
}

bool X11Presenter::usesSharedMemory() const
{
    return impl_->sharedMemory;
}
