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
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <poll.h>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

// The processes a process started (the daemon's: the saver's).
std::vector<pid_t> childrenOf(pid_t pid)
{
    // The kernel lists children per thread, and the main thread's id equals the process id, so
    // this path shows what the main thread forked. A child started from another thread would not
    // be in it.
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    // Reading stops at the end of the list, or at once when the process is gone and the file did
    // not open. Both "no children" and "no such process" therefore give an empty vector, which the
    // tests read as "no saver is running".
    for (pid_t child; file >> child;)
        children.push_back(child);
    return children;
}

// The process's child that runs `program`, or 0.
pid_t childNamed(pid_t pid, const std::string& program)
{
    for (pid_t child : childrenOf(pid)) {
        std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == program)
            return child;
    }
    return 0;
}

// Black is not counted: it is what remains of width * height after these three.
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

// A number from a line of /proc/PID/status ("VmRSS:", in kB).
long statusValue(pid_t pid, const std::string& key)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(file, line);)
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

long openDescriptors(pid_t pid)
{
    long count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        ++count;
    return count;
}

// Clock ticks of processor time the process has used.
long cpuTicks(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 0; i < 11; ++i)
        fields >> field;  // state .. cmajflt
    long user = 0, system = 0;
    fields >> user >> system;
    return user + system;
}

// A bus client that makes its calls as fast as it can: pairs of SetActive(true) and
// SetActive(false) sent without waiting for the answers ("storm"), or cycles of Lock(), Inhibit
// and UnInhibit ("cycle"). Then it prints the slowest GetActive of twenty, in milliseconds.
const char* const pipeliningClient = R"(
import sys, time
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
def send(method, body):
    call = Gio.DBusMessage.new_method_call('org.freedesktop.ScreenSaver', '/ScreenSaver',
                                           'org.freedesktop.ScreenSaver', method)
    if body is not None:
        call.set_body(body)
    return bus.send_message_with_reply(call, Gio.DBusSendMessageFlags.NONE, 60000, None, None, None)
what, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    if what == 'storm':
        send('SetActive', GLib.Variant('(b)', (True,)))
        send('SetActive', GLib.Variant('(b)', (False,)))
    else:
        try:
            bus.call_sync('org.freedesktop.ScreenSaver', '/ScreenSaver', 'org.freedesktop.ScreenSaver', 'Lock',
                          None, None, Gio.DBusCallFlags.NONE, 60000, None)
        except GLib.Error:
            pass
        cookie = bus.call_sync('org.freedesktop.ScreenSaver', '/ScreenSaver', 'org.freedesktop.ScreenSaver',
                               'Inhibit', GLib.Variant('(ss)', ('player', 'a film')), GLib.VariantType('(u)'),
                               Gio.DBusCallFlags.NONE, 60000, None).unpack()[0]
        bus.call_sync('org.freedesktop.ScreenSaver', '/ScreenSaver', 'org.freedesktop.ScreenSaver', 'UnInhibit',
                      GLib.Variant('(u)', (cookie,)), None, Gio.DBusCallFlags.NONE, 60000, None)
bus.flush_sync(None)
worst = 0
for i in range(20):
    start = time.monotonic()
    bus.call_sync('org.freedesktop.ScreenSaver', '/ScreenSaver', 'org.freedesktop.ScreenSaver', 'GetActive', None,
                  GLib.VariantType('(b)'), Gio.DBusCallFlags.NONE, 60000, None)
    worst = max(worst, time.monotonic() - start)
    time.sleep(0.02)
print(int(worst * 1000), flush=True)
)";

