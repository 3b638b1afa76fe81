// `saverhost run` on a real X server (Xvfb under ./test.sh): a window that ends on a key, and a
// screen locker's window, made here, that the saver draws into, follows and leaves on SIGTERM;
// full-screen runs on monitors side by side, mirrored, spanning, overlapping, plugged in and out.
#include "Eventually.h"
#include "HostProcess.h"
#include "OwnXServer.h"
#include "Process.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib defines macros (None, Bool) that clash with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct MonitorArea {
    int x, y, width, height;
};

// Runs a tool of the test's (xdotool, xrandr) and fails the test where it fails.
void tool(const std::string& command)
{
    const ProcessResult result = runShell(command);
    ASSERT_EQ(result.status, 0) << command << ": " << result.err;
}

// The first window of that name, or 0 when none is there (yet).
Window windowNamed(const std::string& name)
{
    const ProcessResult found = runShell("xdotool search --name " + shellQuoted(name));
    return found.status == 0 ? Window(std::stoul(found.out)) : 0;
}

// Pixels that are not black in a rectangle of a window (or of the root window), nor of the
// colour `besides` (the desktop's, to count only what a saver drew).
int litPixels(Display* display, Drawable drawable, MonitorArea area, unsigned long besides = 0)
{
    XImage* image
        = XGetImage(display, drawable, area.x, area.y, unsigned(area.width), unsigned(area.height), AllPlanes, ZPixmap);
    if (!image)
        return 0;
    int lit = 0;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y) & 0xffffff;
            lit += pixel != 0 && pixel != besides;
        }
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
        ASSERT_FALSE(server_.display().empty()) << "no X server for the test: " << server_.problem();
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

    // The window of a run of the fixture once it shows the view, or 0 (with the failure said).
    Window fixtureWindowShowingItsView()
    {
        Window window = 0;
        EXPECT_TRUE(eventually([&] { return (window = windowNamed("saverhost: fixture")) != 0; }))
            << "no window appeared";
        const bool shown = window != 0 && eventually([&] {
                               XWindowAttributes attributes;
                               return XGetWindowAttributes(display, window, &attributes)
                                   && redSquareAboveBottom(window, attributes.height);
                           });
        EXPECT_TRUE(shown) << "the window shows no view";
        return shown ? window : 0;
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

    // The first x in row `y` of a window (`width` wide) that has `colour`, or -1 when none has.
    int xOfColour(Window window, int y, int width, unsigned long colour)
    {
        XImage* image = XGetImage(display, window, 0, y, unsigned(width), 1, AllPlanes, ZPixmap);
        if (!image)
            return -1;
        int found = -1;
        for (int x = 0; x < image->width && found < 0; ++x)
            if ((XGetPixel(image, x, 0) & 0xffffff) == colour)
                found = x;
        XDestroyImage(image);
        return found;
    }

    // The x of the fixture's red square in a window `height` rows high, or -1 when none shows.
    int redSquareX(Window window, int height) { return xOfColour(window, height - 12, 1024, 0xff0000); }

    // The x of the fixture's blue dot, on the bottom row of the window, or -1 when none shows.
    int blueDotX(Window window)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes))
            return -1;
        return xOfColour(window, attributes.height - 1, attributes.width, 0x0000ff);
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
    // Drawing, its event loop runs: the key is not sent into a window that does not listen yet.
    const Window window = fixtureWindowShowingItsView();
    ASSERT_NE(window, 0u);
    // The pointer rests on the window, so the key goes to it.
    tool("xdotool key space");
    const ProcessResult result = host.finish(5000);
    EXPECT_EQ(result.status, 0) << result.err;
}

// The fixture puts its blue dot at x = random() % width, drawn once as its view is made: a run
// seeded with --seed shows it where srandom(seed) says, in a window of its own or a locker's.
// Closed by the window manager, as by its close button, a run in a window ends cleanly.
TEST_F(RunOnDisplay, WindowEndsOnTheWindowManagersClose)
{
    // While the manager frames the window, reading its pixels fails; Xlib's own handler would
    // end the test program for that, leaving the manager and the run holding ctest's pipe.
    struct IgnoredErrors {
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        ~IgnoredErrors() { XSetErrorHandler(previous); }
    } ignoredErrors;
    ChildProcess windowManager({"/usr/bin/openbox"}, currentEnvironment());
    // The manager names itself before it takes windows in: it is ready once it frames one.
    const Window probe = makeLockerWindow(10, 10);
    ASSERT_TRUE(eventually([&] {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, probe, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        return parent != root;
    })) << "openbox did not start";
    XDestroyWindow(display, probe);
    XSync(display, False);
    HostProcess host;
    host.start({"run", "fixture", "--window", "--config-dir", config.str()});
    const Window window = fixtureWindowShowingItsView();
    ASSERT_NE(window, 0u);
    // What a pager or a taskbar asks the manager; it asks the window to close.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = CurrentTime;
    close.xclient.data.l[1] = 2;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &close);
    XSync(display, False);
    const ProcessResult result = host.finish(5000);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
}

