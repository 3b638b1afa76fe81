/*
 * Runs weston as a child process in a private runtime folder and reads its screen back through a
 * screenshot client. The constructor waits for the socket file to appear and sets socket_ only
 * then, so an empty socket_ marks a failed start and makes screenshotPng() return nothing.
 */
#include "OwnWaylandServer.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace {

const char* const socketName = "wayland-test";

}  // namespace

OwnWaylandServer::OwnWaylandServer(int width, int height)
{
    std::vector<std::string> environment;
    // The inherited display variables would point weston at the session the tests run in, and a
    // second XDG_RUNTIME_DIR entry would leave it open which one counts.
    for (const std::string& entry : currentEnvironment()) {
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "XDG_RUNTIME_DIR" && name != "WAYLAND_DISPLAY" && name != "DISPLAY")
            environment.push_back(entry);
    }
    environment.push_back("XDG_RUNTIME_DIR=" + runtime_.str());
    weston_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{WESTON_PROGRAM, "--backend=headless-backend.so", "--use-pixman", "--debug",
                                 "--idle-time=0", "--socket=" + std::string(socketName),
                                 "--width=" + std::to_string(width), "--height=" + std::to_string(height),
                                 "--log=" + runtime_.file("weston.log")},
        environment);
    const std::string path = runtime_.file(socketName);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Ends early when weston exits, without using up the 20 seconds.
    while (std::chrono::steady_clock::now() < deadline && weston_->running()) {
        if (std::filesystem::exists(path)) {
            socket_ = path;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

OwnWaylandServer::~OwnWaylandServer()
{
    weston_->signal(SIGTERM);
    // Gives weston ten seconds to end after SIGTERM; finish() kills it after that.
    weston_->finish(10000);
}

std::string OwnWaylandServer::screenshotPng() const
{
    if (socket_.empty())
        return {};
    // The client names its file by the time and writes it into its working folder.
    const ProcessResult shot = runShell("WAYLAND_DISPLAY=" + shellQuoted(socket_) + " "
                                            + shellQuoted(WESTON_SCREENSHOOTER_PROGRAM) + " >/dev/null 2>&1",
                                        shots_.path());
    std::string png;
    for (const std::string& name : shots_.entries()) {
        if (shot.status == 0)
            png = readFile(shots_.path() / name);
        // Removed even after a failed shot, so that the next call finds only its own file.
        std::filesystem::remove(shots_.path() / name);
    }
    return png;
}