class DaemonOnDisplay : public testing::Test {
protected:
    // One pair of numbers sets both the server's size (320 and 240 give "320x240") and the area
    // that screen() reads, so white == width * height means the whole screen.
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
        // A request on a window that is not there or not viewable yet (a cover going while the
        // test lists windows, the desktop window while the window manager reparents it) fails;
        // Xlib's own handler would end the test program for that, and leave its X server and
        // window manager holding ctest's pipe. The checks that follow see the failure.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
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
        host.setEnvironment("DBUS_SESSION_BUS_ADDRESS", std::getenv("DBUS_SESSION_BUS_ADDRESS"));
        host.startDaemon(config, extra);
    }

    // Ends the daemon as systemd does; what it logged.
    static ProcessResult stop(HostProcess& daemon)
    {
        ProcessResult result = daemon.terminate(5000);
        EXPECT_EQ(result.status, 0) << result.err;
        return result;
    }

    ProcessResult saverhost(const std::vector<std::string>& args)
    {
        HostProcess client;
        client.setEnvironment("DBUS_SESSION_BUS_ADDRESS", std::getenv("DBUS_SESSION_BUS_ADDRESS"));
        return client.runOn(config, args, 20000);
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
    // Under a window manager, whose frames are neither white nor black: no saver, and the
    // desktop shows.
    bool saverGone()
    {
        const Pixels p = screen();
        return p.red == 0 && p.white > 0;
    }
    bool allBlack()
    {
        const Pixels p = screen();
        return p.white == 0 && p.red == 0 && p.other == 0;
    }

    static void xdotool(const std::string& words)
    {
        const ProcessResult result = runShell("xdotool " + words);
        ASSERT_EQ(result.status, 0) << "xdotool " << words << ": " << result.err;
    }

    // A window manager, as on a desktop: it frames, raises and focuses the windows mapped.
    void startWindowManager()
    {
        windowManager_
            = std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/bin/openbox"}, currentEnvironment());
        ASSERT_TRUE(eventually([] {
            return runShell("xprop -root _NET_SUPPORTING_WM_CHECK").out.find("window id") != std::string::npos;
        })) << "openbox did not start";
    }

    // A window of the test's own, `colour` all over, mapped at x, y: a dialog, or a popup
    // when it bypasses the window manager.
    Window mapWindow(int x, int y, bool overrideRedirect, unsigned long colour)
    {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = overrideRedirect;
        attributes.background_pixel = colour;
        const Window window = XCreateWindow(display, DefaultRootWindow(display), x, y, 80, 60, 0, CopyFromParent,
                                            InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(display, window);
        XSync(display, False);
        return window;
    }

    // Whether a keyboard grab of the test's own is refused, as when a locker holds the keyboard.
    bool keyboardHeldByAnother()
    {
        const int result = XGrabKeyboard(display, desktop_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (result == GrabSuccess)
            XUngrabKeyboard(display, CurrentTime);
        XSync(display, False);
        return result == AlreadyGrabbed;
    }

    std::string status() { return saverhost({"status"}).out; }
    static bool says(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    static ProcessResult gdbus(const std::string& method, const std::string& arguments = "")
    {
        // Prints the reply as a tuple, such as "(true,)" and a newline. An error reply gives a
        // nonzero status and its text in err.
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

protected:
    unsigned long desktop_ = 0;
    std::unique_ptr<ChildProcess> windowManager_;
};

TEST_F(DaemonOnDisplay, SaverCoversTheScreenAfterTheIdleDelayAndMotionEndsIt)
{
    HostProcess daemon;
    startDaemon("idleDelay=1\n", daemon);
    EXPECT_TRUE(eventually([&] { return saverShown(); })) << "white " << screen().white << ", red " << screen().red;
    EXPECT_EQ(saverhost({"status"}).out.substr(0, 7), "active ");
    const std::vector<pid_t> saver = childrenOf(daemon.pid());

    xdotool("mousemove 100 100 mousemove 150 120");
    EXPECT_TRUE(eventually([&] { return desktopShown(); }, 3s)) << "white " << screen().white;
    EXPECT_EQ(saverhost({"status"}).out.substr(0, 9), "inactive ");
    // The next saver is made ready within a second: the one that showed is what must end.
    for (pid_t child : saver)
        EXPECT_TRUE(eventually([&] { return kill(child, 0) != 0; }, 3s)) << "the saver " << child << " is left";

    stop(daemon);
}

TEST_F(DaemonOnDisplay, AnOutsideClientsInhibitKeepsTheSaverAwayUntilTheClientLeaves)
{
    HostProcess daemon;
    startDaemon("idleDelay=1\n", daemon);
    // `status` fails as long as no daemon answers on the bus, so this waits until the daemon can
    // take calls.
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; })) << "the daemon is not on the bus";
    // A client that asks a thousand times holds a bounded number of inhibits.
    ChildProcess client({"/usr/bin/python3", "-c", inhibitingClient, "1000"}, currentEnvironment());
    // Neighbouring entries share a newline: the one that ends an entry is the one the next match
    // begins with. The search therefore goes on one character after the last match. Skipping the
    // whole match would miss every second entry and count 32 for 64.
    const auto inhibits = [&] {
        const std::string out = saverhost({"status"}).out;
        int count = 0;
        for (std::size_t at = 0;
             (at = out.find("\ninhibited by movie-player: playing a film\n", at)) != std::string::npos; ++at)
            ++count;
        return count;
    };
    // The limit is long because the client makes its thousand calls one after another, waiting for
    // each answer.
    ASSERT_TRUE(eventually([&] { return inhibits() == 64; }, 20s)) << inhibits();
    // The motion ends a saver that came up before the first inhibit and restarts the idle time.
    // The 2.5 seconds watched are longer than the idle delay of 1, so without the inhibits the
    // saver would appear within them.
    xdotool("mousemove 20 20");
    EXPECT_TRUE(throughout([&] { return desktopShown(); }, 2500ms)) << "the saver came up through an inhibit";
    EXPECT_EQ(saverhost({"status"}).out.substr(0, 9), "inactive ");
    // Asking still starts it, and input still ends it.
    EXPECT_EQ(saverhost({"activate"}).status, 0);
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    xdotool("mousemove 60 60 mousemove 90 90");
    EXPECT_TRUE(eventually([&] { return desktopShown(); }, 3s));

    // SIGKILL leaves the client no chance to release anything, so the daemon has to notice that it
    // left the bus. The client flushed its line earlier, so "64 936" survives: 64 granted and 936
    // refused make the 1000 asked for.
    client.signal(SIGKILL);
    EXPECT_EQ(client.finish(3000).out, "64 936\n");
    EXPECT_TRUE(eventually([&] { return inhibits() == 0; }, 3s));
    // Nobody asks for the saver here: with the inhibits gone, idleness alone must bring it up.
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
    // The client sends without waiting for a reply, which could not come from a stopped daemon.
    // The flush makes sure the request has left the process before os._exit() drops the connection
    // with no cleanup. runShell() returns after that, so SIGCONT comes when the client is gone.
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
    // The idle delay starts afresh here. It is 1 second, so five are enough unless an inhibit is
    // still held.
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
    // Its first word about the name comes once its subscription is in place.
    ASSERT_TRUE(eventually([&] { return monitor.outSoFar().find(" is owned by ") != std::string::npos; }))
        << monitor.outSoFar();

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
    // Eight rounds of six commands make 48 runs. std::launch::async gives each its own thread;
    // without it the library may put a run off until get(), and the six would go one after
    // another.
    for (int round = 0; round < 8; ++round) {
        std::vector<std::future<ProcessResult>> runs;
        for (const char* command : {"status", "activate", "deactivate", "status", "status", "activate"})
            runs.push_back(std::async(std::launch::async, [this, command] { return saverhost({command}); }));
        for (std::future<ProcessResult>& run : runs) {
            const ProcessResult result = run.get();
            EXPECT_EQ(result.status, 1);
            // The whole of err is compared, so one extra line from the bus library fails the test.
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
    // The first round kills the saver that `activate` started, the second kills the one that
    // replaced it. The child is looked up anew each time because its process id changes.
    for (int round = 0; round < 2; ++round) {
        const std::vector<pid_t> children = childrenOf(daemon.pid());
        ASSERT_EQ(children.size(), 1u);
        kill(children.front(), SIGKILL);
        // Red may be missing meanwhile, but white may not: something must cover the desktop while
        // no saver process draws.
        EXPECT_TRUE(throughout([&] { return screen().white == 0; }, 300ms)) << "the desktop showed";
        if (round == 0) {
            EXPECT_TRUE(eventually([&] { return saverShown(); })) << "the saver did not come back";
        }
    }
    EXPECT_TRUE(throughout([&] { return allBlack(); }, 1s)) << "a second death is not restarted";
    xdotool("mousemove 100 100 mousemove 150 120");
    EXPECT_TRUE(eventually([&] { return desktopShown(); }));
    const ProcessResult result = stop(daemon);
    // The two messages cannot be mistaken for each other: "9;" directly after the signal is the
    // first death, "9 again;" the second.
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
    // Run as an ordinary command, because a refused daemon has to end by itself, with its own exit
    // status of 2.
    const ProcessResult second = saverhost({"daemon"});
    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.err,
              "saverhost: a daemon already runs on display " + std::string(std::getenv("DISPLAY")) + " (PID "
                  + std::to_string(first.pid()) + "); --replace takes over\n");

    HostProcess replacing;
    startDaemon("idleDelay=600\n", replacing, {"--replace"});
    // No signal is sent: the first daemon must end on its own, and with 0. Once it has, the answer
    // to `activate` below can only come from the new one.
    const ProcessResult replaced = first.finish(10000);
    EXPECT_EQ(replaced.status, 0);
    EXPECT_NE(replaced.err.find("another daemon takes over this display; this one ends"), std::string::npos);
    EXPECT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; })) << "the new daemon is not on the bus";
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    const ProcessResult result = stop(replacing);
    // The new daemon must have got the bus name from the old one, not merely gone on without it.
    EXPECT_EQ(result.err.find("already owned"), std::string::npos) << result.err;
}

