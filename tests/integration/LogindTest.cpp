// `saverhost daemon` beside a logind of the test's own (python3-dbusmock's, on a system bus of
// the test's own): the session's Lock and Unlock signals, the delay inhibitor around a sleep,
// the session's idle hint, and a daemon that has no logind to follow.
#include "Eventually.h"
#include "OwnLogind.h"
#include "SessionDaemon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// How many of the lines have `part` in them.
std::size_t linesWith(const std::string& text, const std::string& part)
{
    std::istringstream lines(text);
    std::size_t count = 0;
    // Adding the bool counts a line once, however often `part` stands in it: "a a\nb\na" with part
    // "a" gives 2. Empty text gives 0.
    for (std::string line; std::getline(lines, line);)
        count += line.find(part) != std::string::npos;
    return count;
}

// Each test gets a fresh fixture, so a daemon, a bus and a logind of its own. The locker script
// and the tests share one file, "lockers" in the session's config directory: a locker adds its
// process id there when it runs, and `lockers()` reads the list back, so its size is the number of
// times the lock command ran.
class DaemonWithLogind : public testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT that fails here skips the test's body but not `TearDown`, so `endLockers()`
        // has to cope with a daemon that was never started.
        ASSERT_EQ(session.problem(), "");
        ASSERT_FALSE(logind.address().empty()) << "the logind mock did not start";
        ASSERT_TRUE(logind.addSession("c1"));
        // The second session is there so that tests can signal it and see that a daemon following
        // c1 takes no notice.
        ASSERT_TRUE(logind.addSession("c2"));
        // A locker that says it ran, and stays up as a locker does.
        writeFile(locker(),
                  "#!/bin/sh\necho $$ >> " + session.config.file("lockers") + "\nexec sleep 30 >/dev/null 2>&1\n");
        // The daemon can run the script as its lockCommand only with the execute bit set. The
        // script's `exec` turns the shell into the `sleep`, so the id it wrote with `$$` stays
        // that of the running locker, and a SIGTERM to it ends the locker itself.
        std::filesystem::permissions(locker(), std::filesystem::perms::owner_all);
    }
    void TearDown() override { endLockers(); }

    std::string locker() const { return session.config.file("locker.sh"); }
    // Ends the lockers started, and waits until the daemon has seen them go.
    void endLockers()
    {
        // The list is read once, so the processes signalled are the same ones waited for below.
        const std::vector<pid_t> started = lockers();
        for (pid_t pid : started)
            kill(pid, SIGTERM);
        // With no daemon running there is no list of children to look in.
        if (session.pid() <= 0)
            return;
        // The kernel lists a thread's children here, and a process's main thread has the process's
        // own id, hence the id twice. A child that was killed stays in the list as a zombie until
        // its parent waits for it, so its absence shows more than that it died: the daemon has
        // collected it.
        const std::string children
            = "/proc/" + std::to_string(session.pid()) + "/task/" + std::to_string(session.pid()) + "/children";
        for (pid_t pid : started)
            EXPECT_TRUE(eventually([&] {
                // The file is read anew on each try, since the list changes as the daemon collects
                // its children.
                std::istringstream words(readFile(children));
                return std::find(std::istream_iterator<pid_t>(words), std::istream_iterator<pid_t>(), pid)
                    == std::istream_iterator<pid_t>();
            })) << "the locker "
                << pid << " was not waited for";
    }
    std::vector<pid_t> lockers() const
    {
        // Before the first lock there is no such file. The stream then fails at the first read and
        // the list is empty, which the tests take as "nothing locked".
        std::ifstream file(session.config.file("lockers"));
        std::vector<pid_t> pids;
        for (pid_t pid; file >> pid;)
            pids.push_back(pid);
        return pids;
    }

    // Starts the daemon in session c1 and waits until it follows it: the first thing it tells
    // the session is that it is not idle.
    void startInSession(const std::map<std::string, std::string>& environment = {{"XDG_SESSION_ID", "c1"}})
    {
        std::map<std::string, std::string> all = environment;
        // Set after the copy, so the test's own bus wins over an address in `environment`.
        all["DBUS_SYSTEM_BUS_ADDRESS"] = logind.address();
        session.start(all);
        // The bus delivers a signal only to those subscribed when it is sent and keeps none for
        // later. A test that emitted Lock before these subscriptions were in place would wait for
        // a locker that never comes, so all three are waited for along with the idle hint.
        ASSERT_TRUE(eventually([&] {
            return logind.calls(OwnLogind::sessionPath("c1"), "SetIdleHint").find("[<false>]") != std::string::npos
                && logind.subscribed("Lock") && logind.subscribed("Unlock") && logind.subscribed("PrepareForSleep");
        })) << "the daemon did not follow session c1";
    }

    bool inhibitorHeld() { return logind.inhibitors().find("'saverhost'") != std::string::npos; }

    SessionDaemon session;
    OwnLogind logind;
};

