// `saverhost inhibit` and `saverhost lock` beside a running daemon, and inhibits that belong to
// the client that took them.
#include "Eventually.h"
#include "SessionDaemon.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>

namespace {

using namespace std::chrono_literals;

// Each test gets a fresh SessionDaemon. The daemon itself runs only once a test calls startDaemon,
// so a test can also use the session without one.
class CommandsBesideTheDaemon : public testing::Test {
protected:
    // A session that could not be set up fails here, and the test body is then skipped.
    void SetUp() override { ASSERT_EQ(session.problem(), ""); }

    // Starts the daemon on these settings and waits until it answers.
    void startDaemon(const std::string& settings)
    {
        session.writeSettings(settings);
        session.start();
        // An empty state means that nothing has answered yet; commands sent before that would meet
        // a session with no daemon.
        ASSERT_TRUE(eventually([&] { return !session.state().empty(); })) << "the daemon is not on the bus";
    }

    SessionDaemon session;
};

TEST_F(CommandsBesideTheDaemon, InhibitKeepsTheSaverAwayWhileItsCommandRuns)
{
    startDaemon("idleDelay=600\n");
    // The call returns only when sleep ends, so it runs on a thread of its own while this one
    // watches the daemon.
    auto inhibited = std::async(std::launch::async, [&] { return session.saverhost({"inhibit", "--", "sleep", "3"}); });
    ASSERT_TRUE(eventually([&] {
        return session.status().find("\ninhibited by sleep: sleep 3\n") != std::string::npos;
    })) << session.status();
    // Idle for a second is enough from now on; the inhibit holds the saver back all the same.
    session.writeSettings("idleDelay=1\n");
    // The saver would be due after 1 s, so 1.5 s of "inactive" shows the inhibit at work. The
    // watch has to end within the command's 3 s, which is why it is no longer.
    EXPECT_TRUE(throughout([&] { return session.state() == "inactive"; }, 1500ms))
        << "the saver came through the inhibit";
    const ProcessResult result = inhibited.get();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The idle second is long over by now, so the saver comes as soon as the inhibit is gone.
    EXPECT_TRUE(eventually([&] { return session.state() == "active"; })) << "the inhibit outlived its command";
    EXPECT_EQ(session.status().find("inhibited by"), std::string::npos);
    session.stop();
}

TEST_F(CommandsBesideTheDaemon, InhibitPassesItsCommandsExitStatusOnAsAShellWould)
{
    startDaemon("idleDelay=600\n");
    const std::string notAProgram = session.config.file("notes.txt");
    writeFile(notAProgram, "not a program\n");
    // Without the execute bit the file exists but cannot be run, which gives 126; a name that is
    // not found gives 127.
    std::filesystem::permissions(notAProgram, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A command killed by a signal is reported as 128 plus its number: SIGTERM is 15, so 143 is
    // expected.
    const struct {
        std::vector<std::string> command;
        int status;
        std::string err;
    } cases[] = {
        {{"sh", "-c", "exit 7"}, 7, ""},
        {{"sh", "-c", "kill -TERM $$"}, 128 + SIGTERM, ""},
        {{"/bin/echo", "-n"}, 0, ""},
        {{"no-such-program", "--now"}, 127, "saverhost: cannot run \"no-such-program\": No such file or directory\n"},
        {{notAProgram}, 126, "saverhost: cannot run \"" + notAProgram + "\": Permission denied\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"inhibit", "--"};
        args.insert(args.end(), c.command.begin(), c.command.end());
        const ProcessResult result = session.saverhost(args);
        EXPECT_EQ(result.status, c.status) << c.command.front() << ": " << result.err;
        // The whole of stderr is compared, so saverhost must add nothing of its own when the
        // command merely fails.
        EXPECT_EQ(result.err, c.err);
    }
    // The reason the status shows is the --why text; the inhibit is the command's while it runs.
    auto film = std::async(std::launch::async, [&] {
        return session.saverhost({"inhibit", "--why", "playing a film", "--", "sleep", "2"});
    });
    // The text has to be seen within the two seconds that sleep runs.
    EXPECT_TRUE(eventually([&] {
        return session.status().find("\ninhibited by sleep: playing a film\n") != std::string::npos;
    })) << session.status();
    EXPECT_EQ(film.get().status, 0);

    // Without the "--" the words are not taken as a command; status 2 tells this from a failure of
    // the command.
    const ProcessResult missing = session.saverhost({"inhibit", "sleep", "1"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "saverhost: missing the command to run after -- (saverhost inhibit [--why TEXT] -- COMMAND...)\n");
    session.stop();
}

TEST_F(CommandsBesideTheDaemon, WithNoDaemonInhibitStillRunsItsCommandAndLockSaysThereIsNone)
{
    // No startDaemon before this. The missing daemon costs only a line on stderr, and the
    // command's status 3 still comes through, whereas lock has nothing to fall back on and fails.
    const ProcessResult inhibit = session.saverhost({"inhibit", "--", "sh", "-c", "exit 3"});
    EXPECT_EQ(inhibit.status, 3);
    EXPECT_EQ(inhibit.err, "saverhost: no screen saver on the session bus to inhibit; running the command anyway\n");
    const ProcessResult lock = session.saverhost({"lock"});
    EXPECT_EQ(lock.status, 1);
    EXPECT_EQ(lock.err, "saverhost: no saverhost daemon is running in this session\n");
}

TEST_F(CommandsBesideTheDaemon, LockWithNoLockCommandSaysWhyAndFails)
{
    startDaemon("idleDelay=600\n");
    const ProcessResult lock = session.saverhost({"lock"});
    EXPECT_EQ(lock.status, 1);
    EXPECT_EQ(lock.err, "saverhost: the lock failed: no lock command is set\n");
    EXPECT_EQ(session.state(), "inactive");
    session.stop();
}

// A sweep of the sequential cookies from another client must not end a video player's inhibit.
TEST_F(CommandsBesideTheDaemon, AnInhibitCanBeEndedOnlyByTheClientThatTookIt)
{
    startDaemon("idleDelay=600\n");
    // The script stays connected after its call, because the inhibit lasts only as long as the
    // client's connection. The 120 s of sleep outlast the checks below; the test kills it before
    // that.
    ChildProcess player({"/usr/bin/python3", "-c",
                         "import time\nfrom gi.repository import Gio, GLib\n"
                         "bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)\n"
                         "bus.call_sync('org.freedesktop.ScreenSaver', '/org/freedesktop/ScreenSaver', "
                         "'org.freedesktop.ScreenSaver', 'Inhibit', GLib.Variant('(ss)', ('player', 'a film')), "
                         "GLib.VariantType('(u)'), Gio.DBusCallFlags.NONE, -1, None)\n"
                         "time.sleep(120)\n"},
                        environmentWith("DBUS_SESSION_BUS_ADDRESS", session.busAddress()));
    ASSERT_TRUE(eventually([&] {
        return session.status().find("\ninhibited by player: a film\n") != std::string::npos;
    })) << session.status();
    int refusedAsAnothers = 0;
    // Each gdbus call is a new connection and so a different client. Cookies are handed out in
    // sequence, so the player's is expected among 0 to 19.
    for (unsigned cookie = 0; cookie < 20; ++cookie) {
        const ProcessResult sweep
            = runShell("DBUS_SESSION_BUS_ADDRESS=" + shellQuoted(session.busAddress())
                       + " gdbus call --session --dest org.freedesktop.ScreenSaver --object-path "
                         "/org/freedesktop/ScreenSaver --method org.freedesktop.ScreenSaver.UnInhibit "
                       + std::to_string(cookie));
        EXPECT_NE(sweep.status, 0) << cookie;
        refusedAsAnothers += sweep.err.find("AccessDenied") != std::string::npos;
    }
    // Exactly one cookie belongs to a live inhibit and is refused as another client's; the other
    // nineteen fail for a different reason.
    EXPECT_EQ(refusedAsAnothers, 1);
    EXPECT_NE(session.status().find("\ninhibited by player: a film\n"), std::string::npos) << "the sweep ended it";
    // With the saver due after a second of idleness, the inhibit still holds it back.
    session.writeSettings("idleDelay=1\n");
    EXPECT_TRUE(throughout([&] { return session.state() == "inactive"; }, 2s)) << "the saver came through the inhibit";

    // SIGKILL leaves the player no chance to call UnInhibit, so the daemon has to notice by itself
    // that the client has left the bus.
    player.signal(SIGKILL);
    EXPECT_TRUE(eventually([&] { return session.state() == "active"; })) << "the player's leaving did not end it";
    session.stop();
}

}  // namespace