TEST_F(DaemonOnDisplay, SettingsChangedUnderARunningDaemonApplyAndGarbageIsSaidOnce)
{
    HostProcess daemon;
    startDaemon("idleDelay=600\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; }));
    for (int i = 0; i < 2; ++i)
        writeSettings("module=fixture\nidleDelay=soon\nlockDelay=" + std::to_string(i) + "\n");
    EXPECT_TRUE(eventually([&] { return daemon.errSoFar().find("idleDelay \"soon\"") != std::string::npos; }))
        << "the daemon did not reread its settings";
    ASSERT_EQ(saverhost({"defaults", "write", "saverhost", "idleDelay", "-int", "1"}).status, 0);
    EXPECT_EQ(saverhost({"defaults", "read", "saverhost", "idleDelay"}).out, "1\n");
    const ProcessResult typo = saverhost({"defaults", "write", "saverhost", "idledelay", "5"});
    EXPECT_EQ(typo.status, 2);
    EXPECT_EQ(typo.err,
              "saverhost: \"saverhost\" has no key \"idledelay\"; did you mean \"idleDelay\"? (its keys: "
              "blankDelay, idleDelay, lockCommand, lockDelay, lockOnSleep, module)\n");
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
    // Noted before the stop, because the list can no longer be read once the daemon is gone.
    const std::vector<pid_t> children = childrenOf(daemon.pid());
    stop(daemon);
    EXPECT_TRUE(desktopShown());
    // Signal 0 sends nothing and only asks whether the process exists. A child that has ended but
    // was not collected still counts as existing.
    for (pid_t child : children)
        EXPECT_NE(kill(child, 0), 0) << "the saver child outlived the daemon";
}

TEST_F(DaemonOnDisplay, AFailingLockCommandIsLoggedAndTheSaverStaysUp)
{
    HostProcess daemon;
    startDaemon("idleDelay=600\nlockDelay=0\nlockCommand=\"sh -c 'exit 3'\"\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; }));
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    EXPECT_TRUE(eventually([&] { return says(status(), "lock failed at "); })) << status();
    EXPECT_TRUE(throughout([&] { return saverShown(); }, 1500ms)) << "the saver ended for a failed lock";
    writeSettings("module=fixture\nidleDelay=600\nlockCommand=no-such-locker --now\n");
    const auto refused = [&] {
        const ProcessResult lock = gdbus("Lock");
        return lock.status != 0 && says(lock.err, "is not found");
    };
    EXPECT_TRUE(eventually(refused, 5s)) << gdbus("Lock").err;
    EXPECT_TRUE(eventually([&] { return saverShown(); }, 3s)) << "the saver did not stay";
    const std::string now = status();
    EXPECT_TRUE(says(now, "lock failed at ") && says(now, ": lock command \"no-such-locker --now\" could not start"))
        << now;
    // The next input ends the saver as usual.
    xdotool("mousemove 100 100 mousemove 150 120");
    EXPECT_TRUE(eventually([&] { return desktopShown(); }));
    writeSettings("module=fixture\nidleDelay=600\nlockCommand=\n");
    EXPECT_TRUE(eventually([&] { return says(gdbus("Lock").err, "no lock command is set"); }, 5s));
    EXPECT_TRUE(desktopShown()) << "a lock with no command covered the screen";
    const ProcessResult result = stop(daemon);
    EXPECT_TRUE(says(result.err,
                     "lock failed: lock command \"sh -c 'exit 3'\" exited with status 3 before it held the "
                     "keyboard; the saver covers the screen"))
        << result.err;
}

// A bus client that sends Lock() as many times as its argument says, all at once, and prints
// how the answers went: "ok=N" and "ERROR.NAME=N", sorted.
const char* const lockFlood = R"(
import sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
loop = GLib.MainLoop()
answers, left = {}, [int(sys.argv[1])]
def answered(connection, result, data):
    reply = connection.send_message_with_reply_finish(result)
    name = reply.get_error_name() if reply.get_message_type() == Gio.DBusMessageType.ERROR else 'ok'
    answers[name] = answers.get(name, 0) + 1
    left[0] -= 1
    if left[0] == 0:
        loop.quit()
for i in range(left[0]):
    call = Gio.DBusMessage.new_method_call('org.freedesktop.ScreenSaver', '/ScreenSaver',
                                           'org.freedesktop.ScreenSaver', 'Lock')
    bus.send_message_with_reply(call, Gio.DBusSendMessageFlags.NONE, 60000, None, answered, None)
loop.run()
print(' '.join('%s=%d' % answer for answer in sorted(answers.items())), flush=True)
)";

// A locker that runs but never takes the keyboard (a hang, a mistake) has not locked; a flood
// of Lock() calls meanwhile starts no second one.
TEST_F(DaemonOnDisplay, ALockerThatNeverTakesTheKeyboardIsAFailedLockAndIsEnded)
{
    HostProcess daemon;
    startDaemon("idleDelay=600\nlockCommand=sh -c 'exec sleep 30 >/dev/null 2>&1'\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; }));
    ChildProcess client({"/usr/bin/python3", "-c", lockFlood, "100"}, currentEnvironment());
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    EXPECT_TRUE(eventually([&] { return says(status(), "\nlocking: waiting for "); })) << status();
    const pid_t locker = childNamed(daemon.pid(), "sleep");
    EXPECT_GT(locker, 0);
    EXPECT_TRUE(throughout(
        [&] {
            const std::vector<pid_t> children = childrenOf(daemon.pid());
            return std::count_if(children.begin(), children.end(), [&](pid_t c) { return c != locker; }) <= 1;
        },
        1s))
        << "a second locker started";
    const ProcessResult answers = client.finish(30000);
    EXPECT_EQ(answers.out, "org.freedesktop.DBus.Error.Failed=64 org.freedesktop.DBus.Error.LimitsExceeded=36\n")
        << answers.err;
    EXPECT_TRUE(says(status(), "did not take the keyboard within 10 s")) << status();
    EXPECT_TRUE(saverShown());
    EXPECT_TRUE(eventually([&] { return kill(locker, 0) != 0 || childNamed(daemon.pid(), "sleep") == 0; }))
        << "the locker that did not lock still runs";
    xdotool("mousemove 100 100 mousemove 150 120");
    EXPECT_TRUE(eventually([&] { return desktopShown(); }));
    stop(daemon);
}

// xsecurelock, as the README sets it up: it gives up when another client holds the keyboard,
// and locks when none does.
TEST_F(DaemonOnDisplay, ALockIsHandedOverOnlyToALockerThatHoldsTheKeyboard)
{
    startWindowManager();
    HostProcess daemon;
    // What xsecurelock starts outlives it a moment; its output goes elsewhere so the daemon's
    // ends with the daemon.
    startDaemon("idleDelay=600\nlockCommand=sh -c 'exec xsecurelock >/dev/null 2>&1'\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; }));
    // An open menu, a virtual machine's viewer: a client that holds the keyboard.
    ASSERT_EQ(XGrabKeyboard(display, desktop_, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XSync(display, False);
    auto lock = std::async(std::launch::async, [] { return gdbus("Lock"); });
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    const ProcessResult refused = lock.get();
    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE(says(refused.err,
                     "the lock failed: lock command \"sh -c 'exec xsecurelock >/dev/null 2>&1'\" exited with status"))
        << refused.err;
    EXPECT_TRUE(throughout([&] { return saverShown(); }, 1s)) << "the desktop showed after a failed lock";
    EXPECT_TRUE(says(status(), "\nlock failed at ")) << status();

    XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    const ProcessResult held = gdbus("Lock");
    EXPECT_EQ(held.status, 0) << held.err;
    EXPECT_TRUE(keyboardHeldByAnother()) << "the locker does not hold the keyboard";
    EXPECT_TRUE(says(status(), "\nlocked since ")) << status();
    EXPECT_EQ(gdbus("GetActive").out, "(true,)\n");
    EXPECT_EQ(saverhost({"deactivate"}).status, 1) << "a bus call unlocked the screen";
    EXPECT_TRUE(keyboardHeldByAnother());

    // A locker that crashes while locked: the saver covers the screen again.
    const pid_t locker = childNamed(daemon.pid(), "xsecurelock");
    ASSERT_GT(locker, 0);
    kill(locker, SIGKILL);
    EXPECT_TRUE(eventually([&] { return saverShown(); })) << "the desktop is open after the locker crashed";
    EXPECT_TRUE(says(status(), "while locked")) << status();
    const ProcessResult result = stop(daemon);
    EXPECT_TRUE(says(result.err, "lock held: \"sh -c 'exec xsecurelock >/dev/null 2>&1'\" holds the keyboard"))
        << result.err;
    EXPECT_TRUE(says(result.err,
                     "lock failed: lock command \"sh -c 'exec xsecurelock >/dev/null 2>&1'\" was killed by "
                     "signal 9 while locked"))
        << result.err;
}

TEST_F(DaemonOnDisplay, TheKeyThatEndsTheSaverReachesNoApplication)
{
    startWindowManager();
    // A terminal or a chat window in focus, as xev would show its keys.
    XSelectInput(display, desktop_, KeyPressMask);
    const auto keyPressed = [&] {
        XSync(display, False);
        XEvent event;
        bool seen = false;
        while (XCheckTypedWindowEvent(display, desktop_, KeyPress, &event))
            seen = true;
        return seen;
    };
    // The window manager, starting, may take the focus once more.
    ASSERT_TRUE(eventually([&] {
        XSetInputFocus(display, desktop_, RevertToParent, CurrentTime);
        XSync(display, False);
        xdotool("key a");
        return keyPressed();
    })) << "the focused window does not get keys to begin with";

    HostProcess daemon;
    startDaemon("idleDelay=600\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; }));
    ASSERT_TRUE(eventually([&] { return saverShown(); }));
    xdotool("key Return");
    EXPECT_TRUE(eventually([&] { return saverGone(); }));
    EXPECT_FALSE(keyPressed()) << "the key that ended the saver reached the focused window";
    const ProcessResult result = stop(daemon);
    EXPECT_TRUE(says(result.err, "saver started (asked for): module \"fixture\"")) << result.err;
    EXPECT_TRUE(says(result.err, "saver ended: input")) << result.err;
}

TEST_F(DaemonOnDisplay, WindowsMappedOrActivatedDuringTheSaverStayBelowIt)
{
    startWindowManager();
    HostProcess daemon;
    startDaemon("idleDelay=600\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; }));
    ASSERT_TRUE(eventually([&] { return saverShown(); }))
        << "white " << screen().white << ", red " << screen().red << "\n"
        << stop(daemon).err;
    const unsigned long white = WhitePixel(display, DefaultScreen(display));
    // A dialog that the window manager maps, raises and focuses, then activates once more.
    // Each window shows for the moment the daemon takes to learn of it, then never again.
    const auto staysOnTop = [&] {
        return eventually([&] { return saverShown(); }, 3s) && throughout([&] { return saverShown(); }, 1500ms);
    };
    // A dialog that the window manager maps, raises and focuses, then activates once more.
    const Window dialog = mapWindow(20, 20, false, white);
    xdotool("windowactivate --sync " + std::to_string(dialog));
    EXPECT_TRUE(staysOnTop()) << "white " << screen().white << ", red " << screen().red;
    // A notification's popup, past the window manager.
    mapWindow(200, 150, true, white);
    EXPECT_TRUE(staysOnTop()) << "white " << screen().white << ", red " << screen().red;
    xdotool("windowraise " + std::to_string(desktop_));
    EXPECT_TRUE(staysOnTop()) << "white " << screen().white << ", red " << screen().red;
    stop(daemon);
}

// A popup that raises itself whenever something covers it, as some "always on top" programs
// do: the two take turns, and the daemon's turns stay cheap.
TEST_F(DaemonOnDisplay, AWindowThatRaisesItselfWhenCoveredCostsTheDaemonLittle)
{
    HostProcess daemon;
    startDaemon("idleDelay=600\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; }));
    ASSERT_TRUE(eventually([&] { return saverShown(); }));
    const Window popup = mapWindow(200, 150, true, WhitePixel(display, DefaultScreen(display)));
    XSelectInput(display, popup, VisibilityChangeMask);
    XRaiseWindow(display, popup);
    XSync(display, False);
    const long before = cpuTicks(daemon.pid());
    int raises = 0;
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < until) {
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 50);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == VisibilityNotify && event.xvisibility.state != VisibilityUnobscured) {
                XRaiseWindow(display, popup);
                ++raises;
            }
        }
        XFlush(display);
    }
    EXPECT_GT(raises, 5) << "the daemon did not put the saver back over the popup";
    EXPECT_LT(cpuTicks(daemon.pid()) - before, sysconf(_SC_CLK_TCK) / 4)
        << "the daemon spent over a quarter of a second of processor time on " << raises << " rounds";
    stop(daemon);
}

TEST_F(DaemonOnDisplay, ADaemonKilledDuringTheSaverAndStartedAgainActivatesAtOnce)
{
    HostProcess first;
    startDaemon("idleDelay=600\n", first);
    ASSERT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; }));
    ASSERT_TRUE(eventually([&] { return saverShown(); }));
    first.signal(SIGKILL);
    first.finish(5000);
    HostProcess second;
    startDaemon("idleDelay=600\n", second);
    EXPECT_TRUE(eventually([&] { return saverShown(); })) << "the restarted daemon waits while the user is away";
    EXPECT_EQ(status().substr(0, 7), "active ") << status();
    xdotool("mousemove 100 100 mousemove 150 120");
    EXPECT_TRUE(eventually([&] { return desktopShown(); }));
    const ProcessResult result = stop(second);
    EXPECT_TRUE(says(result.err, "saver started (the display was idle already)")) << result.err;
}

TEST_F(DaemonOnDisplay, ATimeoutThatAnotherProgramSetIsFollowedUntilItIsTheDaemonsAgain)
{
    HostProcess daemon;
    startDaemon("idleDelay=2\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; }));
    const auto serverTimeout = [&] {
        int timeout = -1, interval = 0, blanking = 0, exposures = 0;
        XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
        return timeout;
    };
    EXPECT_EQ(serverTimeout(), 2);
    ASSERT_EQ(runShell("xset s off").status, 0);
    {
        ChildProcess client({"/usr/bin/python3", "-c", inhibitingClient, "1"}, currentEnvironment());
        ASSERT_TRUE(eventually([&] { return says(status(), "inhibited by movie-player"); }));
        client.signal(SIGKILL);
        client.finish(3000);
    }
    ASSERT_TRUE(eventually([&] { return !says(status(), "inhibited by"); }));
    xdotool("mousemove 30 30");
    EXPECT_TRUE(throughout([&] { return desktopShown(); }, 4s)) << "the saver came through `xset s off`";
    EXPECT_EQ(serverTimeout(), 0);
    EXPECT_TRUE(says(status(), "\nthe X server's saver is switched off by another program\n")) << status();

    // The daemon's own timeout, put back, is the daemon's again.
    ASSERT_EQ(runShell("xset s 2").status, 0);
    EXPECT_TRUE(eventually([&] { return !says(status(), "another program"); })) << status();
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    stop(daemon);
}

// The README's wrapper for xsecurelock: the saver runs inside the locker.
TEST_F(DaemonOnDisplay, InsideTheDaemonsLockerTheSaverGoesOnPastTheIdleDelay)
{
    startWindowManager();
    const std::string wrapper = config.file("saverhost-fixture");
    writeFile(wrapper,
              "#!/bin/sh\nexec " + shellQuoted(SAVERHOST_BINARY) + " --config-dir " + shellQuoted(config.str())
                  + " run fixture --window-id \"$XSCREENSAVER_WINDOW\" >/dev/null 2>&1\n");
    ASSERT_EQ(chmod(wrapper.c_str(), 0755), 0);
    HostProcess daemon;
    startDaemon("idleDelay=1\nlockCommand=sh -c 'exec env XSECURELOCK_SAVER=" + wrapper
                    + " XSECURELOCK_AUTH_TIMEOUT=1 xsecurelock >/dev/null 2>&1'\n",
                daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; }));
    ASSERT_EQ(gdbus("Lock").status, 0);
    EXPECT_TRUE(keyboardHeldByAnother());
    ASSERT_TRUE(eventually([&] { return screen().red > 0; })) << "the saver does not draw inside the locker";
    // The user comes back and goes again without unlocking: the locker's prompt shows for a
    // second, and the server would count idleness anew from the movement.
    xdotool("mousemove 60 60");
    ASSERT_TRUE(eventually([&] { return screen().red > 0; })) << "the saver does not draw after the prompt";
    EXPECT_TRUE(throughout([&] { return screen().red > 0; }, 3s))
        << "the locker blanked its saver, or the daemon came over it: red " << screen().red;
    EXPECT_EQ(childNamed(daemon.pid(), "saverhost"), 0) << "a second saver runs over the locker";
    const pid_t locker = childNamed(daemon.pid(), "xsecurelock");
    ASSERT_GT(locker, 0);
    kill(locker, SIGKILL);
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    stop(daemon);
}

