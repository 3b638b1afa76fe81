// `saverhost daemon` in a Wayland session: a headless compositor of each test's own (sway,
// KWin, mutter), its input injected and its output read back as the user would see it, and a
// session bus of the test's own.
#include "Eventually.h"
#include "HostProcess.h"
#include "OwnKWin.h"
#include "OwnMutter.h"
#include "OwnSessionBus.h"
#include "OwnSway.h"
#include "OwnWaylandServer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int outputWidth = 320, outputHeight = 240;

std::vector<pid_t> childrenOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    for (pid_t child; file >> child;)
        children.push_back(child);
    return children;
}

struct Pixels {
    int white = 0, red = 0, black = 0, total = 0;
};

Pixels count(const QImage& picture)
{
    Pixels pixels;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y) & 0xffffff;
            pixels.white += p == 0xffffff;
            pixels.red += p == 0xff0000;
            pixels.black += p == 0;
        }
    pixels.total = picture.width() * picture.height();
    return pixels;
}

// An outside client of the bus (python3-gi): takes one inhibit, says so and holds it until killed.
const char* const inhibitingClient = R"(
from gi.repository import Gio, GLib
import time
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.call_sync('org.freedesktop.ScreenSaver', '/ScreenSaver', 'org.freedesktop.ScreenSaver', 'Inhibit',
              GLib.Variant('(ss)', ('movie-player', 'playing a film')), GLib.VariantType('(u)'),
              Gio.DBusCallFlags.NONE, -1, None)
print('held', flush=True)
time.sleep(120)
)";

