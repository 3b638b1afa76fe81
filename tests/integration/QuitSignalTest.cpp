// A quit signal at any moment of a saverhost process's life ends it with one status: `run` and
// the daemon with 0, as at any later moment, and `render` by the signal, as a batch job that did
// not finish. The moments are counted from the first line of saverhost's own code (the dynamic
// loader runs before it, and no code of a program can catch a signal then).
#include "Eventually.h"
#include "HostProcess.h"
#include "OwnSessionBus.h"
#include "OwnXServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Whether the process has SIGTERM blocked or caught: its own code runs.
bool claimsSigterm(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const unsigned long long bit = 1ull << (SIGTERM - 1);
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigCgt:", 0) == 0)
            if (std::stoull(line.substr(7), nullptr, 16) & bit)
                return true;
    return false;
}

// Whether the process has a socket open: it has begun to talk to the X server or the bus.
bool hasSocket(pid_t pid)
{
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
        if (std::filesystem::read_symlink(fd.path(), error).string().rfind("socket:", 0) == 0)
            return true;
    return false;
}

struct Signalled {
    ProcessResult result;
    bool connectedFirst = false;  // a socket was open before SIGTERM was claimed
};

// Starts saverhost with `args` and sends SIGTERM `delay` after its own code began (after the
// start when `fromItsCode` is false: a render claims the signal only for a moment).
Signalled signalledAfter(HostProcess& host, const std::vector<std::string>& args, std::chrono::milliseconds delay,
                         bool fromItsCode = true)
{
    Signalled signalled;
    host.start(args);
    // Looked at far more often than eventually() looks: the moment is what the test is about.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (fromItsCode && host.running() && std::chrono::steady_clock::now() < deadline) {
        const bool connected = hasSocket(host.pid());
        if (claimsSigterm(host.pid()))
            break;
        signalled.connectedFirst = signalled.connectedFirst || connected;
        std::this_thread::sleep_for(100us);
    }
    std::this_thread::sleep_for(delay);
    host.signal(SIGTERM);
    signalled.result = host.finish(10000);
    return signalled;
}

const std::chrono::milliseconds moments[] = {0ms, 2ms, 10ms, 30ms, 60ms, 100ms, 200ms};

class QuitSignalOnDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server_.display().empty()) << "no X server for the test: " << server_.problem();
        ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start";
    }

    HostProcess& host()
    {
        host_ = std::make_unique<HostProcess>();
        host_->setEnvironment("DISPLAY", server_.display());
        host_->setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus_.address());
        return *host_;
    }

    TempDir config;

private:
    OwnXServer server_{"320x240"};
    OwnSessionBus bus_;
    std::unique_ptr<HostProcess> host_;
};

TEST_F(QuitSignalOnDisplay, RunEndsWithStatusZeroHoweverSoonItIsSignalled)
{
    for (int round = 0; round < 2; ++round)
        for (const std::chrono::milliseconds moment : moments) {
            const Signalled run
                = signalledAfter(host(), {"run", "fixture", "--window", "--config-dir", config.str()}, moment);
            EXPECT_FALSE(run.connectedFirst);
            EXPECT_EQ(run.result.status, 0) << "signalled " << moment.count() << " ms in\n" << run.result.err;
        }
}

TEST_F(QuitSignalOnDisplay, DaemonEndsWithStatusZeroHoweverSoonItIsSignalled)
{
    writeFile(config.file("saverhost.ini"), "[General]\nmodule=fixture\n");
    for (const std::chrono::milliseconds moment : moments) {
        const Signalled daemon = signalledAfter(host(), {"--config-dir", config.str(), "daemon"}, moment);
        EXPECT_FALSE(daemon.connectedFirst) << "it talked to the X server or the bus before it caught SIGTERM";
        EXPECT_EQ(daemon.result.status, 0) << "signalled " << moment.count() << " ms in\n" << daemon.result.err;
    }
}

TEST(QuitSignal, RenderEndsByTheSignalHoweverSoonItIsSignalled)
{
    TempDir out;
    for (const std::chrono::milliseconds moment : moments) {
        HostProcess host;
        const Signalled render = signalledAfter(
            host, {"render", "fixture", "--frames", "100000000", "--out", out.str(), "--config-dir", out.str()}, moment,
            false);
        EXPECT_EQ(render.result.status, -1) << "signalled " << moment.count() << " ms in\n" << render.result.err;
    }
}

}  // namespace