TEST_F(DaemonOnDisplay, AStormOfActivationsNeitherHangsTheDaemonNorMultipliesItsChildren)
{
    HostProcess daemon;
    startDaemon("idleDelay=600\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; }));
    // Four users of `activate` and `deactivate` at once, a few rounds each.
    std::vector<std::future<void>> users;
    for (int user = 0; user < 4; ++user)
        users.push_back(std::async(std::launch::async, [this] {
            for (int round = 0; round < 3; ++round) {
                saverhost({"activate"});
                saverhost({"deactivate"});
            }
        }));
    for (std::future<void>& user : users)
        user.get();
    // And calls sent one after another without waiting, as a script would.
    ChildProcess client({"/usr/bin/python3", "-c", pipeliningClient, "storm", "30"}, currentEnvironment());
    const ProcessResult answered = client.finish(60000);
    ASSERT_EQ(answered.status, 0) << answered.err;
    EXPECT_LT(std::stoi(answered.out), 1000) << "the slowest GetActive after the storm, in ms";
    EXPECT_EQ(gdbus("GetActive").out, "(false,)\n");
    EXPECT_TRUE(eventually([&] { return childrenOf(daemon.pid()).empty(); })) << "a saver child is left";
    const long before = cpuTicks(daemon.pid());
    EXPECT_TRUE(throughout([&] { return childrenOf(daemon.pid()).empty(); }, 2s)) << "saver children come and go";
    EXPECT_LT(cpuTicks(daemon.pid()) - before, sysconf(_SC_CLK_TCK) / 2) << "the daemon spins";
    // It still starts and ends as usual.
    EXPECT_EQ(saverhost({"activate"}).status, 0);
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    EXPECT_EQ(childrenOf(daemon.pid()).size(), 1u);
    xdotool("mousemove 100 100 mousemove 150 120");
    EXPECT_TRUE(eventually([&] { return desktopShown(); }));
    const ProcessResult result = stop(daemon);
    std::size_t activations = 0;
    for (std::size_t at = 0; (at = result.err.find("saver started (", at)) != std::string::npos; ++at)
        ++activations;
    // One child per activation at most, and an activation per asking at most.
    EXPECT_LE(activations, 4u * 3 + 30 + 1) << result.err.substr(0, 3000);
}

// The libraries a process has mapped, by file name.
std::vector<std::string> mappedLibraries(pid_t pid)
{
    std::vector<std::string> libraries;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        const std::size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            libraries.push_back(line.substr(slash + 1));
    }
    return libraries;
}

