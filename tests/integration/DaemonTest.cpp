// `saverhost daemon` on an X server and a session bus of each test's own: the saver comes up
// on idleness over a white "desktop" window, input ends it, outside bus clients inhibit it,
// and the daemon's child, settings and display claim behave as a desktop needs.
#include "Eventually.h"
#include "HostProcess.h"
#include "OwnSessionBus.h"
#include "OwnXServer.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib defines macros (None, Bool) that clash with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The processes a process started (the daemon's: the saver's).
std::vector<pid_t> childrenOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    for (pid_t child; file >> child;)
        children.push_back(child);
    return children;
}

struct Pixels {
    int white = 0, red = 0, other = 0;  // "other": neither black, white nor red
};

// An outside client of the bus (python3-gi): asks for as many inhibits as its argument says,
// prints how many it got and how many were refused, and holds them until it is killed.
const char* const inhibitingClient = R"(
import sys, time
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
granted = refused = 0
for i in range(int(sys.argv[1])):
    try:
        bus.call_sync('org.freedesktop.ScreenSaver', '/ScreenSaver', 'org.freedesktop.ScreenSaver', 'Inhibit',
                      GLib.Variant('(ss)', ('movie-player', 'playing a film')), GLib.VariantType('(u)'),
                      Gio.DBusCallFlags.NONE, -1, None)
        granted += 1
    except GLib.Error:
        refused += 1
print(granted, refused, flush=True)
time.sleep(120)
)";

class DaemonOnDisplay : public testing::Test {
protected:
    explicit DaemonOnDisplay(int screenWidth = 320, int screenHeight = 240)
        : width(screenWidth), height(screenHeight),
          server_(std::to_string(screenWidth) + "x" + std::to_string(screenHeight))
    {
    }

    void SetUp() override
    {
        ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start";
        ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start";
        // The daemon, gdbus, xdotool and this process all talk to the test's own server and bus.
        setenv("DISPLAY", server_.display().c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        const int screen = DefaultScreen(display);
        desktop_ = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                       WhitePixel(display, screen), WhitePixel(display, screen));
        XMapWindow(display, desktop_);
        XSync(display, False);
        xdotool("mousemove 10 10");
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
    }

    void writeSettings(const std::string& lines) { writeFile(config.file("saverhost.ini"), "[General]\n" + lines); }

    // Starts the daemon with these settings lines (the fixture module, unless they say else).
    void startDaemon(const std::string& settings, HostProcess& host, std::vector<std::string> extra = {})
    {
        writeSettings("module=fixture\n" + settings);
        host.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus_.address());
        std::vector<std::string> args{"--config-dir", config.str(), "daemon"};
        args.insert(args.end(), extra.begin(), extra.end());
        host.start(args);
    }

    // Ends the daemon as systemd does; what it logged.
    static ProcessResult stop(HostProcess& daemon)
    {
        daemon.signal(SIGTERM);
        ProcessResult result = daemon.finish(5000);
        EXPECT_EQ(result.status, 0) << result.err;
        return result;
    }

    ProcessResult saverhost(const std::vector<std::string>& args)
    {
        HostProcess client;
        client.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus_.address());
        std::vector<std::string> all{"--config-dir", config.str()};
        all.insert(all.end(), args.begin(), args.end());
        return client.run(all, 20000);
    }

    Pixels screen()
    {
        Pixels pixels;
        XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, width, height, AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long p = XGetPixel(image, x, y) & 0xffffff;
                pixels.white += p == 0xffffff;
                pixels.red += p == 0xff0000;
                pixels.other += p != 0 && p != 0xffffff && p != 0xff0000;
            }
        XDestroyImage(image);
        return pixels;
    }
    // The fixture draws on black: its red square is up and no desktop shows.
    bool saverShown()
    {
        const Pixels p = screen();
        return p.white == 0 && p.red == 16;
    }
    bool desktopShown() { return screen().white == width * height; }
    bool allBlack()
    {
        const Pixels p = screen();
        return p.white == 0 && p.red == 0 && p.other == 0;
    }

    static void xdotool(const std::string& words) { runShell("xdotool " + words); }

    static ProcessResult gdbus(const std::string& method, const std::string& arguments = "")
    {
        return runShell(
            "gdbus call --session --dest org.freedesktop.ScreenSaver --object-path /org/freedesktop/ScreenSaver "
            "--method org.freedesktop.ScreenSaver."
            + method + " " + arguments);
    }

    const int width, height;
    Display* display = nullptr;
    TempDir config;