template<typename Compositor> class DaemonOnWayland : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(compositor.socket().empty()) << "the compositor did not start:\n" << compositor.log();
        ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start";
        setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
        ASSERT_TRUE(eventually([&] { return desktopShown(); }, 20s))
            << "the desktop never showed: " << screen().white << " white of " << screen().total;
    }

    void prepare(HostProcess& host)
    {
        host.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus_.address());
        host.setEnvironment("WAYLAND_DISPLAY", compositor.socket());
        host.setEnvironment("XDG_RUNTIME_DIR", runtime.str());
        host.setEnvironment("DISPLAY", "");
    }

    void startDaemon(const std::string& settings, HostProcess& host, std::vector<std::string> extra = {})
    {
        writeFile(config.file("saverhost.ini"), "[General]\nmodule=fixture\n" + settings);
        prepare(host);
        daemon_ = &host;
        host.startDaemon(config, extra);
    }

    static ProcessResult stop(HostProcess& daemon)
    {
        ProcessResult result = daemon.terminate(5000);
        EXPECT_EQ(result.status, 0) << result.err;
        return result;
    }

    ProcessResult saverhost(const std::vector<std::string>& args)
    {
        HostProcess client;
        prepare(client);
        return client.runOn(config, args, 20000);
    }

    // A capture can fail while the compositor rearranges its outputs: that shows nothing yet.
    Pixels screen()
    {
        Pixels pixels;
        for (int attempt = 0; attempt < 5 && pixels.total == 0; ++attempt)
            pixels = count(compositor.screenshot());
        return pixels;
    }
    // The fixture draws a red square on black, and no desktop shows.
    bool saverShown()
    {
        const Pixels p = screen();
        return p.total > 0 && p.white == 0 && p.red == 16;
    }
    bool desktopShown()
    {
        const Pixels p = screen();
        return p.total > 0 && p.white == p.total;
    }
    // None of the desktop's white shows. (sway gives the cover a title bar for the moment
    // between a saver's death and the cover's return to full screen: a few white letters.)
    bool noDesktop()
    {
        const Pixels p = screen();
        return p.total > 0 && p.white < p.total / 100;
    }
    // Black all over: no saver draws.
    bool onlyBlack()
    {
        const Pixels p = screen();
        return p.total > 0 && p.black == p.total;
    }
    bool daemonSays(const std::string& state) { return saverhost({"status"}).out.substr(0, state.size()) == state; }
    std::vector<pid_t> children() const { return childrenOf(daemon_->pid()); }

    // What every compositor must show.
    void theSaverFillsTheOutputAfterTheIdleDelayAndAKeyEndsIt()
    {
        HostProcess daemon;
        startDaemon("idleDelay=1\n", daemon);
        EXPECT_TRUE(eventually([&] { return saverShown(); })) << "white " << screen().white << ", red " << screen().red;
        const ProcessResult status = saverhost({"status"});
        const std::string watching
            = "watching Wayland display " + compositor.socket() + ", idle from " + Compositor::idleSource;
        EXPECT_EQ(status.out.substr(0, 7), "active ") << status.out;
        EXPECT_NE(status.out.find("\n" + watching + "\n"), std::string::npos) << status.out;

        const std::vector<pid_t> saver = childrenOf(daemon.pid());
        compositor.pressKey();
        EXPECT_TRUE(eventually([&] { return desktopShown(); }, 5s)) << "white " << screen().white;
        EXPECT_EQ(saverhost({"status"}).out.substr(0, 9), "inactive ");
        // The next saver is made ready within a second: the one that showed is what must end.
        for (pid_t child : saver)
            EXPECT_TRUE(eventually([&] { return kill(child, 0) != 0; }, 3s)) << "the saver " << child << " is left";

        const ProcessResult result = stop(daemon);
        EXPECT_NE(result.err.find(watching + "; the saver starts after 1 s of idleness"), std::string::npos)
            << result.err;
    }

    void anOutsideClientsInhibitKeepsTheSaverAwayUntilTheClientLeaves()
    {
        HostProcess daemon;
        startDaemon("idleDelay=1\n", daemon);
        ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; })) << "the daemon is not on the bus";
        ChildProcess client({"/usr/bin/python3", "-c", inhibitingClient}, currentEnvironment());
        ASSERT_TRUE(eventually(
            [&] { return saverhost({"status"}).out.find("inhibited by movie-player") != std::string::npos; }));
        compositor.pressKey();
        EXPECT_TRUE(throughout([&] { return desktopShown(); }, 3s)) << "the saver came up through an inhibit";
        client.signal(SIGKILL);
        client.finish(3000);
        EXPECT_TRUE(eventually([&] { return saverShown(); })) << "the client's leaving did not release the inhibit";
        stop(daemon);
    }

    void aKilledSaverLeavesTheOutputBlackAndComesBackOnce()
    {
        HostProcess daemon;
        startDaemon("idleDelay=600\n", daemon);
        ASSERT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; }));
        ASSERT_TRUE(eventually([&] { return saverShown(); }));
        for (int round = 0; round < 2; ++round) {
            const std::vector<pid_t> children = childrenOf(daemon.pid());
            ASSERT_EQ(children.size(), 1u);
            kill(children.front(), SIGKILL);
            EXPECT_TRUE(throughout([&] { return noDesktop(); }, 500ms)) << "the desktop showed";
            if (round == 0) {
                EXPECT_TRUE(eventually([&] { return saverShown(); })) << "the saver did not come back";
            }
        }
        EXPECT_TRUE(throughout([&] { return onlyBlack(); }, 1s)) << "a second death is restarted";
        compositor.pressKey();
        EXPECT_TRUE(eventually([&] { return desktopShown(); }));
        const ProcessResult result = stop(daemon);
        EXPECT_NE(result.err.find("saver \"fixture\" was killed by signal 9; starting it again"), std::string::npos)
            << result.err;
    }

    void theDaemonAndItsSaverEndWhenTheCompositorEnds()
    {
        HostProcess daemon;
        startDaemon("idleDelay=1\n", daemon);
        std::vector<pid_t> children;
        ASSERT_TRUE(eventually([&] { return !(children = childrenOf(daemon.pid())).empty(); })) << "no saver started";
        compositor.stop();
        const ProcessResult result = daemon.finish(10000);
        EXPECT_EQ(result.status, 1) << result.err;
        // GNOME's idle monitor may leave the bus before mutter's socket closes: either says it.
        EXPECT_TRUE(result.err.find("saverhost: the Wayland compositor closed the connection; the daemon ends\n")
                        != std::string::npos
                    || result.err.find("saverhost: GNOME's idle monitor left the session bus; the daemon ends\n")
                        != std::string::npos)
            << result.err;
        for (pid_t child : children)
            EXPECT_TRUE(eventually([&] { return kill(child, 0) != 0; }, 3s))
                << "the saver child " << child << " is left";
    }