// A run on X11 draws through Xlib alone: no part of the toolkit's windows, nor the commands
// library that brings them, is in the process.
TEST_F(RunOnDisplay, RunOnX11MapsNoQtGui)
{
    for (const bool inWindow : {true, false}) {
        SCOPED_TRACE(inWindow ? "in a window" : "full screen");
        std::vector<std::string> words{"run", "fixture", "--config-dir", config.str()};
        if (inWindow)
            words.push_back("--window");
        HostProcess host;
        host.start(words);
        ASSERT_TRUE(eventually([&] { return windowNamed("saverhost: fixture") != 0 || !host.running(); }));
        ASSERT_TRUE(host.running()) << host.finish(1000).err;
        std::ifstream maps("/proc/" + std::to_string(host.pid()) + "/maps");
        const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
        EXPECT_NE(mapped.find("libsaverhost-run.so"), std::string::npos);
        for (const char* library :
             {"libsaverhost-commands.so", "libQt6Gui", "libQt6Widgets", "libQt6XcbQpa", "libqxcb", "libxcb-icccm"})
            EXPECT_EQ(mapped.find(library), std::string::npos) << library;
        host.signal(SIGTERM);
        EXPECT_EQ(host.finish(3000).status, 0);
    }
}

// A run maps what its view draws with. EGL and OpenGL come with the first OpenGL view: a run of
// a module that draws none maps neither, in a window or full screen, once it shows its first
// frames; Astrowhirl's run maps them and shows its stars. Crawlgrid's colony is whole pixels
// written straight into the picture: its run maps no Cairo either (only the transitions that
// sweep curved or slanted edges bring it, minutes later).
TEST_F(RunOnDisplay, ARunMapsOnlyTheDrawingLibrariesItsViewUses)
{
    struct Run {
        std::string module;
        bool inWindow;
        bool drawsOpenGL;
    };
    for (const Run& run :
         {Run{"crawlgrid", true, false}, Run{"crawlgrid", false, false}, Run{"astrowhirl", true, true}}) {
        SCOPED_TRACE(run.module + (run.inWindow ? " in a window" : " full screen"));
        std::vector<std::string> words{"run", run.module, "--config-dir", config.str()};
        if (run.inWindow)
            words.push_back("--window");
        HostProcess host(BUILD_SAVERS_DIR);
        host.start(words);
        Window window = 0;
        ASSERT_TRUE(
            eventually([&] { return (window = windowNamed("saverhost: " + run.module)) != 0 || !host.running(); }));
        ASSERT_TRUE(host.running()) << host.finish(1000).err;
        EXPECT_TRUE(eventually([&] {
            // Read once it is mapped: the name comes before.
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
                return false;
            return run.drawsOpenGL ? starsOnBlack(display, window, attributes.width, attributes.height)
                                   : litPixels(display, window, {0, 0, attributes.width, attributes.height}) > 0;
        })) << "nothing drawn";
        std::ifstream maps("/proc/" + std::to_string(host.pid()) + "/maps");
        const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
        for (const char* library : {"libEGL.so", "libOpenGL.so", "libGLdispatch.so", "libsaverkit-gl.so"})
            EXPECT_EQ(mapped.find(library) != std::string::npos, run.drawsOpenGL) << library;
        if (!run.drawsOpenGL) {
            for (const char* library : {"libcairo", "libsaverkit-paths.so"})
                EXPECT_EQ(mapped.find(library), std::string::npos) << library;
        }
        host.signal(SIGTERM);
        EXPECT_EQ(host.finish(3000).status, 0);
    }
}