TEST_F(DaemonOnDisplay, TheDaemonMapsNoGuiDrawingOrEncoderLibraryWhileWaitingOrAfterASaver)
{
    HostProcess daemon;
    startDaemon("idleDelay=600\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; })) << "the daemon is not on the bus";
    const auto expectSmall = [&](const char* when) {
        const std::vector<std::string> libraries = mappedLibraries(daemon.pid());
        EXPECT_TRUE(std::count(libraries.begin(), libraries.end(), "libsaverhost-daemon.so")) << when;
        for (const char* large : {"libQt6Gui", "libQt6Widgets", "libQt6UiTools", "libsaverkit.so",
                                  "libsaverhost-commands.so", "libcairo", "libEGL", "libGL", "libav", "libcurl"})
            for (const std::string& library : libraries)
                EXPECT_NE(library.rfind(large, 0), 0u) << when << ": " << library;
    };
    expectSmall("waiting");
    // The saver is a process of its own: the daemon loads nothing for it.
    EXPECT_EQ(gdbus("SetActive", "true").out, "(true,)\n");
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    EXPECT_EQ(gdbus("SetActive", "false").out, "(true,)\n");
    EXPECT_TRUE(eventually([&] { return desktopShown(); }));
    expectSmall("after a saver");
    stop(daemon);
}

TEST_F(DaemonOnDisplay, LocksThatFailAndInhibitsOverAndOverLeaveNoDescriptorOrMemoryBehind)
{
    // A lock command that is not found, one that is found but cannot be run, one that fails.
    const std::string text = config.file("not-a-program");
    writeFile(text, "vm\n");
    ASSERT_EQ(chmod(text.c_str(), 0755), 0);
    for (const std::string& command : {std::string("no-such-locker --now"), text, std::string("sh -c 'exit 1'")}) {
        // Two lines for each failed lock: to a file, not a pipe that no one reads meanwhile.
        writeSettings("module=fixture\nidleDelay=600\nlockCommand=" + command + "\n");
        std::vector<std::string> environment = currentEnvironment();
        environment.push_back("SAVERHOST_SAVERS=" FIXTURE_SAVERS_DIR);
        ChildProcess daemon(
            {"/bin/sh", "-c", "exec \"$0\" --config-dir \"$1\" daemon 2>\"$1/log\"", SAVERHOST_BINARY, config.str()},
            environment);
        ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; }));
        ChildProcess warmUp({"/usr/bin/python3", "-c", pipeliningClient, "cycle", "10"}, currentEnvironment());
        ASSERT_EQ(warmUp.finish(60000).status, 0);
        const long descriptors = openDescriptors(daemon.pid());
        [[maybe_unused]] const long rss = statusValue(daemon.pid(), "VmRSS:");
        ChildProcess client({"/usr/bin/python3", "-c", pipeliningClient, "cycle", "1000"}, currentEnvironment());
        ASSERT_EQ(client.finish(120000).status, 0);
        EXPECT_LE(openDescriptors(daemon.pid()), descriptors + 2) << command;