TEST_F(DaemonWithLogind, TheSessionsLockSignalLocksAndItsUnlockEndsTheSaverAndOtherSessionsAreIgnored)
{
    // An idle delay of 600 seconds keeps the saver from starting by itself while the test runs.
    session.writeSettings("idleDelay=600\nlockCommand=" + locker() + "\n");
    startInSession();
    ASSERT_EQ(session.saverhost({"activate"}).status, 0);
    ASSERT_EQ(session.state(), "active");
    // The other session's signal goes first, while the saver is still up; after c1's Unlock there
    // would be nothing left for it to end wrongly. The Lock signals below keep the same order.
    ASSERT_TRUE(logind.emitSessionSignal("c2", "Unlock"));
    EXPECT_TRUE(throughout([&] { return session.state() == "active"; }, 1500ms)) << "another session's unlock counted";
    ASSERT_TRUE(logind.emitSessionSignal("c1", "Unlock"));
    EXPECT_TRUE(eventually([&] { return session.state() == "inactive"; }));

    ASSERT_TRUE(logind.emitSessionSignal("c2", "Lock"));
    // The list must be empty from the start of the test, so this also shows that `activate` ran no
    // locker.
    EXPECT_TRUE(throughout([&] { return lockers().empty(); }, 1500ms)) << "another session's lock counted";
    ASSERT_TRUE(logind.emitSessionSignal("c1", "Lock"));
    EXPECT_TRUE(eventually([&] { return lockers().size() == 1; })) << "loginctl lock-session did not lock";

    // Ended while the daemon still runs, as only then can it be seen to collect them.
    endLockers();
    const ProcessResult result = session.stop();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("following logind session c1\n"), std::string::npos) << result.err;
}

// A lock command that asks logind to lock, as `loginctl lock-session` does: logind answers with
// the session's Lock signal, here a moment after the command has ended.
TEST_F(DaemonWithLogind, ALockCommandThatAsksLogindToLockRunsOnceForEachLock)
{
    const std::string asksLogind = session.config.file("lock-session.sh");
    writeFile(asksLogind,
              "#!/bin/sh\necho $$ >> " + session.config.file("lockers")
                  + "\n(sleep 0.3; gdbus call --system --dest org.freedesktop.login1 --object-path "
                  + OwnLogind::sessionPath("c1")
                  + " --method org.freedesktop.DBus.Mock.EmitSignal org.freedesktop.login1.Session Lock "
                    "'' '[]') >/dev/null 2>&1 &\n");
    std::filesystem::permissions(asksLogind, std::filesystem::perms::owner_all);
    session.writeSettings("idleDelay=600\nlockCommand=" + asksLogind + "\n");
    startInSession();
    ASSERT_TRUE(logind.emitSessionSignal("c1", "Lock"));
    ASSERT_TRUE(eventually([&] { return lockers().size() == 1; }));
    // The script sends its Lock after 0.3 seconds, well inside this span. A daemon that took that
    // signal for a new request would run the command again and bring the count to 2.
    EXPECT_TRUE(throughout([&] { return lockers().size() == 1; }, 3500ms)) << lockers().size() << " locks for one";
    // Nothing here takes the keyboard as a desktop's locker would, so the lock fails in the end;
    // a lock asked for after that is followed again.
    ASSERT_TRUE(eventually([&] { return session.status().find("lock failed at ") != std::string::npos; }, 20s))
        << session.status();
    ASSERT_TRUE(logind.emitSessionSignal("c1", "Lock"));
    EXPECT_TRUE(eventually([&] { return lockers().size() == 2; }));
    // The second run sends a Lock of its own too, so the count must again hold still for longer
    // than the script's delay.
    EXPECT_TRUE(throughout([&] { return lockers().size() == 2; }, 2s)) << lockers().size() << " locks for two";
    session.stop();
}