protected:
    OwnSessionBus bus_;  // before the compositor, which may need it

private:
    HostProcess* daemon_ = nullptr;

protected:
    Compositor compositor{outputWidth, outputHeight, bus_.address()};
    TempDir config, runtime;
};

// The tests that every compositor passes, for a fixture of DaemonOnWayland<Compositor>.
// clang-format off
#define SAVERHOST_DAEMON_ON_WAYLAND_TESTS(Fixture) \
    TEST_F(Fixture, TheSaverFillsTheOutputAfterTheIdleDelayAndAKeyEndsIt) { theSaverFillsTheOutputAfterTheIdleDelayAndAKeyEndsIt(); } \
    TEST_F(Fixture, AKilledSaverLeavesTheOutputBlackAndComesBackOnce) { aKilledSaverLeavesTheOutputBlackAndComesBackOnce(); } \
    TEST_F(Fixture, TheDaemonAndItsSaverEndWhenTheCompositorEnds) { theDaemonAndItsSaverEndWhenTheCompositorEnds(); }
// clang-format on

using OnSway = DaemonOnWayland<OwnSway>;
SAVERHOST_DAEMON_ON_WAYLAND_TESTS(OnSway)

// On sway no desktop service owns org.freedesktop.ScreenSaver: the daemon does.
TEST_F(OnSway, AnOutsideClientsInhibitKeepsTheSaverAwayUntilTheClientLeaves)
{
    anOutsideClientsInhibitKeepsTheSaverAwayUntilTheClientLeaves();
}

using OnKWin = DaemonOnWayland<OwnKWin>;
SAVERHOST_DAEMON_ON_WAYLAND_TESTS(OnKWin)

// Two outputs side by side, as one picture.
struct OwnKWinWithTwoOutputs : OwnKWin {
    OwnKWinWithTwoOutputs(int width, int height, const std::string& busAddress) : OwnKWin(width, height, busAddress, 2)
    {
    }
};
using OnKWinWithTwoOutputs = DaemonOnWayland<OwnKWinWithTwoOutputs>;