private:
    OwnXServer server_;
    OwnSessionBus bus_;
    unsigned long desktop_ = 0;
};

TEST_F(DaemonOnDisplay, SaverCoversTheScreenAfterTheIdleDelayAndMotionEndsIt)
{
    HostProcess daemon;
    startDaemon("idleDelay=1\n", daemon);
    EXPECT_TRUE(eventually([&] { return saverShown(); })) << "white " << screen().white << ", red " << screen().red;
    EXPECT_EQ(saverhost({"status"}).out.substr(0, 7), "active ");

    xdotool("mousemove 100 100 mousemove 150 120");
    EXPECT_TRUE(eventually([&] { return desktopShown(); }, 3s)) << "white " << screen().white;
    EXPECT_EQ(saverhost({"status"}).out.substr(0, 9), "inactive ");
    EXPECT_TRUE(eventually([&] { return childrenOf(daemon.pid()).empty(); }, 3s));

    stop(daemon);
}

TEST_F(DaemonOnDisplay, AnOutsideClientsInhibitKeepsTheSaverAwayUntilTheClientLeaves)
{
    HostProcess daemon;
    startDaemon("idleDelay=1\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; })) << "the daemon is not on the bus";
    // A client that asks a thousand times holds a bounded number of inhibits.
    ChildProcess client({"/usr/bin/python3", "-c", inhibitingClient, "1000"}, currentEnvironment());
    const auto inhibits = [&] {
        const std::string out = saverhost({"status"}).out;
        int count = 0;
        for (std::size_t at = 0;
             (at = out.find("\ninhibited by movie-player: playing a film\n", at)) != std::string::npos; ++at)
            ++count;
        return count;
    };
    ASSERT_TRUE(eventually([&] { return inhibits() == 64; }, 20s)) << inhibits();
    xdotool("mousemove 20 20");
    EXPECT_TRUE(throughout([&] { return desktopShown(); }, 2500ms)) << "the saver came up through an inhibit";
    EXPECT_EQ(saverhost({"status"}).out.substr(0, 9), "inactive ");
    // Asking still starts it, and input still ends it.
    EXPECT_EQ(saverhost({"activate"}).status, 0);
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    xdotool("mousemove 60 60 mousemove 90 90");
    EXPECT_TRUE(eventually([&] { return desktopShown(); }, 3s));

    client.signal(SIGKILL);
    EXPECT_EQ(client.finish(3000).out, "64 936\n");
    EXPECT_TRUE(eventually([&] { return inhibits() == 0; }, 3s));
    EXPECT_TRUE(eventually([&] { return saverShown(); }, 5s)) << "the client's leaving did not release the inhibit";
    stop(daemon);
}

TEST_F(DaemonOnDisplay, AnInhibitWhoseClientLeftBeforeItWasAnsweredIsReleased)
{
    HostProcess daemon;
    startDaemon("idleDelay=1\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; })) << "the daemon is not on the bus";
    // A player that asks and crashes at once: held still, the daemon meets the request only
    // once the client has left the bus.
    daemon.signal(SIGSTOP);
    const ProcessResult client
        = runShell("/usr/bin/python3 -c \"import os\nfrom gi.repository import Gio, GLib\n"
                   "bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)\n"
                   "call = Gio.DBusMessage.new_method_call('org.freedesktop.ScreenSaver', '/ScreenSaver', "
                   "'org.freedesktop.ScreenSaver', 'Inhibit')\n"
                   "call.set_body(GLib.Variant('(ss)', ('movie-player', 'crashed')))\n"
                   "bus.send_message(call, Gio.DBusSendMessageFlags.NONE)\nbus.flush_sync(None)\nos._exit(0)\n\"");
    daemon.signal(SIGCONT);
    ASSERT_EQ(client.status, 0) << client.err;
    EXPECT_TRUE(eventually([&] { return saverhost({"status"}).out.find("inhibited by") == std::string::npos; }, 3s))
        << saverhost({"status"}).out;
    xdotool("mousemove 70 70");
    EXPECT_TRUE(eventually([&] { return saverShown(); }, 5s)) << "the inhibit of a client that is gone still holds";
    stop(daemon);
}

TEST_F(DaemonOnDisplay, BusInterfaceAndCommandsStartAndEndTheSaver)
{
    HostProcess daemon;
    startDaemon("idleDelay=600\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; })) << "the daemon is not on the bus";
    ChildProcess monitor({"/usr/bin/gdbus", "monitor", "--session", "--dest", "org.freedesktop.ScreenSaver"},
                         currentEnvironment());
    std::this_thread::sleep_for(500ms);  // the monitor subscribes

    EXPECT_EQ(gdbus("GetActive").out, "(false,)\n");
    EXPECT_EQ(gdbus("SetActive", "true").out, "(true,)\n");
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    EXPECT_EQ(gdbus("GetActive").out, "(true,)\n");
    const ProcessResult unknown = gdbus("UnInhibit", "4242");
    EXPECT_NE(unknown.status, 0);
    EXPECT_NE(unknown.err.find("InvalidArgs"), std::string::npos) << unknown.err;
    EXPECT_EQ(gdbus("GetActive").out, "(true,)\n") << "an unknown cookie changed something";
    EXPECT_EQ(gdbus("SetActive", "false").out, "(true,)\n");
    EXPECT_TRUE(eventually([&] { return desktopShown(); }));

    EXPECT_EQ(saverhost({"activate"}).status, 0);
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    const ProcessResult active = saverhost({"status"});
    EXPECT_EQ(active.out.substr(0, 7), "active ") << active.out;
    EXPECT_NE(active.out.find("module fixture"), std::string::npos) << active.out;
    EXPECT_EQ(saverhost({"deactivate"}).status, 0);
    EXPECT_TRUE(eventually([&] { return desktopShown(); }));

    monitor.signal(SIGTERM);
    const std::string signals = monitor.finish(3000).out;
    const std::size_t on = signals.find("org.freedesktop.ScreenSaver.ActiveChanged (true,)");
    const std::size_t off = signals.find("org.freedesktop.ScreenSaver.ActiveChanged (false,)", on);
    EXPECT_NE(on, std::string::npos) << signals;
    EXPECT_NE(off, std::string::npos) << signals;
    stop(daemon);
    EXPECT_EQ(saverhost({"status"}).err, "saverhost: no saverhost daemon is running in this session\n");
    EXPECT_EQ(saverhost({"activate"}).status, 1);
}

// A command that ends at once meets the bus's last messages as it exits: however many run side
// by side, each says its one line and nothing more.
TEST_F(DaemonOnDisplay, ControlCommandsWithNoDaemonSayTheirOneLineAndNothingMore)
{
    for (int round = 0; round < 8; ++round) {
        std::vector<std::future<ProcessResult>> runs;
        for (const char* command : {"status", "activate", "deactivate", "status", "status", "activate"})
            runs.push_back(std::async(std::launch::async, [this, command] { return saverhost({command}); }));
        for (std::future<ProcessResult>& run : runs) {
            const ProcessResult result = run.get();
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, "saverhost: no saverhost daemon is running in this session\n");
        }
    }
}

TEST_F(DaemonOnDisplay, AKilledSaverLeavesTheScreenBlackAndComesBackOnce)
{
    HostProcess daemon;
    startDaemon("idleDelay=600\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; }));
    ASSERT_TRUE(eventually([&] { return saverShown(); }));
    for (int round = 0; round < 2; ++round) {
        const std::vector<pid_t> children = childrenOf(daemon.pid());
        ASSERT_EQ(children.size(), 1u);
        kill(children.front(), SIGKILL);
        EXPECT_TRUE(throughout([&] { return screen().white == 0; }, 300ms)) << "the desktop showed";
        if (round == 0) {
            EXPECT_TRUE(eventually([&] { return saverShown(); })) << "the saver did not come back";
        }
    }
    EXPECT_TRUE(throughout([&] { return allBlack(); }, 1s)) << "a second death is not restarted";
    xdotool("mousemove 100 100 mousemove 150 120");
    EXPECT_TRUE(eventually([&] { return desktopShown(); }));
    const ProcessResult result = stop(daemon);
    EXPECT_NE(result.err.find("saver \"fixture\" was killed by signal 9; starting it again"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("saver \"fixture\" was killed by signal 9 again; the screen stays black until input"),
              std::string::npos)
        << result.err;
}

TEST_F(DaemonOnDisplay, ASecondDaemonIsRefusedUnlessItReplacesTheFirst)
{
    HostProcess first;
    startDaemon("idleDelay=600\n", first);
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; }));
    const ProcessResult second = saverhost({"daemon"});
    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.err,
              "saverhost: a daemon already runs on display " + std::string(std::getenv("DISPLAY")) + " (PID "
                  + std::to_string(first.pid()) + "); --replace takes over\n");

    HostProcess replacing;
    startDaemon("idleDelay=600\n", replacing, {"--replace"});
    const ProcessResult replaced = first.finish(10000);
    EXPECT_EQ(replaced.status, 0);
    EXPECT_NE(replaced.err.find("another daemon takes over this display; this one ends"), std::string::npos);
    EXPECT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; })) << "the new daemon is not on the bus";
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    const ProcessResult result = stop(replacing);
    EXPECT_EQ(result.err.find("already owned"), std::string::npos) << result.err;
}