TEST_F(RunOnDisplay, SeedPlacesTheDotInEitherWindowAndAnotherSeedElsewhere)
{
    const auto expectedX = [](unsigned seed, int width) {
        srandom(seed);
        return int(random() % width);
    };
    for (const bool own : {false, true}) {
        int seenFirst = -1;
        for (const unsigned seed : {42u, 1234567u, 42u}) {
            SCOPED_TRACE(testing::Message() << (own ? "--window" : "--window-id") << " --seed " << seed);
            const Window locker = own ? 0 : makeLockerWindow(200, 60);
            HostProcess host;
            std::vector<std::string> args{"run", "fixture", "--window"};
            if (!own)
                args = {"run", "fixture", "--window-id", hex(locker)};
            args.insert(args.end(), {"--seed", std::to_string(seed), "--config-dir", config.str()});
            host.start(args);
            Window window = locker;
            ASSERT_TRUE(eventually([&] { return (window = own ? windowNamed("saverhost: fixture") : locker) != 0; }));
            int x = -1;
            ASSERT_TRUE(eventually([&] { return (x = blueDotX(window)) >= 0; })) << "no dot drawn";
            XWindowAttributes attributes;
            ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
            EXPECT_EQ(x, expectedX(seed, attributes.width));
            if (seed == 42u && seenFirst < 0)
                seenFirst = x;
            else if (seed == 42u)
                EXPECT_EQ(x, seenFirst) << "the same seed placed the dot elsewhere";
            else
                EXPECT_NE(x, seenFirst) << "another seed placed the dot at the same x";
            host.signal(SIGTERM);
            EXPECT_EQ(host.finish(3000).status, 0);
            if (locker)
                XDestroyWindow(display, locker);
        }
    }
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

// Lockers own the window tree they hand over: no window-manager message may come from inside
// it, and SIGUSR1 (their "the screen was reset") must not end the saver.
TEST_F(RunOnDisplay, LockerWindowGetsNoWindowManagerMessageAndOutlivesSigusr1)
{
    // Standing in for a window manager, this connection is sent every _NET_WM_STATE request.
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask | SubstructureNotifyMask);
    const Window locker = makeLockerWindow(1024, 90);
    HostProcess host;
    host.start({"run", "fixture", "--window-id", hex(locker), "--config-dir", config.str()});
    ASSERT_TRUE(eventually([&] { return redSquareAboveBottom(locker, 90); })) << "nothing drawn into the window";

    host.signal(SIGUSR1);
    ASSERT_TRUE(throughout([&] { return host.running(); }, 300ms)) << "SIGUSR1 ended the saver";
    const int x = redSquareX(locker, 90);
    EXPECT_TRUE(eventually([&] { return redSquareX(locker, 90) != x; }, 3s)) << "the saver stopped drawing";

    XSync(display, False);
    XEvent event;
    std::string messages;
    while (XCheckTypedEvent(display, ClientMessage, &event)) {
        char* name = XGetAtomName(display, event.xclient.message_type);
        messages += std::string(name ? name : "?") + " ";
        XFree(name);
    }
    EXPECT_EQ(messages, "");
    host.signal(SIGTERM);
    EXPECT_EQ(host.finish(3000).status, 0);
    XDestroyWindow(display, locker);
}

// The real locker, with a two-line wrapper as the README gives it.
TEST_F(RunOnDisplay, XsecurelockRunsTheSaverWithoutComplaintAndKeepsItOnSigusr1)
{
    TempDir scripts;
    const std::string pidFile = scripts.str() + "/saver.pid";
    const std::string wrapper = scripts.str() + "/saverhost-fixture";
    writeFile(wrapper,
              "#!/bin/sh\necho $$ > " + shellQuoted(pidFile)
                  + "\nSAVERHOST_SAVERS=" FIXTURE_SAVERS_DIR " exec " SAVERHOST_BINARY
                    " run fixture --window-id \"$XSCREENSAVER_WINDOW\" --config-dir "
                  + shellQuoted(config.str()) + "\n");
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    std::vector<std::string> environment = currentEnvironment();
    environment.push_back("XSECURELOCK_SAVER=" + wrapper);
    ChildProcess locker({"/usr/bin/xsecurelock"}, environment);

    const Window root = DefaultRootWindow(display);
    ASSERT_TRUE(eventually([&] { return redSquareX(root, 768) >= 0; }, 20s)) << "no saver drawing under xsecurelock";
    const pid_t saver = pid_t(std::stol(readFile(pidFile)));
    ASSERT_EQ(kill(saver, SIGUSR1), 0);
    EXPECT_TRUE(throughout([&] { return kill(saver, 0) == 0; }, 300ms)) << "SIGUSR1 ended the saver";
    const int x = redSquareX(root, 768);
    EXPECT_TRUE(eventually([&] { return redSquareX(root, 768) != x; }, 3s)) << "the saver stopped drawing";
    EXPECT_EQ(std::stol(readFile(pidFile)), saver) << "the saver was restarted";

    locker.signal(SIGTERM);
    const ProcessResult result = locker.finish(10000);
    EXPECT_EQ(result.err.find("ClientMessage"), std::string::npos) << result.err;
}

