// `saverhost run` on a real X server (Xvfb under ./test.sh): a window that ends on a key, and a
// screen locker's window, made here, that the saver draws into, follows and leaves on SIGTERM;
// a full-screen run on two monitors.
#include "HostProcess.h"
#include "OwnXServer.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib defines macros (None, Bool) that clash with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

struct MonitorArea {
    int x, y, width, height;
};

// Polls `condition` until it holds or `limit` passes.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

// Pixels that are not black in a rectangle of a window (or of the root window).
int litPixels(Display* display, Drawable drawable, MonitorArea area)
{
    XImage* image = XGetImage(display, drawable, area.x, area.y, unsigned(area.width), unsigned(area.height), AllPlanes,
                              ZPixmap);
    if (!image)
        return 0;
    int lit = 0;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            lit += (XGetPixel(image, x, y) & 0xffffff) != 0;
    XDestroyImage(image);
    return lit;
}

// A few lit pixels on black, where the locker's window was white: stars.
bool starsOnBlack(Display* display, Window window, int width, int height)
{
    const int lit = litPixels(display, window, {0, 0, width, height});
    return lit > 20 && lit < width * height / 2;
}

// Each test has an X server of its own: windows of tests running side by side on one display
// would overlap, take each other's key presses and hide each other's pixels.
class RunOnDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        if (server_.display().empty())
            GTEST_SKIP() << "Xvfb did not start";
        // The saver, xdotool and this process all talk to the test's own server.
        setenv("DISPLAY", server_.display().c_str(), 1);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
    }

    // A plain window like the one a screen locker makes, mapped and white.
    Window makeLockerWindow(int width, int height)
    {
        const int screen = DefaultScreen(display);
        const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                                  BlackPixel(display, screen), WhitePixel(display, screen));
        XMapWindow(display, window);
        XSync(display, False);
        return window;
    }

    // Whether the red square of the fixture is at view y = 8 (counted from the bottom), at any x.
    bool redSquareAboveBottom(Window window, int height)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.height != height)
            return false;
        XImage* image = XGetImage(display, window, 0, height - 12, attributes.width, 4, AllPlanes, ZPixmap);
        if (!image)
            return false;
        int redPixels = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < attributes.width; ++x)
                redPixels += (XGetPixel(image, x, y) & 0xffffff) == 0xff0000;
        XDestroyImage(image);
        return redPixels == 16;
    }

    static std::string hex(Window window)
    {
        char text[32];
        std::snprintf(text, sizeof text, "0x%lx", window);
        return text;
    }

    Display* display = nullptr;
    TempDir config;

private:
    OwnXServer server_{"1024x768"};
};

TEST_F(RunOnDisplay, WindowEndsOnAKeyPress)
{
    HostProcess host;
    host.start({"run", "fixture", "--window", "--config-dir", config.str()});
    ASSERT_TRUE(eventually([] { return !runShell("xdotool search --name 'saverhost: fixture'").out.empty(); }))
        << "no window appeared";
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(host.running());
    // The pointer rests on the window, so the key goes to it.
    runShell("xdotool key space");
    const ProcessResult result = host.finish(5000);
    EXPECT_EQ(result.status, 0) << result.err;
}

TEST_F(RunOnDisplay, WindowIdIsDrawnIntoFollowedAndLeftOnSigterm)
{
    const Window locker = makeLockerWindow(120, 90);
    HostProcess host;
    host.start({"run", "fixture", "--window-id", hex(locker), "--config-dir", config.str()});
    EXPECT_TRUE(eventually([&] { return redSquareAboveBottom(locker, 90); })) << "nothing drawn into the window";

    XResizeWindow(display, locker, 160, 130);
    XSync(display, False);
    EXPECT_TRUE(eventually([&] { return redSquareAboveBottom(locker, 130); })) << "the view did not follow the resize";

    host.signal(SIGTERM);
    const ProcessResult result = host.finish(3000);
    EXPECT_EQ(result.status, 0) << result.err;
    XDestroyWindow(display, locker);
}