TEST_F(DaemonOnDisplay, SettingsChangedUnderARunningDaemonApplyAndGarbageIsSaidOnce)
{
    HostProcess daemon;
    startDaemon("idleDelay=600\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; }));
    for (int i = 0; i < 2; ++i)
        writeSettings("module=fixture\nidleDelay=soon\nlockDelay=" + std::to_string(i) + "\n");
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(saverhost({"defaults", "write", "saverhost", "idleDelay", "-int", "1"}).status, 0);
    EXPECT_EQ(saverhost({"defaults", "read", "saverhost", "idleDelay"}).out, "1\n");
    const ProcessResult typo = saverhost({"defaults", "write", "saverhost", "idledelay", "5"});
    EXPECT_EQ(typo.status, 2);
    EXPECT_EQ(typo.err,
              "saverhost: saverhost has no key \"idledelay\"; did you mean \"idleDelay\"? (its keys: "
              "blankDelay, idleDelay, lockCommand, lockDelay, module)\n");
    xdotool("mousemove 30 30");
    EXPECT_TRUE(eventually([&] { return saverShown(); }, 5s)) << "the new idle delay did not apply";
    const ProcessResult result = stop(daemon);
    const std::string said = "saverhost.ini: idleDelay \"soon\" is not a whole number from 1 to 32767; using 600";
    const std::size_t first = result.err.find(said);
    EXPECT_NE(first, std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(said, first + 1), std::string::npos) << "said more than once:\n" << result.err;
}

TEST_F(DaemonOnDisplay, SigtermWhileTheSaverIsUpLeavesTheDesktopUncovered)
{
    HostProcess daemon;
    startDaemon("idleDelay=1\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverShown(); }));
    const std::vector<pid_t> children = childrenOf(daemon.pid());
    stop(daemon);
    EXPECT_TRUE(desktopShown());
    for (pid_t child : children)
        EXPECT_NE(kill(child, 0), 0) << "the saver child outlived the daemon";
}

TEST_F(DaemonOnDisplay, AFailingLockCommandIsLoggedAndTheSaverStaysUp)
{
    HostProcess daemon;
    startDaemon("idleDelay=600\nlockDelay=0\nlockCommand=\"sh -c 'exit 3'\"\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; }));
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    EXPECT_TRUE(throughout([&] { return screen().white == 0; }, 1500ms)) << "the saver ended for a failed lock";
    writeSettings("module=fixture\nidleDelay=600\nlockCommand=no-such-locker --now\n");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(gdbus("Lock").status, 0);
    EXPECT_TRUE(throughout([&] { return screen().white == 0; }, 1500ms));
    const ProcessResult result = stop(daemon);
    EXPECT_NE(result.err.find("lock command \"sh -c 'exit 3'\" failed with exit status 3"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("lock command \"no-such-locker --now\" could not start"), std::string::npos)
        << result.err;
}

TEST_F(DaemonOnDisplay, ALockCommandThatTakesOverEndsTheSaver)
{
    HostProcess daemon;
    // The locker outlives the daemon; its output goes elsewhere so the daemon's ends with it.
    startDaemon("idleDelay=600\nlockCommand=sh -c 'exec sleep 30 >/dev/null 2>&1'\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; }));
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    EXPECT_EQ(gdbus("Lock").status, 0);
    EXPECT_TRUE(eventually([&] { return desktopShown(); }, 5s)) << "the saver stayed over the locker";
    stop(daemon);
}

TEST_F(DaemonOnDisplay, BlankDelayStopsTheAnimationAndHoldsBlack)
{
    HostProcess daemon;
    startDaemon("idleDelay=600\nblankDelay=1\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; }));
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    EXPECT_TRUE(eventually([&] { return childrenOf(daemon.pid()).empty(); }, 5s)) << "the animation goes on";
    EXPECT_TRUE(allBlack());
    stop(daemon);
    EXPECT_TRUE(desktopShown());
}

TEST_F(DaemonOnDisplay, AModuleThatIsNotInstalledGivesWayToAnInstalledOne)
{
    HostProcess daemon(FIXTURE_SAVERS_DIR);
    writeSettings("module=nosuchsaver\nidleDelay=600\n");
    daemon.setEnvironment("DBUS_SESSION_BUS_ADDRESS", std::getenv("DBUS_SESSION_BUS_ADDRESS"));
    daemon.start({"--config-dir", config.str(), "daemon"});
    ASSERT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; }));
    const ProcessResult status = saverhost({"status"});
    EXPECT_TRUE(status.out.find("module fixture") != std::string::npos
                || status.out.find("module crawlgrid") != std::string::npos
                || status.out.find("module astrowhirl") != std::string::npos)
        << status.out;
    EXPECT_EQ(childrenOf(daemon.pid()).size(), 1u);
    const ProcessResult result = stop(daemon);
    EXPECT_NE(result.err.find("module \"nosuchsaver\" is not installed; showing an installed one, picked at random"),
              std::string::npos)
        << result.err;
}

TEST_F(DaemonOnDisplay, WithTheNameTakenOrNoBusItSaysSoAndStillWorks)
{
    // A desktop's own service holds the name: the daemon goes on, and answers on its own name.
    ChildProcess owner({"/usr/bin/python3", "-c",
                        "import time\nfrom gi.repository import Gio, GLib\n"
                        "bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)\n"
                        "bus.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', "
                        "'RequestName', GLib.Variant('(su)', ('org.freedesktop.ScreenSaver', 4)), None, 0, -1, None)\n"
                        "print('owned', flush=True)\ntime.sleep(120)\n"},
                       currentEnvironment());
    ASSERT_TRUE(eventually([] {
        return runShell("gdbus call --session --dest org.freedesktop.DBus --object-path "
                        "/org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner "
                        "org.freedesktop.ScreenSaver")
                   .out
            == "(true,)\n";
    }));
    HostProcess daemon;
    startDaemon("idleDelay=600\n", daemon);
    EXPECT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; }));
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    ProcessResult result = stop(daemon);
    EXPECT_NE(result.err.find("org.freedesktop.ScreenSaver is already owned on the session bus; running without it\n"),
              std::string::npos)
        << result.err;

    HostProcess busless;
    busless.setEnvironment("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + config.file("no-bus"));
    writeSettings("module=fixture\nidleDelay=1\n");
    busless.start({"--config-dir", config.str(), "daemon"});
    xdotool("mousemove 40 40");
    EXPECT_TRUE(eventually([&] { return saverShown(); })) << "idleness alone does not start the saver";
    result = stop(busless);
    EXPECT_NE(result.err.find("no session bus ("), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("); running without org.freedesktop.ScreenSaver, so applications cannot inhibit the "
                              "saver\n"),
              std::string::npos)
        << result.err;
}

// Two RandR monitors side by side, as a desktop with two screens reports them.
class DaemonOnTwoMonitors : public DaemonOnDisplay {
protected:
    DaemonOnTwoMonitors() : DaemonOnDisplay(640, 240) {}

    void SetUp() override
    {
        DaemonOnDisplay::SetUp();
        // A cover may go between listing the windows and asking about one; Xlib's own handler
        // would end the test program for that (and leave the daemon holding ctest's pipe).
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        for (const char* monitor : {"LEFT 320/84x240/63+0+0 screen", "RIGHT 320/84x240/63+320+0 none"})
            ASSERT_EQ(runShell(std::string("xrandr --setmonitor ") + monitor).status, 0);
    }

    // The daemon's black windows that are up, as "WxH+X+Y", left to right.
    std::vector<std::string> coverWindows()
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<std::pair<int, std::string>> found;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                char* name = nullptr;
                XWindowAttributes a{};
                if (XFetchName(display, children[i], &name) && std::string(name) == "saverhost: cover"
                    && XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
                    found.emplace_back(a.x,
                                       std::to_string(a.width) + "x" + std::to_string(a.height) + "+"
                                           + std::to_string(a.x) + "+" + std::to_string(a.y));
                if (name)
                    XFree(name);
            }
            XFree(children);
        }
        std::sort(found.begin(), found.end());
        std::vector<std::string> areas;
        for (const auto& [x, area] : found)
            areas.push_back(area);
        return areas;
    }
};