#if !defined(__SANITIZE_ADDRESS__)
        // The address sanitizer keeps freed memory aside for a while: its RSS tells nothing.
        EXPECT_LT(statusValue(daemon.pid(), "VmRSS:"), rss + 4096) << command << ": kB after 10 calls " << rss;
#endif
        EXPECT_TRUE(saverShown()) << "the saver did not stay for a failed lock";
        daemon.signal(SIGTERM);
        EXPECT_EQ(daemon.finish(5000).status, 0);
    }
}

// The session bus of a desktop that restarts it: gone, then back at the same address.
TEST_F(DaemonOnDisplay, WhenTheBusGoesInhibitsAreDroppedAndTheDaemonComesBackOnTheNewBus)
{
    const std::string address = "unix:path=" + config.file("bus");
    const auto startBus = [&] {
        return std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork",
                                                                       "--nopidfile", "--address=" + address},
                                              currentEnvironment());
    };
    std::unique_ptr<ChildProcess> bus = startBus();
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(config.file("bus")); }));
    HostProcess daemon;
    startDaemon("idleDelay=1\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; }));
    {
        ChildProcess client({"/usr/bin/python3", "-c", inhibitingClient, "1"}, currentEnvironment());
        ASSERT_TRUE(eventually([&] { return says(status(), "inhibited by movie-player"); }));
        xdotool("mousemove 20 20");
        EXPECT_TRUE(throughout([&] { return desktopShown(); }, 2s));
        bus->signal(SIGKILL);
        bus->finish(3000);
        EXPECT_TRUE(eventually([&] { return saverShown(); }, 5s)) << "the inhibit outlived the bus";
    }
    std::filesystem::remove(config.file("bus"));
    bus = startBus();
    EXPECT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; }, 15s)) << "not back on the new bus";
    const ProcessResult result = stop(daemon);
    EXPECT_TRUE(says(result.err, "the session bus went away; 1 inhibit dropped")) << result.err;
    EXPECT_TRUE(says(result.err, "the session bus is back")) << result.err;
}