TEST_F(RunOnDisplay, SettingsWindowEndsCleanlyOnSigtermAndSigint)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        HostProcess host;
        host.start({"settings", "--config-dir", config.str()});
        ASSERT_TRUE(eventually([] { return !runShell("xdotool search --name 'Screen savers'").out.empty(); }))
            << "no settings window appeared";
        host.signal(signal);
        const ProcessResult result = host.finish(3000);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(eventually([] { return runShell("xdotool search --name 'Screen savers'").out.empty(); }, 2s));
    }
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
    while (XCheckWindowEvent(display, locker, PointerMotionMask, &event)) {}
    tool("xdotool mousemove 30 30 mousemove 60 50");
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
    // One frame a second, so that the black before the first frame lasts long enough to be seen
    // on a loaded machine.
    host.start({"run", "astrowhirl", "--window-id", hex(locker), "--fps", "1", "--config-dir", config.str()});
    // First black (the view clears its GL window), then stars.
    EXPECT_TRUE(eventually([&] { return litPixels(display, locker, {0, 0, 160, 120}) == 0; }));
    EXPECT_TRUE(eventually([&] { return litPixels(display, locker, {0, 0, 160, 120}) > 20; })) << "no stars drawn";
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
    for (const std::string userCount : {"", "3"}) {
        const Window locker = makeLockerWindow(160, 120);  // white again
        HostProcess host(BUILD_SAVERS_DIR);
        host.setEnvironment("LP_NUM_THREADS", userCount);  // empty: not set
        host.start({"run", "astrowhirl", "--window-id", hex(locker), "--config-dir", config.str()});
        EXPECT_TRUE(eventually([&] { return starsOnBlack(display, locker, 160, 120); })) << "no stars drawn";
        EXPECT_EQ(rasteriserThreads(host.pid()), userCount.empty() ? 1 : 3);
        host.signal(SIGTERM);
        EXPECT_EQ(host.finish(3000).status, 0);
        XDestroyWindow(display, locker);
    }
}

// A count measured once is kept for the next start: one at the same size takes it without
// measuring (the kept line, with the CPU time the probe measured, stays as it was), one at
// another size measures again and keeps both.
TEST_F(RunOnDisplay, SoftwareOpenGLKeepsItsMeasuredThreadsForTheNextStart)
{
    const TempDir cache;
    auto runAndReadKept = [&](int width, int height) {
        const Window locker = makeLockerWindow(width, height);
        HostProcess host(BUILD_SAVERS_DIR);
        host.setEnvironment("LP_NUM_THREADS", "");
        host.setEnvironment("XDG_CACHE_HOME", cache.str());
        host.start({"run", "astrowhirl", "--window-id", hex(locker), "--config-dir", config.str()});
        EXPECT_TRUE(eventually([&] { return starsOnBlack(display, locker, width, height); })) << "no stars drawn";
        host.signal(SIGTERM);
        EXPECT_EQ(host.finish(3000).status, 0);
        XDestroyWindow(display, locker);
        return readFile(cache.path() / "saverhost/rasteriser-threads");
    };
    const std::string first = runAndReadKept(160, 120);
    ASSERT_NE(first.find(" astrowhirl "), std::string::npos) << first;
    ASSERT_NE(first.find(" 160x120@30 "), std::string::npos) << first;
    EXPECT_EQ(runAndReadKept(160, 120), first);
    const std::string resized = runAndReadKept(200, 150);
    EXPECT_NE(resized.find(" 200x150@30 "), std::string::npos) << resized;
    EXPECT_NE(resized.find(first), std::string::npos) << resized;
}

TEST_F(RunOnDisplay, WindowIdOfOnePixelRunsAndStops)
{
    const Window locker = makeLockerWindow(1, 1);
    HostProcess host;
    host.start({"run", "fixture", "--window-id", hex(locker), "--config-dir", config.str()});
    EXPECT_TRUE(throughout([&] { return host.running(); }, 500ms));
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

// A session bus that takes every connection and never says a word: its socket listens, and
// nobody accepts.
class SilentBus {
public:
    SilentBus() : path_((folder_.path() / "bus").string())
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        listening_ = fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
            && listen(fd_, 64) == 0;
    }
    ~SilentBus()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    bool listening() const { return listening_; }
    std::string address() const { return "unix:path=" + path_; }

private:
    TempDir folder_;
    std::string path_;
    int fd_ = -1;
    bool listening_ = false;
};

// The sanitizers' runtime tests memory through a pipe before it checks a virtual call: without
// a descriptor of its own left it takes every such call for a fault and ends the process.
#if defined(__SANITIZE_ADDRESS__)
constexpr int sanitizerDescriptors = 1;
#else
constexpr int sanitizerDescriptors = 0;
#endif

// A screen locker stops its saver with a signal, whatever the saver waits for.
// The System V shared-memory segments that `pid` made and that are still there.
int segmentsMadeBy(pid_t pid)
{
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line);  // the column names
    int count = 0;
    for (long key, id, perms, size, creator; table >> key >> id >> perms >> size >> creator;) {
        count += creator == pid;
        std::getline(table, line);
    }
    return count;
}