TEST_F(DaemonOnTwoMonitors, EveryMonitorIsCoveredAndAMonitorChangedWhileUpIsFollowed)
{
    HostProcess daemon;
    startDaemon("idleDelay=600\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; }));
    using Areas = std::vector<std::string>;
    EXPECT_TRUE(eventually([&] { return coverWindows() == Areas{"320x240+0+0", "320x240+320+0"}; }));
    EXPECT_TRUE(eventually([&] { return screen().white == 0; }));

    ASSERT_EQ(runShell("xrandr --delmonitor RIGHT && xrandr --setmonitor RIGHT 200/53x240/63+320+0 none").status, 0);
    EXPECT_TRUE(eventually([&] {
        return coverWindows() == Areas{"320x240+0+0", "200x240+320+0"};
    })) << coverWindows().size()
        << " windows";
    stop(daemon);
    EXPECT_TRUE(coverWindows().empty());
}

TEST_F(DaemonOnTwoMonitors, AMonitorSpanningTheOthersLaysNoBlackOverTheirViews)
{
    // As a server that reports its whole screen beside the two halves it is made of.
    ASSERT_EQ(runShell("xrandr --setmonitor SPAN 640/169x240/63+0+0 none").status, 0);
    HostProcess daemon;
    startDaemon("idleDelay=600\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; }));
    // Each half's view draws one red square.
    EXPECT_TRUE(eventually([&] { return screen().red == 32; })) << screen().red;
    // A monitor plugged in while the saver is up, which the left half covers.
    ASSERT_EQ(runShell("xrandr --setmonitor SMALL 100/26x100/26+0+0 none").status, 0);
    using Areas = std::vector<std::string>;
    EXPECT_TRUE(eventually([&] {
        return coverWindows() == Areas{"320x240+0+0", "320x240+320+0"};
    })) << coverWindows().size()
        << " windows";
    EXPECT_TRUE(throughout([&] { return screen().red == 32; }, 1500ms)) << "a half went black: " << screen().red;
    stop(daemon);
}

// The X server going away ends the daemon and its child; none is left behind.
TEST(DaemonWithoutItsServer, EndsWithItsChildWhenTheServerGoes)
{
    OwnSessionBus bus;
    TempDir config;
    writeFile(config.file("saverhost.ini"), "[General]\nmodule=fixture\nidleDelay=1\n");
    HostProcess daemon;
    std::vector<pid_t> children;
    {
        OwnXServer server("320x240");
        ASSERT_FALSE(server.display().empty());
        daemon.setEnvironment("DISPLAY", server.display());
        daemon.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
        daemon.start({"--config-dir", config.str(), "daemon"});
        ASSERT_TRUE(eventually([&] { return !(children = childrenOf(daemon.pid())).empty(); }))
            << "no saver child started";
        std::this_thread::sleep_for(500ms);
    }
    const ProcessResult result = daemon.finish(5000);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("saverhost: the X11 display went away; the daemon ends\n"), std::string::npos)
        << result.err;
    for (pid_t child : children)
        EXPECT_TRUE(eventually([&] { return kill(child, 0) != 0; }, 3s)) << "the saver child " << child << " is left";
}

TEST(DaemonWithoutDisplay, SaysItNeedsOneInOneLine)
{
    HostProcess daemon;
    daemon.setEnvironment("DISPLAY", "");
    daemon.setEnvironment("WAYLAND_DISPLAY", "");
    const ProcessResult result = daemon.run({"daemon"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "saverhost: idle activation needs a Wayland or X11 display, and neither WAYLAND_DISPLAY "
                          "nor DISPLAY is set\n");
}

}  // namespace