// The delays, from both sides: not before, and by a bound well after.
TEST_F(DaemonOnDisplay, EachDelayHoldsNeitherEarlyNorLate)
{
    HostProcess daemon;
    startDaemon("idleDelay=3\nlockDelay=2\nblankDelay=5\nlockCommand=sh -c 'exit 1'\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; }));
    int timeout = -1, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
    EXPECT_EQ(timeout, 3) << "the server's timeout is not the idle delay";
    xdotool("mousemove 25 25");
    EXPECT_TRUE(throughout([&] { return desktopShown(); }, 2s)) << "the saver came before the idle delay";
    EXPECT_TRUE(eventually([&] { return saverShown(); }, 4s)) << "no saver by 6 s of idleness";
    const auto shown = std::chrono::steady_clock::now();
    // The lock and the blank delays count from the saver's start.
    EXPECT_TRUE(throughout([&] { return !says(status(), "lock failed"); }, 1200ms)) << "locked before the lock delay";
    EXPECT_TRUE(eventually([&] { return says(status(), "lock failed at"); }, 4s)) << "no lock by 6 s of saver";
    EXPECT_TRUE(throughout(
        [&] { return childNamed(daemon.pid(), "saverhost") != 0; },
        std::chrono::duration_cast<std::chrono::milliseconds>(shown + 4s - std::chrono::steady_clock::now())))
        << "blanked before the blank delay";
    EXPECT_TRUE(eventually([&] { return childNamed(daemon.pid(), "saverhost") == 0 && allBlack(); }, 6s))
        << "not blanked by 7 s of saver";
    stop(daemon);
}

// The saver's process starts shortly before the idle delay and shows nothing until it: input
// before the delay ends it with nothing shown, one that dies is replaced at the delay, and
// otherwise that very process shows the saver at the delay.
TEST_F(DaemonOnDisplay, TheSaverIsMadeReadyBeforeTheIdleDelayAndShowsNothingUntilIt)
{
    using Clock = std::chrono::steady_clock;
    HostProcess daemon;
    startDaemon("idleDelay=4\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; }));
    int moves = 0;
    const auto touch = [&] {
        xdotool("mousemove " + std::to_string(20 + 10 * (++moves % 2)) + " 20");
        return Clock::now();
    };
    const auto until = [](Clock::time_point when) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now());
    };
    // No process while the daemon simply waits; one before the delay, and the desktop untouched.
    const auto readyChild = [&](Clock::time_point input) {
        EXPECT_TRUE(throughout([&] { return childNamed(daemon.pid(), "saverhost") == 0; }, until(input + 1500ms)))
            << "a saver process long before the idle delay";
        pid_t child = 0;
        EXPECT_TRUE(
            eventually([&] { return (child = childNamed(daemon.pid(), "saverhost")) != 0; }, until(input + 3300ms)))
            << "no saver process before the idle delay";
        EXPECT_TRUE(throughout([&] { return desktopShown(); }, until(input + 3300ms)))
            << "the saver made ready showed something before the idle delay";
        return child;
    };

    Clock::time_point input = touch();
    const pid_t dropped = readyChild(input);
    ASSERT_NE(dropped, 0);
    touch();
    EXPECT_TRUE(eventually([&] { return kill(dropped, 0) != 0; }, 3s)) << "input did not end the saver made ready";
    EXPECT_TRUE(throughout([&] { return desktopShown(); }, until(input + 5s))) << "a saver came after input";

    input = touch();
    const pid_t died = readyChild(input);
    ASSERT_NE(died, 0);
    kill(died, SIGKILL);
    EXPECT_TRUE(eventually([&] { return saverShown(); }, until(input + 8s))) << "no saver after one made ready died";
    const pid_t started = childNamed(daemon.pid(), "saverhost");
    EXPECT_NE(started, died);
    touch();
    ASSERT_TRUE(eventually([&] { return desktopShown() && kill(started, 0) != 0; }));

    input = touch();
    const pid_t used = readyChild(input);
    ASSERT_NE(used, 0);
    EXPECT_TRUE(eventually([&] { return saverShown(); }, until(input + 8s))) << "no saver by 8 s of idleness";
    EXPECT_EQ(childNamed(daemon.pid(), "saverhost"), used) << "the saver made ready is not the one shown";
    touch();
    ASSERT_TRUE(eventually([&] { return desktopShown(); }));

    const ProcessResult result = stop(daemon);
    std::size_t starts = 0;
    for (std::size_t at = 0; (at = result.err.find("saver started (after the idle delay)", at)) != std::string::npos;
         ++at)
        ++starts;
    EXPECT_EQ(starts, 2u) << result.err;
    EXPECT_FALSE(says(result.err, "killed by signal")) << result.err;
}