TEST_F(RunOnDisplay, OneViewUnitIsOneDevicePixelAtAScaleFactor)
{
    const Window locker = makeLockerWindow(120, 90);
    HostProcess host;
    host.setEnvironment("QT_SCALE_FACTOR", "2");
    host.start({"run", "fixture", "--window-id", hex(locker), "--config-dir", config.str()});
    // A 4x4 square 8 pixels up, in device pixels: a view sized in logical pixels would draw it
    // 8x8 and 16 pixels up.
    EXPECT_TRUE(eventually([&] { return redSquareAboveBottom(locker, 90); }));
    host.signal(SIGTERM);
    EXPECT_EQ(host.finish(3000).status, 0);
    XDestroyWindow(display, locker);
}

TEST_F(RunOnDisplay, WindowIdThatVanishesEndsTheRun)
{
    const Window locker = makeLockerWindow(80, 60);
    HostProcess host;
    host.start({"run", "fixture", "--window-id", hex(locker), "--config-dir", config.str()});
    ASSERT_TRUE(eventually([&] { return redSquareAboveBottom(locker, 60); }));
    XDestroyWindow(display, locker);
    XSync(display, False);
    const ProcessResult result = host.finish(3000);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "saverhost: window " + hex(locker) + " is gone; stopping\n");
}

TEST_F(RunOnDisplay, LockerWindowKeepsItsPointerEvents)
{
    const Window locker = makeLockerWindow(120, 90);
    XSelectInput(display, locker, PointerMotionMask);
    HostProcess host;
    host.start({"run", "fixture", "--window-id", hex(locker), "--config-dir", config.str()});
    ASSERT_TRUE(eventually([&] { return redSquareAboveBottom(locker, 90); }));
    XEvent event;
    while (XCheckWindowEvent(display, locker, PointerMotionMask, &event)) {
    }
    runShell("xdotool mousemove 30 30 mousemove 60 50");
    EXPECT_TRUE(eventually([&] { return XCheckWindowEvent(display, locker, PointerMotionMask, &event) == True; }, 3s));
    EXPECT_TRUE(host.running()) << "a locker's saver does not end on input";
    host.signal(SIGINT);
    EXPECT_EQ(host.finish(3000).status, 0);
    XDestroyWindow(display, locker);
}

TEST_F(RunOnDisplay, OpenGLModuleDrawsIntoTheLockerWindow)
{
    const Window locker = makeLockerWindow(160, 120);
    HostProcess host(BUILD_SAVERS_DIR);
    host.start({"run", "astrowhirl", "--window-id", hex(locker), "--config-dir", config.str()});
    // The view clears its GL window (the black lasts a frame or two, too short to catch for
    // sure), then draws stars on the black.
    EXPECT_TRUE(eventually([&] { return starsOnBlack(display, locker, 160, 120); })) << "no stars drawn";
    host.signal(SIGTERM);
    const ProcessResult result = host.finish(3000);
    EXPECT_EQ(result.status, 0) << result.err;
    XDestroyWindow(display, locker);
}

// Threads of a process named as Mesa's software rasteriser names its own.
int rasteriserThreads(pid_t pid)
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        count += name.rfind("llvmpipe-", 0) == 0;
    }
    return count;
}

// Xvfb's OpenGL is Mesa's software rasteriser, which starts a thread per core unless told
// otherwise: a small window's frames need one, and a count the user set stays.
TEST_F(RunOnDisplay, SoftwareOpenGLDrawsWithTheThreadsTheFramesNeed)
{
    const Window locker = makeLockerWindow(160, 120);
    for (const std::string userCount : {"", "3"}) {
        HostProcess host(BUILD_SAVERS_DIR);
        host.setEnvironment("LP_NUM_THREADS", userCount);  // empty: not set
        host.start({"run", "astrowhirl", "--window-id", hex(locker), "--config-dir", config.str()});
        EXPECT_TRUE(eventually([&] { return starsOnBlack(display, locker, 160, 120); })) << "no stars drawn";
        EXPECT_EQ(rasteriserThreads(host.pid()), userCount.empty() ? 1 : 3);
        host.signal(SIGTERM);
        EXPECT_EQ(host.finish(3000).status, 0);
    }
    XDestroyWindow(display, locker);
}