// Each size of the window takes a shared segment of its own; a run killed while it changes them
// leaves none behind: the kernel frees each one with its last user.
TEST_F(RunOnDisplay, ARunKilledDuringResizesLeavesNoSharedMemory)
{
    for (int round = 0; round < 5; ++round) {
        HostProcess host;
        host.start({"run", "fixture", "--window", "--config-dir", config.str()});
        std::string id;
        ASSERT_TRUE(eventually([&] {
            id = runShell("xdotool search --name 'saverhost: fixture'").out;
            return !id.empty();
        })) << "no window appeared";
        const Window window = std::stoul(id);
        ASSERT_TRUE(eventually([&] { return segmentsMadeBy(host.pid()) > 0; })) << "no shared memory in use";
        for (int i = 0; i < 40; ++i) {
            XResizeWindow(display, window, unsigned(200 + 7 * i), unsigned(150 + 5 * (i % 9)));
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(round));
        }
        const pid_t pid = host.pid();
        host.signal(SIGKILL);
        host.finish(5000);
        EXPECT_TRUE(eventually([&] { return segmentsMadeBy(pid) == 0; })) << "round " << round;
    }
}

TEST_F(RunOnDisplay, QuitSignalsEndTheRunWithinASecond)
{
    struct Case {
        const char* what;
        int signal;
        std::map<std::string, std::string> environment;
        std::string limit;
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, {}, ""},
        {"SIGINT", SIGINT, {}, ""},
        {"SIGHUP", SIGHUP, {}, ""},
        // Asked for by the user, the accessibility bridge blocks the main thread on the bus.
        {"SIGTERM to an accessible run", SIGTERM, {{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}}, ""},
        // The toolkit waits for a reply it has no descriptor left to receive.
        {"SIGTERM with 9 file descriptors", SIGTERM, {}, "--nofile=" + std::to_string(9 + sanitizerDescriptors)},
    };
    SilentBus bus;
    ASSERT_TRUE(bus.listening());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostProcess host;
        host.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
        for (const auto& [name, value] : c.environment)
            host.setEnvironment(name, value);
        if (!c.limit.empty())
            host.setLimit(c.limit);
        host.start({"run", "fixture", "--window", "--config-dir", config.str()});
        ASSERT_TRUE(eventually([&] { return windowNamed("saverhost: fixture") != 0 || !host.running(); }));
        ASSERT_TRUE(host.running()) << host.finish(1000).err;
        const auto sent = std::chrono::steady_clock::now();
        host.signal(c.signal);
        const ProcessResult result = host.finish(5000);
        EXPECT_EQ(result.status, 0) << result.err;
        // One second, and a half more for a loaded machine.
        EXPECT_LT(std::chrono::steady_clock::now() - sent, 1500ms);
    }
}

// Xvfb resets when its last client leaves, and -terminate makes that reset its end: a start
// that leaves the server without a client for an instant cannot go unnoticed.
TEST(RunOnAResettingServer, HoldsTheDisplayUntilTheToolkitHasIt)
{
    OwnXServer server("800x600", {"-terminate"});
    ASSERT_FALSE(server.display().empty()) << server.problem();
    TempDir config;
    HostProcess host;
    host.setEnvironment("DISPLAY", server.display());
    host.start({"run", "fixture", "--window", "--config-dir", config.str()});
    // No client of the test's own meanwhile: it would hold the server up.
    ASSERT_TRUE(throughout([&] { return host.running(); }, 1500ms)) << host.finish(1000).err;
    EXPECT_FALSE(runShell("DISPLAY=" + server.display() + " xdotool search --name 'saverhost: fixture'").out.empty());
    host.signal(SIGTERM);
    const ProcessResult result = host.finish(3000);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

// A display of 16-bit pixels, which the canvas's words do not fit: the toolkit converts them,
// and the view shows.
TEST(RunOnA16BitServer, DrawsThroughTheToolkit)
{
    OwnXServer server("800x600", {"-screen", "0", "800x600x16"});
    ASSERT_FALSE(server.display().empty()) << server.problem();
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(DefaultDepth(display, DefaultScreen(display)), 16);
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    TempDir config;
    HostProcess host;
    host.setEnvironment("DISPLAY", server.display());
    host.start({"run", "fixture", "--window", "--config-dir", config.str()});
    // The fixture's red square, 8 pixels above the bottom of the window.
    const auto redPixels = [&] {
        const ProcessResult found
            = runShell("DISPLAY=" + server.display() + " xdotool search --name 'saverhost: fixture'");
        if (found.status != 0)
            return 0;
        const Window window = std::stoul(found.out);
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
            return 0;
        XImage* image
            = XGetImage(display, window, 0, attributes.height - 12, unsigned(attributes.width), 4, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        int red = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < attributes.width; ++x)
                red += XGetPixel(image, x, y) == 0xf800;  // all red in 5-6-5
        XDestroyImage(image);
        return red;
    };
    EXPECT_TRUE(eventually([&] { return redPixels() == 16 || !host.running(); }));
    EXPECT_EQ(redPixels(), 16) << host.finish(1000).err;
    host.signal(SIGTERM);
    EXPECT_EQ(host.finish(3000).status, 0);
    XCloseDisplay(display);
}

// A display with one place left: a run on X11 needs no more than one connection, the one its
// display check opened, and shows its window.
TEST(RunOnAFullServer, OnePlaceLeftIsEnough)
{
    OwnXServer server("800x600", {"-noreset", "-maxclients", "64"});
    ASSERT_FALSE(server.display().empty()) << server.problem();
    // Every place taken but one.
    std::vector<Display*> clients;
    while (Display* client = XOpenDisplay(server.display().c_str()))
        clients.push_back(client);
    ASSERT_GT(clients.size(), 1u);
    XCloseDisplay(clients.back());
    clients.pop_back();
    XSync(clients.front(), False);

    TempDir config;
    HostProcess host;
    host.setEnvironment("DISPLAY", server.display());
    host.start({"run", "fixture", "--window", "--config-dir", config.str()});
    const auto shown = [&] {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        bool found = false;
        if (!XQueryTree(clients.front(), DefaultRootWindow(clients.front()), &root, &parent, &children, &count))
            return false;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(clients.front(), children[i], &name) && name) {
                found = std::string(name) == "saverhost: fixture";
                XFree(name);
            }
        }
        if (children)
            XFree(children);
        return found;
    };
    EXPECT_TRUE(eventually([&] { return shown() || !host.running(); }));
    EXPECT_TRUE(host.running());
    host.signal(SIGTERM);
    const ProcessResult result = host.finish(3000);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    for (Display* client : clients)
        XCloseDisplay(client);
}

}  // namespace

