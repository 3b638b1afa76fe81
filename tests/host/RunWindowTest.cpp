// `saverhost run` on a real X server (Xvfb under ./test.sh): a window that ends on a key, and a
// screen locker's window, made here, that the saver draws into, follows and leaves on SIGTERM.
#include "HostProcess.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib defines macros (None, Bool) that clash with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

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

std::string shell(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    return output;
}

class RunOnDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || !(display = XOpenDisplay(nullptr)))
            GTEST_SKIP() << "no X display";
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
};

TEST_F(RunOnDisplay, WindowEndsOnAKeyPress)
{
    HostProcess host;
    host.start({"run", "fixture", "--window", "--config-dir", config.str()});
    ASSERT_TRUE(eventually([] { return !shell("xdotool search --name 'saverhost: fixture' 2>/dev/null").empty(); }))
        << "no window appeared";
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(host.running());
    // The pointer rests on the window, so the key goes to it.
    shell("xdotool key space");
    const HostResult result = host.finish(5000);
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
    const HostResult result = host.finish(3000);
    EXPECT_EQ(result.status, 0) << result.err;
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
    const HostResult result = host.finish(3000);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "saverhost: window " + hex(locker) + " is gone; stopping\n");
}

TEST_F(RunOnDisplay, WindowIdNamingNoWindowIsBadInput)
{
    const Window gone = makeLockerWindow(10, 10);
    XDestroyWindow(display, gone);
    XSync(display, False);
    HostProcess host;
    const HostResult result = host.run({"run", "fixture", "--window-id", hex(gone), "--config-dir", config.str()});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "saverhost: --window-id " + hex(gone) + ": there is no such window\n");
    EXPECT_TRUE(config.entries().empty());
}

}  // namespace