TEST_F(RunOnDisplay, WindowIdOfOnePixelRunsAndStops)
{
    const Window locker = makeLockerWindow(1, 1);
    HostProcess host;
    host.start({"run", "fixture", "--window-id", hex(locker), "--config-dir", config.str()});
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(host.running());
    host.signal(SIGTERM);
    const ProcessResult result = host.finish(3000);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    XDestroyWindow(display, locker);
}

TEST_F(RunOnDisplay, WindowIdNamingNoWindowIsBadInput)
{
    const Window gone = makeLockerWindow(10, 10);
    XDestroyWindow(display, gone);
    XSync(display, False);
    HostProcess host;
    const ProcessResult result = host.run({"run", "fixture", "--window-id", hex(gone), "--config-dir", config.str()});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "saverhost: --window-id " + hex(gone) + ": there is no such window\n");
    EXPECT_TRUE(config.entries().empty());
}

}  // namespace

// An X server of the test's own with two monitors side by side (RandR monitors, as a desktop
// with two screens reports them), so that the shared display of the other tests stays as it is.
class TwoMonitors : public testing::Test {
protected:
    void SetUp() override
    {
        if (server_.display().empty())
            GTEST_SKIP() << "Xvfb did not start";
        displayName = server_.display();
        const std::string xrandr = "DISPLAY=" + displayName + " xrandr ";
        for (const char* monitor : {"LEFT 800/211x600/158+0+0 screen", "RIGHT 640/169x480/127+800+0 none"}) {
            const ProcessResult setMonitor = runShell(xrandr + "--setmonitor " + monitor);
            ASSERT_EQ(setMonitor.status, 0) << setMonitor.err;
        }
        display = XOpenDisplay(displayName.c_str());
        ASSERT_NE(display, nullptr);
    }

    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
    }

    // Red pixels of the fixture's square in the band 8 pixels above the bottom of a monitor.
    int redPixelsAboveBottomOf(MonitorArea monitor)
    {
        XImage* image = XGetImage(display, DefaultRootWindow(display), monitor.x, monitor.y + monitor.height - 12,
                                  unsigned(monitor.width), 4, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        int red = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < monitor.width; ++x)
                red += (XGetPixel(image, x, y) & 0xffffff) == 0xff0000;
        XDestroyImage(image);
        return red;
    }

    std::string displayName;
    Display* display = nullptr;
    TempDir config;

private:
    OwnXServer server_{"1440x600"};
};

TEST_F(TwoMonitors, FullScreenRunShowsOneViewPerMonitorAtItsSize)
{
    HostProcess host;
    host.setEnvironment("DISPLAY", displayName);
    host.start({"run", "fixture", "--config-dir", config.str()});
    // Each view draws its square 8 pixels above its own bottom edge: a view of the wrong size
    // would put it elsewhere (or off the monitor).
    EXPECT_TRUE(eventually([&] {
        return redPixelsAboveBottomOf({0, 0, 800, 600}) == 16 && redPixelsAboveBottomOf({800, 0, 640, 480}) == 16;
    })) << "left " << redPixelsAboveBottomOf({0, 0, 800, 600}) << ", right " << redPixelsAboveBottomOf({800, 0, 640, 480});
    host.signal(SIGTERM);
    EXPECT_EQ(host.finish(3000).status, 0);
}

TEST_F(TwoMonitors, MainScreenOnlyLeavesTheSecondMonitorBlack)
{
    HostProcess host(BUILD_SAVERS_DIR);
    host.setEnvironment("DISPLAY", displayName);
    for (std::vector<std::string> write : {std::vector<std::string>{"version", "1.1.2"},
                                           std::vector<std::string>{"mainScreenOnly", "-bool", "true"}}) {
        write.insert(write.begin(), {"defaults", "write", "astrowhirl"});
        write.insert(write.end(), {"--config-dir", config.str()});
        ASSERT_EQ(host.run(write).status, 0);
    }
    host.start({"run", "astrowhirl", "--config-dir", config.str()});
    const Window root = DefaultRootWindow(display);
    EXPECT_TRUE(eventually([&] { return litPixels(display, root, {0, 0, 800, 600}) > 20; })) << "no stars on the main monitor";
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(litPixels(display, root, {800, 0, 640, 480}), 0);
    host.signal(SIGTERM);
    EXPECT_EQ(host.finish(3000).status, 0);
}