// An X server of the test's own whose monitors a test sets (RandR monitors, as a desktop with
// several screens reports them), so that the shared display of the other tests stays as it is.
class Monitors : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server_.display().empty()) << "no X server for the test: " << server_.problem();
        // A saver's window may go between listing the windows and asking about one; Xlib's own
        // handler would end the test program for that.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        displayName = server_.display();
        display = XOpenDisplay(displayName.c_str());
        ASSERT_NE(display, nullptr);
    }

    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
    }

    void xrandr(const std::string& arguments)
    {
        const ProcessResult result = runShell("DISPLAY=" + displayName + " xrandr " + arguments);
        ASSERT_EQ(result.status, 0) << arguments << ": " << result.err;
    }

    // Monitors as `xrandr --setmonitor` takes them ("NAME W/mmxH/mm+X+Y OUTPUT"); the one given
    // the server's output "screen" is made the primary one.
    void setMonitors(const std::vector<std::string>& monitors)
    {
        for (const std::string& monitor : monitors)
            xrandr("--setmonitor " + monitor);
        xrandr("--output screen --primary");
    }

    // The root shows through wherever no view covers it, in a colour the savers never draw.
    static constexpr unsigned long desktopColour = 0x3366cc;
    void paintRoot()
    {
        const Window root = DefaultRootWindow(display);
        XSetWindowBackground(display, root, desktopColour);
        XClearWindow(display, root);
        XSync(display, False);
    }

    // The saver's mapped windows, bottom of the stack first.
    std::vector<MonitorArea> saverWindows(const std::string& module)
    {
        std::vector<MonitorArea> found;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes;
            if (XFetchName(display, children[i], &name) && name) {
                if (name == "saverhost: " + module && XGetWindowAttributes(display, children[i], &attributes)
                    && attributes.map_state == IsViewable)
                    found.push_back({attributes.x, attributes.y, attributes.width, attributes.height});
                XFree(name);
            }
        }
        if (children)
            XFree(children);
        return found;
    }

    int lit(MonitorArea area) { return litPixels(display, DefaultRootWindow(display), area); }
    // Pixels a saver drew: neither black nor the painted desktop.
    int stars(MonitorArea area) { return litPixels(display, DefaultRootWindow(display), area, desktopColour); }

    // Astrowhirl's settings with "main screen only" on or off.
    void storeMainScreenOnly(HostProcess& host, bool on)
    {
        for (std::vector<std::string> write :
             {std::vector<std::string>{"version", "1.1.2"},
              std::vector<std::string>{"mainScreenOnly", "-bool", on ? "true" : "false"}}) {
            write.insert(write.begin(), {"defaults", "write", "astrowhirl"});
            write.insert(write.end(), {"--config-dir", config.str()});
            ASSERT_EQ(host.run(write).status, 0);
        }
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

// Two monitors side by side.
class TwoMonitors : public Monitors {
protected:
    void SetUp() override
    {
        Monitors::SetUp();
        if (!HasFatalFailure())
            setMonitors({"LEFT 800/211x600/158+0+0 screen", "RIGHT 640/169x480/127+800+0 none"});
    }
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
    })) << "left "
        << redPixelsAboveBottomOf({0, 0, 800, 600}) << ", right " << redPixelsAboveBottomOf({800, 0, 640, 480});
    host.signal(SIGTERM);
    EXPECT_EQ(host.finish(3000).status, 0);
}