// `xset s off` by another program after the saver was made ready: the delay never comes, and the
// process made ready for it does not stay.
TEST_F(DaemonOnDisplay, ASaverMadeReadyForADelayThatWasSwitchedOffEnds)
{
    HostProcess daemon;
    startDaemon("idleDelay=4\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; }));
    xdotool("mousemove 35 35");
    pid_t ready = 0;
    ASSERT_TRUE(eventually([&] { return (ready = childNamed(daemon.pid(), "saverhost")) != 0; }, 3600ms))
        << "no saver process before the idle delay";
    ASSERT_EQ(runShell("xset s off").status, 0);
    EXPECT_TRUE(eventually([&] { return kill(ready, 0) != 0; }, 8s)) << "the saver made ready stays";
    EXPECT_TRUE(desktopShown()) << "a saver came through `xset s off`";
    stop(daemon);
}

// Under systemd the journal stamps each line with the time and the program itself.
TEST_F(DaemonOnDisplay, UnderTheJournalLinesCarryNoStampOfTheirOwn)
{
    writeSettings("module=fixture\nidleDelay=600\n");
    HostProcess daemon;
    daemon.setEnvironment("DBUS_SESSION_BUS_ADDRESS", std::getenv("DBUS_SESSION_BUS_ADDRESS"));
    const std::string log = config.file("journal");
    const ProcessResult result = daemon.runScript(
        "exec 2>" + shellQuoted(log) + "; JOURNAL_STREAM=$(stat -L -c %d:%i /proc/self/fd/2) timeout -s TERM 2 \"$1\" "
        + "--config-dir " + shellQuoted(config.str()) + " daemon");
    EXPECT_EQ(result.status, 124) << "timeout(1) did not end it: " << result.err;
    // Each line is the message alone: the start line among them begins with its own words.
    std::ifstream file(log);
    bool started = false;
    for (std::string line; std::getline(file, line);) {
        EXPECT_EQ(line.find("saverhost["), std::string::npos) << line;
        started = started || line.rfind("watching display ", 0) == 0;
    }
    EXPECT_TRUE(started) << readFile(log);
}

TEST_F(DaemonOnDisplay, BlankDelayStopsTheAnimationAndHoldsBlack)
{
    HostProcess daemon;
    startDaemon("idleDelay=600\nblankDelay=1\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; }));
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    // The saver process must end, not just draw black. The check after it is not polled: black has
    // to be there already when the process is gone.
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
    daemon.startDaemon(config);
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
    busless.startDaemon(config);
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
        // The children come in stacking order, which says nothing about their place, hence the
        // sort by x further down.
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                char* name = nullptr;
                XWindowAttributes a{};
                // The order of the conditions matters: XFetchName() leaves the name null when a
                // window has none, and a std::string must not be made from null. A window that
                // vanished in between fails the attribute call and is skipped.
                if (XFetchName(display, children[i], &name) && std::string(name) == "saverhost: cover"
                    && XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
                    found.emplace_back(a.x,
                                       std::to_string(a.width) + "x" + std::to_string(a.height) + "+"
                                           + std::to_string(a.x) + "+" + std::to_string(a.y));
                // Freed for windows that did not match as well, since the name is fetched before
                // the other conditions are tried.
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

    // The new RIGHT reaches from x 320 to 520, so the last 120 columns belong to no monitor. That
    // is why the cover areas are compared here and not the white pixels.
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
    // Started with SPAN already in place. A cover of 640x240 for it, stacked above the halves,
    // would hide their red squares; a third view of its own would add 16 to the 32 expected.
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
    // The check before can pass before the daemon has reacted to SMALL, so the picture is watched
    // for a further 1.5 seconds.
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
        daemon.startDaemon(config);
        ASSERT_TRUE(eventually([&] { return !(children = childrenOf(daemon.pid())).empty(); }))
            << "no saver child started";
        EXPECT_TRUE(eventually([&] {
            return runShell("DISPLAY=" + server.display() + " xdotool search --name 'saverhost: fixture'").status == 0;
        })) << "the saver child shows no window";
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
    EXPECT_EQ(result.err,
              "saverhost: idle activation needs a Wayland or X11 display, and neither WAYLAND_DISPLAY "
              "nor DISPLAY is set\n");
}

}  // namespace