// An output that the compositor withdraws while the saver is up loses its black and its view;
// the other one keeps them, and the daemon goes on.
TEST_F(OnKWinWithTwoOutputs, AnOutputWithdrawnWhileTheSaverIsUpLeavesTheOtherCovered)
{
    HostProcess daemon;
    startDaemon("idleDelay=600\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; }));
    ASSERT_TRUE(eventually([&] {
        const Pixels p = screen();
        return p.total == 2 * outputWidth * outputHeight && p.white == 0 && p.red == 32;
    })) << "white "
        << screen().white << ", red " << screen().red;
    ASSERT_TRUE(compositor.disableOutput("Virtual-1"));
    EXPECT_TRUE(eventually([&] {
        const Pixels p = screen();
        return p.white == 0 && p.red == 16;
    })) << "white "
        << screen().white << ", red " << screen().red;
    EXPECT_TRUE(daemonSays("active "));
    compositor.pressKey();
    EXPECT_TRUE(eventually([&] { return screen().white == outputWidth * outputHeight; }))
        << "the desktop did not come back on the output left";
    stop(daemon);
}

using OnMutter = DaemonOnWayland<OwnMutter>;
SAVERHOST_DAEMON_ON_WAYLAND_TESTS(OnMutter)

// GNOME's monitor counts idleness from the last input: after a long inhibit the delay counts
// from the inhibit's end, and once the user is back, from the next input again, not longer.
TEST_F(OnMutter, AfterALongInhibitTheDelayCountsFromTheNextInput)
{
    HostProcess daemon;
    startDaemon("idleDelay=1\n", daemon);
    ASSERT_TRUE(eventually([&] { return daemonSays("inactive "); }));
    ChildProcess client({"/usr/bin/python3", "-c", inhibitingClient}, currentEnvironment());
    ASSERT_TRUE(
        eventually([&] { return saverhost({"status"}).out.find("inhibited by movie-player") != std::string::npos; }));
    compositor.pressKey();
    ASSERT_TRUE(throughout([&] { return desktopShown(); }, 6s)) << "the saver came up through an inhibit";
    client.signal(SIGKILL);
    client.finish(3000);
    // Back before the delay has passed: with the inhibit's 6 s still counted the saver would
    // come 7 s after this key.
    compositor.pressKey();
    EXPECT_TRUE(eventually([&] { return saverShown(); }, 4s)) << "the delay did not count from the input";
    stop(daemon);
}

// GNOME's idle monitor lives on the session bus: without the bus the daemon cannot watch, and
// it says so and ends, with its saver.
TEST_F(OnMutter, ASessionBusThatGoesAwayEndsTheDaemonInOneLine)
{
    HostProcess daemon;
    startDaemon("idleDelay=1\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverShown(); }));
    const std::vector<pid_t> saver = children();
    bus_.stop();
    const ProcessResult result = daemon.finish(10000);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("; the daemon ends\n"), std::string::npos) << result.err;
    for (pid_t child : saver)
        EXPECT_TRUE(eventually([&] { return kill(child, 0) != 0; }, 3s)) << "the saver " << child << " is left";
}

// The saver's process starts shortly before the idle delay, from a second idle notification, and
// shows nothing until the delay: input before it ends that process with nothing shown, and
// otherwise that very process shows the saver at the delay.
TEST_F(OnSway, TheSaverIsMadeReadyBeforeTheIdleDelayAndShowsNothingUntilIt)
{
    using Clock = std::chrono::steady_clock;
    HostProcess daemon;
    startDaemon("idleDelay=4\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; }));
    const auto until = [](Clock::time_point when) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now());
    };
    const auto readyChild = [&](Clock::time_point input) {
        EXPECT_TRUE(throughout([&] { return children().empty(); }, until(input + 1500ms)))
            << "a saver process long before the idle delay";
        std::vector<pid_t> ready;
        EXPECT_TRUE(eventually([&] { return !(ready = children()).empty(); }, until(input + 3300ms)))
            << "no saver process before the idle delay";
        EXPECT_TRUE(throughout([&] { return desktopShown(); }, until(input + 3300ms)))
            << "the saver made ready showed something before the idle delay";
        return ready.empty() ? 0 : ready.front();
    };

    compositor.pressKey();
    Clock::time_point input = Clock::now();
    const pid_t dropped = readyChild(input);
    ASSERT_NE(dropped, 0);
    compositor.pressKey();
    EXPECT_TRUE(eventually([&] { return kill(dropped, 0) != 0; }, 3s)) << "input did not end the saver made ready";
    EXPECT_TRUE(throughout([&] { return desktopShown(); }, until(input + 5s))) << "a saver came after input";

    compositor.pressKey();
    input = Clock::now();
    const pid_t used = readyChild(input);
    ASSERT_NE(used, 0);
    EXPECT_TRUE(eventually([&] { return saverShown(); }, until(input + 8s))) << "no saver by 8 s of idleness";
    EXPECT_EQ(children(), std::vector<pid_t>{used}) << "the saver made ready is not the one shown";
    compositor.pressKey();
    ASSERT_TRUE(eventually([&] { return desktopShown(); }));

    const ProcessResult result = stop(daemon);
    EXPECT_EQ(result.err.find("saver started (after the idle delay)"),
              result.err.rfind("saver started (after the idle delay)"))
        << "a start logged for the saver that input ended: " << result.err;
}

