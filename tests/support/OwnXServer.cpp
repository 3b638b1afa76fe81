#include "OwnXServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A loaded machine may take a while to start a server, but one that never answers is broken.
constexpr int startLimitMs = 30000;
constexpr int notFound = 127;
}  // namespace

OwnXServer::OwnXServer(const std::string& size, const std::vector<std::string>& options)
{
    int fds[2];
    if (pipe(fds) != 0) {
        problem_ = "cannot make a pipe for Xvfb";
        return;
    }
    // Made before the fork: the child only execs.
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = size + "x24";
    std::vector<const char*> argv{"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen.c_str()};
    for (const std::string& option : options)
        argv.push_back(option.c_str());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        execvp("Xvfb", const_cast<char* const*>(argv.data()));
        _exit(notFound);
    }
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        problem_ = "cannot start Xvfb (fork failed)";
        return;
    }
    // The server writes the number and its newline in two writes and dies if the pipe is gone
    // by the second, so read up to the newline before closing.
    std::string number;
    char c = 0;
    bool timedOut = false;
    while (number.size() < 16) {
        pollfd ready{fds[0], POLLIN, 0};
        const int polled = poll(&ready, 1, startLimitMs);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled == 0) {
            timedOut = true;
            break;
        }
        const ssize_t got = read(fds[0], &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (!number.empty() && c == '\n') {
        display_ = ":" + number;
        return;
    }
    if (timedOut) {
        problem_ = "Xvfb did not name its display within " + std::to_string(startLimitMs / 1000) + " seconds";
        stop();
        return;
    }
    int status = 0;
    const bool ended = waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    if (ended && WIFEXITED(status) && WEXITSTATUS(status) == notFound)
        problem_ = "Xvfb is not installed (not found on PATH); scripts/install-deps.sh --test installs it";
    else if (ended && WIFEXITED(status))
        problem_ = "Xvfb exited with status " + std::to_string(WEXITSTATUS(status)) + " before naming its display";
    else
        problem_ = "Xvfb died before naming its display";
}

OwnXServer::~OwnXServer()
{
    stop();
}

void OwnXServer::stop()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}