TEST_F(TwoMonitors, MainScreenOnlyLeavesTheSecondMonitorBlack)
{
    HostProcess host(BUILD_SAVERS_DIR);
    host.setEnvironment("DISPLAY", displayName);
    storeMainScreenOnly(host, true);
    paintRoot();
    const MonitorArea right{800, 0, 640, 480};
    ASSERT_EQ(lit(right), right.width * right.height);

    host.start({"run", "astrowhirl", "--config-dir", config.str()});
    EXPECT_TRUE(eventually([&] { return stars({0, 0, 800, 600}) > 20; })) << "no stars on the main monitor";
    EXPECT_TRUE(eventually([&] { return lit(right) == 0; })) << "the second monitor is not covered in black";
    EXPECT_TRUE(throughout([&] { return lit(right) == 0; }, 500ms));
    host.signal(SIGTERM);
    EXPECT_EQ(host.finish(3000).status, 0);
}

// A laptop mirrored to a projector: two monitors of one geometry, the second one main. One view,
// the main screen's, shows the stars, whether or not they are for the main screen only.
TEST_F(Monitors, MirroredMonitorsShowOneViewWithTheStars)
{
    setMonitors({"COPY 800/211x600/158+0+0 none", "MAIN 800/211x600/158+0+0 screen"});
    for (bool mainScreenOnly : {true, false}) {
        SCOPED_TRACE(mainScreenOnly ? "main screen only" : "every screen");
        paintRoot();
        HostProcess host(BUILD_SAVERS_DIR);
        host.setEnvironment("DISPLAY", displayName);
        storeMainScreenOnly(host, mainScreenOnly);
        host.start({"run", "astrowhirl", "--config-dir", config.str()});
        ASSERT_TRUE(eventually([&] { return !saverWindows("astrowhirl").empty(); })) << "no saver window";
        EXPECT_TRUE(eventually([&] { return stars({0, 0, 800, 600}) > 20; })) << "no stars";
        EXPECT_TRUE(throughout([&] { return saverWindows("astrowhirl").size() == 1; }, 500ms));
        EXPECT_GT(stars({0, 0, 800, 600}), 20) << "the stars went";
        host.signal(SIGTERM);
        EXPECT_EQ(host.finish(3000).status, 0);
    }
}

// A server that reports its whole screen as a monitor beside the two halves it is made of, the
// whole one main: the halves get the views, the left one (at the main screen's corner) is main.
TEST_F(Monitors, SpanningMonitorGetsNoViewOfItsOwn)
{
    setMonitors(
        {"LEFT 720/190x600/158+0+0 none", "RIGHT 720/190x600/158+720+0 none", "ALL 1440/380x600/158+0+0 screen"});
    const MonitorArea left{0, 0, 720, 600}, right{720, 0, 720, 600};
    for (bool mainScreenOnly : {true, false}) {
        SCOPED_TRACE(mainScreenOnly ? "main screen only" : "every screen");
        paintRoot();
        HostProcess host(BUILD_SAVERS_DIR);
        host.setEnvironment("DISPLAY", displayName);
        storeMainScreenOnly(host, mainScreenOnly);
        host.start({"run", "astrowhirl", "--config-dir", config.str()});
        ASSERT_TRUE(eventually([&] { return saverWindows("astrowhirl").size() >= 2; })) << "no saver windows";
        EXPECT_TRUE(eventually([&] { return stars(left) > 20; })) << "no stars on the left half";
        if (mainScreenOnly) {
            EXPECT_TRUE(eventually([&] { return lit(right) == 0; })) << "the right half is not black";
        } else {
            EXPECT_TRUE(eventually([&] { return stars(right) > 20; })) << "no stars on the right half";
        }
        EXPECT_TRUE(throughout([&] { return saverWindows("astrowhirl").size() == 2; }, 500ms));
        std::vector<MonitorArea> windows = saverWindows("astrowhirl");
        ASSERT_EQ(windows.size(), 2u);
        std::sort(windows.begin(), windows.end(), [](MonitorArea a, MonitorArea b) { return a.x < b.x; });
        EXPECT_EQ((std::vector<int>{windows[0].x, windows[0].width, windows[1].x, windows[1].width}),
                  (std::vector<int>{0, 720, 720, 720}));
        if (mainScreenOnly)
            EXPECT_EQ(lit(right), 0);
        else  // a view made again (its screen's role changed late) starts black for a moment
            EXPECT_TRUE(eventually([&] { return stars(right) > 20; })) << "no stars on the right half";
        host.signal(SIGTERM);
        EXPECT_EQ(host.finish(3000).status, 0);
    }
}