TEST_F(OnSway, BlankDelayStopsTheAnimationAndHoldsBlackUntilInput)
{
    HostProcess daemon;
    startDaemon("idleDelay=1\nblankDelay=1\n", daemon);
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    // sway offers no output power that Debian has a protocol file for: black, and no saver.
    EXPECT_TRUE(eventually([&] { return onlyBlack() && children().empty(); }));
    compositor.pressKey();
    EXPECT_TRUE(eventually([&] { return desktopShown(); }));
    stop(daemon);
}

TEST_F(OnSway, AnOutputPluggedInWhileTheSaverIsUpGetsItsBlackAndItsView)
{
    HostProcess daemon;
    startDaemon("idleDelay=600\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; }));
    ASSERT_TRUE(eventually([&] { return saverShown(); }));
    ASSERT_EQ(compositor.swaymsg("create_output").status, 0);
    compositor.swaymsg("output HEADLESS-2 resolution 320x240 position 320 0");
    // Both outputs in one picture: no desktop on either, and the fixture's square on each.
    EXPECT_TRUE(eventually([&] {
        const Pixels p = screen();
        return p.total == 2 * outputWidth * outputHeight && p.white == 0 && p.red == 32;
    })) << "white "
        << screen().white << ", red " << screen().red << " of " << screen().total;
    EXPECT_TRUE(daemonSays("active "));
    stop(daemon);
}

// SIGTERM while it waits, as the saver starts and while the saver is up: status 0, the desktop
// back, no saver left. (A signal in the process's first moments is main's to hold.)
TEST_F(OnSway, SigtermAtAnyMomentEndsCleanly)
{
    for (const std::string moment : {"waiting", "saver starting", "saver up"}) {
        SCOPED_TRACE(moment);
        HostProcess daemon;
        startDaemon("idleDelay=600\n", daemon);
        ASSERT_TRUE(eventually([&] { return daemonSays("inactive "); }));
        if (moment != "waiting") {
            ASSERT_EQ(saverhost({"activate"}).status, 0);
        }
        if (moment == "saver up") {
            ASSERT_TRUE(eventually([&] { return saverShown(); }));
        }
        const std::vector<pid_t> saver = children();
        stop(daemon);
        EXPECT_TRUE(eventually([&] { return desktopShown(); }));
        for (pid_t child : saver)
            EXPECT_TRUE(eventually([&] { return kill(child, 0) != 0; }, 3s)) << "the saver " << child << " is left";
    }
}

// Without the session bus, sway's idle protocol still brings the saver, and input still ends it.
TEST_F(OnSway, ASessionBusThatGoesAwayLeavesTheSaverWorking)
{
    HostProcess daemon;
    startDaemon("idleDelay=1\n", daemon);
    ASSERT_TRUE(eventually([&] { return daemonSays("inactive ") || daemonSays("active "); }));
    bus_.stop();
    compositor.pressKey();
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    compositor.pressKey();
    EXPECT_TRUE(eventually([&] { return desktopShown(); }));
    EXPECT_TRUE(daemon.running());
    stop(daemon);
}

// swaylock takes the keyboard from the daemon's cover: the lock is held and the saver gives
// way; a locker killed while locked brings the saver back over the output.
TEST_F(OnSway, SwaylockTakesTheLockAndACrashBringsTheSaverBack)
{
    // A keyboard on the seat, as a desktop has, whose focus the cover and the locker can have.
    ChildProcess keyboard({"/usr/bin/wtype", "-s", "120000"},
                          {"WAYLAND_DISPLAY=" + compositor.socket(), "XDG_RUNTIME_DIR=" + runtime.str()});
    HostProcess daemon;
    startDaemon("idleDelay=600\nlockCommand=swaylock --color 0000ff\n", daemon);
    ASSERT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; }));
    ASSERT_TRUE(eventually([&] { return saverShown(); }));
    const ProcessResult lock = runShell("gdbus call --session --dest org.freedesktop.ScreenSaver --object-path "
                                        "/org/freedesktop/ScreenSaver --method org.freedesktop.ScreenSaver.Lock");
    EXPECT_EQ(lock.status, 0) << lock.err;
    EXPECT_TRUE(eventually([&] { return saverhost({"status"}).out.find("\nlocked since ") != std::string::npos; }, 15s))
        << saverhost({"status"}).out;
    const auto locker = [&] {
        const Pixels p = screen();
        return p.total > 0 && p.white == 0 && p.red == 0;
    };
    EXPECT_TRUE(eventually(locker)) << "swaylock does not show";
    runShell("pkill -KILL -x swaylock -P " + std::to_string(daemon.pid()));
    EXPECT_TRUE(eventually([&] { return saverShown(); })) << "the saver did not come back";
    const ProcessResult result = stop(daemon);
    EXPECT_NE(result.err.find("lock held: \"swaylock --color 0000ff\" holds the keyboard"), std::string::npos)
        << result.err;
}

