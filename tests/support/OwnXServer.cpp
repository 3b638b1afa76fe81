#include "OwnXServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

OwnXServer::OwnXServer(const std::string& size, const std::vector<std::string>& options)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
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
        _exit(127);
    }
    close(fds[1]);
    // The server writes the number and its newline in two writes and dies if the pipe is gone
    // by the second, so read up to the newline before closing.
    std::string number;
    char c = 0;
    while (number.size() < 16) {
        const ssize_t got = read(fds[0], &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (!number.empty() && c == '\n')
        display_ = ":" + number;
}

OwnXServer::~OwnXServer()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}