// Monitors that overlap in part each keep their view; the main one lies on top.
TEST_F(Monitors, PartlyOverlappingMonitorsStackTheMainViewOnTop)
{
    setMonitors({"LEFT 800/211x600/158+0+0 none", "RIGHT 800/211x600/158+640+0 screen"});
    HostProcess host;
    host.setEnvironment("DISPLAY", displayName);
    host.start({"run", "fixture", "--config-dir", config.str()});
    EXPECT_TRUE(eventually([&] {
        const std::vector<MonitorArea> windows = saverWindows("fixture");
        return windows.size() == 2 && windows.back().x == 640;
    })) << "the main view is not on top";
    host.signal(SIGTERM);
    EXPECT_EQ(host.finish(3000).status, 0);
}

// A monitor plugged in while the saver runs gets a view at its size; one removed loses it.
TEST_F(Monitors, ViewsFollowMonitorsPluggedInAndRemoved)
{
    setMonitors({"LEFT 800/211x600/158+0+0 screen"});
    HostProcess host;
    host.setEnvironment("DISPLAY", displayName);
    host.start({"run", "fixture", "--config-dir", config.str()});
    EXPECT_TRUE(eventually([&] { return saverWindows("fixture").size() == 1; }));

    xrandr("--setmonitor RIGHT 640/169x480/127+800+0 none");
    EXPECT_TRUE(eventually([&] { return saverWindows("fixture").size() == 2; })) << "no view for the new monitor";
    EXPECT_TRUE(eventually([&] {
        return redPixelsAboveBottomOf({800, 0, 640, 480}) == 16;
    })) << "the new view does not draw at the monitor's size";

    xrandr("--delmonitor RIGHT");
    EXPECT_TRUE(eventually([&] { return saverWindows("fixture").size() == 1; }))
        << "the view of the removed monitor stayed";
    EXPECT_TRUE(host.running());
    EXPECT_EQ(redPixelsAboveBottomOf({0, 0, 800, 600}), 16);
    host.signal(SIGTERM);
    EXPECT_EQ(host.finish(3000).status, 0);
}

TEST_F(Monitors, ListSaysWhichScreensGetViews)
{
    setMonitors({"LEFT 720/190x600/158+0+0 none", "RIGHT 720/190x600/158+720+0 none", "ALL 1440/380x600/158+0+0 screen",
                 "COPY 720/190x600/158+720+0 none"});
    HostProcess host;
    host.setEnvironment("DISPLAY", displayName);
    const ProcessResult list = host.run({"list", "--verbose"});
    ASSERT_EQ(list.status, 0) << list.err;
    const std::string screens = list.out.substr(list.out.find("\nscreen ") + 1);
    EXPECT_EQ(screens,
              "screen  geometry       view\n"
              "ALL     1440x600+0+0   none (covered by other screens)\n"
              "LEFT    720x600+0+0    main view\n"
              "RIGHT   720x600+720+0  view\n"
              "COPY    720x600+720+0  none (same area as RIGHT)\n");
}

// When the main monitor goes and one inside another comes, that other one becomes main and its
// view, black until then, starts over with the stars.
TEST_F(Monitors, MainScreenOnlyFollowsTheMainScreen)
{
    setMonitors({"LEFT 800/211x600/158+0+0 none", "MAIN 640/169x480/127+800+0 screen"});
    const MonitorArea left{0, 0, 800, 600}, right{800, 0, 640, 480};
    HostProcess host(BUILD_SAVERS_DIR);
    host.setEnvironment("DISPLAY", displayName);
    storeMainScreenOnly(host, true);
    paintRoot();
    host.start({"run", "astrowhirl", "--config-dir", config.str()});
    EXPECT_TRUE(eventually([&] { return stars(right) > 20 && lit(left) == 0; })) << "no stars on the main monitor";

    // A new name: Qt misses a monitor set again under its old name when both changes reach it
    // at once.
    xrandr("--delmonitor MAIN");
    xrandr("--setmonitor INNER 320/85x240/63+100+100 screen");
    EXPECT_TRUE(eventually([&] { return stars(left) > 20 && lit(right) == right.width * right.height; }))
        << "left " << stars(left) << ", right " << lit(right);
    EXPECT_TRUE(eventually([&] { return saverWindows("astrowhirl").size() == 1; }));
    EXPECT_TRUE(throughout([&] { return saverWindows("astrowhirl").size() == 1; }, 300ms));
    host.signal(SIGTERM);
    EXPECT_EQ(host.finish(3000).status, 0);
}