TEST_F(OnSway, ASecondDaemonIsRefusedWithThePidOfTheFirstUnlessItReplacesIt)
{
    HostProcess first;
    startDaemon("idleDelay=600\n", first);
    ASSERT_TRUE(eventually([&] { return saverhost({"status"}).status == 0; }));
    const ProcessResult second = saverhost({"daemon"});
    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.err,
              "saverhost: a daemon already runs on the Wayland display \"" + compositor.socket() + "\" (PID "
                  + std::to_string(first.pid()) + "); --replace takes over\n");

    HostProcess replacing;
    startDaemon("idleDelay=600\n", replacing, {"--replace"});
    const ProcessResult replaced = first.finish(10000);
    EXPECT_EQ(replaced.status, 0);
    EXPECT_NE(replaced.err.find("another daemon takes over this display; this one ends"), std::string::npos)
        << replaced.err;
    EXPECT_TRUE(eventually([&] { return saverhost({"activate"}).status == 0; })) << "the new daemon is not on the bus";
    EXPECT_TRUE(eventually([&] { return saverShown(); }));
    stop(replacing);
}

// A headless weston offers none of the idle protocols (not even a seat), and no GNOME shell is on
// the bus.
TEST(DaemonOnWaylandWithoutIdleSource, SaysWhatTheCompositorLacksAndEnds)
{
    OwnWaylandServer weston(320, 240);
    ASSERT_FALSE(weston.socket().empty()) << weston.log();
    OwnSessionBus bus;
    TempDir runtime;
    HostProcess daemon;
    daemon.setEnvironment("WAYLAND_DISPLAY", weston.socket());
    daemon.setEnvironment("XDG_RUNTIME_DIR", runtime.str());
    daemon.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
    const ProcessResult result = daemon.run({"daemon"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "saverhost: the Wayland compositor at \"" + weston.socket()
                  + "\" offers no idle source (neither ext_idle_notifier_v1 nor org_kde_kwin_idle, nor even a seat, "
                    "and no org.gnome.Mutter.IdleMonitor on the session bus)\n");
}

// A WAYLAND_DISPLAY left over from a session that ended, beside an X display: the session is
// still a Wayland one, and the daemon says that its compositor is gone.
TEST(DaemonOnWaylandWithoutCompositor, AStaleWaylandDisplaySaysSoInOneLine)
{
    TempDir runtime;
    HostProcess daemon;
    daemon.setEnvironment("WAYLAND_DISPLAY", "wayland-7");
    daemon.setEnvironment("XDG_RUNTIME_DIR", runtime.str());
    const ProcessResult result = daemon.run({"daemon"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "saverhost: cannot connect to the Wayland display \"wayland-7\" (no compositor answers at "
                  + runtime.file("wayland-7") + ": No such file or directory)\n");
}

}  // namespace