TEST_F(DaemonWithLogind, WithoutASessionIdTheSessionOfTheDaemonsProcessIsFollowed)
{
    // Set before the daemon starts, since it looks for its session on starting.
    ASSERT_TRUE(logind.answerSessionByPid("c1"));
    session.writeSettings("idleDelay=600\nlockCommand=" + locker() + "\n");
    // The braces pass an empty map in place of the default one, so no XDG_SESSION_ID is given.
    startInSession({});
    const std::string asked = logind.calls("/org/freedesktop/login1", "GetSessionByPID");
    EXPECT_NE(asked.find("<uint32 " + std::to_string(session.pid()) + ">"), std::string::npos) << asked;
    ASSERT_TRUE(logind.emitSessionSignal("c1", "Lock"));
    EXPECT_TRUE(eventually([&] { return lockers().size() == 1; }));
    endLockers();
    session.stop();
}

// As a systemd user service runs: in no session of its own.
TEST_F(DaemonWithLogind, OutsideEverySessionTheUsersGraphicalSessionIsFollowed)
{
    ASSERT_TRUE(logind.answerUser("c2"));
    session.writeSettings("idleDelay=600\nlockCommand=" + locker() + "\n");
    session.start({{"DBUS_SYSTEM_BUS_ADDRESS", logind.address()}});
    // `startInSession()` waits for c1, so this test starts the daemon and waits for c2 itself.
    ASSERT_TRUE(eventually([&] {
        return logind.calls(OwnLogind::sessionPath("c2"), "SetIdleHint").find("[<false>]") != std::string::npos
            && logind.subscribed("Lock");
    })) << "the daemon did not follow session c2";
    ASSERT_TRUE(logind.emitSessionSignal("c2", "Lock"));
    EXPECT_TRUE(eventually([&] { return lockers().size() == 1; }));
    endLockers();
    const ProcessResult result = session.stop();
    EXPECT_NE(result.err.find("following logind session c2\n"), std::string::npos) << result.err;
}

TEST_F(DaemonWithLogind, BeforeSleepItLocksThenLetsTheSleepGoAndHoldsItBackAgainAfterTheResume)
{
    session.writeSettings("idleDelay=600\nlockCommand=" + locker() + "\n");
    startInSession();
    // `startInSession()` does not wait for the inhibitor, which may come a little later.
    ASSERT_TRUE(eventually([&] { return inhibitorHeld(); })) << logind.inhibitors();
    EXPECT_NE(logind.inhibitors().find("('sleep', 'saverhost', 'lock the screen before sleep', 'delay', "),
              std::string::npos)
        << logind.inhibitors();

    ASSERT_TRUE(logind.emitPrepareForSleep(true));
    EXPECT_TRUE(eventually([&] { return lockers().size() == 1; })) << "the screen was not locked before sleep";
    EXPECT_TRUE(eventually([&] { return !inhibitorHeld(); })) << "the sleep is still held back";
    ASSERT_TRUE(logind.emitPrepareForSleep(false));
    EXPECT_TRUE(eventually([&] { return inhibitorHeld(); })) << "no inhibitor for the next sleep";
    // A logind restarted (as on an upgrade) knows nothing of the inhibitor its predecessor held.
    ASSERT_TRUE(logind.restart());
    EXPECT_TRUE(eventually([&] { return inhibitorHeld(); })) << "no inhibitor from the new logind";

    endLockers();
    const ProcessResult result = session.stop();
    EXPECT_EQ(linesWith(result.err, "the system goes to sleep; locking the screen first"), 1u) << result.err;
    EXPECT_EQ(linesWith(result.err, "the system woke from sleep"), 1u) << result.err;
    EXPECT_EQ(linesWith(result.err, "logind started again; following it"), 1u) << result.err;
}

TEST_F(DaemonWithLogind, WithNoLockCommandOrLockOnSleepOffNothingHoldsTheSleepBack)
{
    // No settings were written, so this daemon starts without a lockCommand.
    startInSession();
    ASSERT_TRUE(logind.emitPrepareForSleep(true));
    ASSERT_TRUE(logind.emitPrepareForSleep(false));
    EXPECT_TRUE(throughout([&] { return !inhibitorHeld(); }, 1s)) << logind.inhibitors();

    // The daemon follows its settings as they change.
    ASSERT_EQ(session.saverhost({"defaults", "write", "saverhost", "lockCommand", locker()}).status, 0);
    EXPECT_TRUE(eventually([&] { return inhibitorHeld(); })) << "a lock command set does not hold the sleep back";
    const ProcessResult maybe = session.saverhost({"defaults", "write", "saverhost", "lockOnSleep", "maybe"});
    EXPECT_EQ(maybe.status, 2);
    EXPECT_EQ(maybe.err,
              "saverhost: \"lockOnSleep\" of \"saverhost\" holds true or false (-bool): \"maybe\" is not one\n");
    ASSERT_EQ(session.saverhost({"defaults", "write", "saverhost", "lockOnSleep", "-bool", "false"}).status, 0);
    EXPECT_EQ(session.saverhost({"defaults", "read", "saverhost", "lockOnSleep"}).out, "false\n");
    EXPECT_TRUE(eventually([&] { return !inhibitorHeld(); })) << "lockOnSleep off still holds the sleep back";
    ASSERT_TRUE(logind.emitPrepareForSleep(true));
    EXPECT_TRUE(throughout([&] { return lockers().empty(); }, 1500ms)) << "locked with lockOnSleep off";

    const ProcessResult result = session.stop();
    EXPECT_NE(result.err.find("the system goes to sleep; no lockCommand is set, so the screen is not locked\n"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("the system goes to sleep; lockOnSleep is off, so the screen is not locked\n"),
              std::string::npos)
        << result.err;
}

TEST_F(DaemonWithLogind, TheSessionsIdleHintIsSetWhileTheSaverIsUp)
{
    startInSession();
    EXPECT_EQ(logind.idleHint("c1"), "false");
    ASSERT_EQ(session.saverhost({"activate"}).status, 0);
    EXPECT_TRUE(eventually([&] { return logind.idleHint("c1") == "true"; }));
    // Checked once c1's hint has turned true, when a hint sent to the wrong session would show.
    EXPECT_EQ(logind.idleHint("c2"), "false") << "another session was told";
    ASSERT_EQ(session.saverhost({"deactivate"}).status, 0);
    EXPECT_TRUE(eventually([&] { return logind.idleHint("c1") == "false"; }));
    // A daemon that ends during the saver leaves the session no longer idle.
    ASSERT_EQ(session.saverhost({"activate"}).status, 0);
    ASSERT_TRUE(eventually([&] { return logind.idleHint("c1") == "true"; }));
    session.stop();
    // Read without waiting: the daemon has to take the hint back before it exits.
    EXPECT_EQ(logind.idleHint("c1"), "false");
}

TEST(DaemonWithoutLogind, SaysSoInOneLineAndWorksOn)
{
    // A bus that runs without the logind mock, for the second case; the first has no bus at its
    // address at all.
    OwnLogind busAlone(false);
    ASSERT_FALSE(busAlone.address().empty());
    const struct {
        std::string systemBus;
        const char* line;
    } cases[] = {
        {"unix:path=/nonexistent/system_bus_socket", "no system bus ("},
        {busAlone.address(), "logind is not on the system bus; running without it: "},
    };
    for (const auto& c : cases) {
        SessionDaemon session;
        ASSERT_EQ(session.problem(), "");
        session.start({{"DBUS_SYSTEM_BUS_ADDRESS", c.systemBus}, {"XDG_SESSION_ID", "c1"}});
        // `start` may return before the daemon can answer, so the command is repeated until it
        // succeeds.
        EXPECT_TRUE(eventually([&] { return session.saverhost({"activate"}).status == 0; })) << c.line;
        EXPECT_EQ(session.state(), "active");
        const ProcessResult result = session.stop();
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(linesWith(result.err, c.line), 1u) << result.err;
        // With the check above, this makes the second case's message the only line that mentions
        // logind. Lines are counted, not occurrences, so the word may stand in it twice.
        EXPECT_EQ(linesWith(result.err, "logind"), 1u) << result.err;
    }
}

}  // namespace
